// Where a command-line program's streams go, so that its whole run can be driven in-process.
#pragma once

#include <unistd.h>

#include <string_view>

namespace cli {

struct Io {
  int in = STDIN_FILENO;
  int out = STDOUT_FILENO;
  int err = STDERR_FILENO;
};

// "PROGRAM: MESSAGE" as one line on the error stream, with control characters escaped.
void say(const Io& io, std::string_view program, std::string_view message);

// `text` out as it is, each line made safe; false when the stream refused it.
bool writeLines(int fd, std::string_view text);

}  // namespace cli
