// Where a command-line program's streams go, so that its whole run can be driven in-process.
#pragma once

#include <unistd.h>

#include <optional>
#include <string_view>

#include "cli/options.h"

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

// What --help (or -h) and --version ask, answered before any other option is looked at: the usage,
// or "PROGRAM VERSION", on the output stream. The exit status, 1 when the stream refused it; none
// when neither was given.
std::optional<int> helpOrVersion(const Arguments& arguments, const Io& io, std::string_view program,
                                 std::string_view version, std::string_view usage);

}  // namespace cli
