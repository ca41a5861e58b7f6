// Running a program's command line in-process: its arguments, standard input, and what it wrote.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "cli/io.h"

namespace testing_support {

struct Ran {
  int status = -1;
  std::string out, err;
};

using MainFunction = std::function<int(std::span<const std::string>, const cli::Io&)>;

// Runs `main` with `input` as standard input and memory files as standard output and error.
Ran runMain(const MainFunction& main, const std::vector<std::string>& args, const std::string& input = "");

// Runs the program at `path` as a process of its own, its environment this one's with
// `environment`'s "NAME=value" entries put in, and memory files as its standard streams.
Ran runProgram(const std::string& path, const std::vector<std::string>& args,
               const std::vector<std::string>& environment = {});

// True when `err` is exactly one line, with no control byte but its ending LF.
bool oneCleanLine(const std::string& err);

// True when no byte of `text` is a control byte other than LF (tabs included).
bool noControlBytes(const std::string& text);

// One row of a table of command lines: the exit status, and no message on standard error when
// `message` is empty, else one clean line that holds it.
void expectOutcome(const Ran& ran, const std::vector<std::string>& args, int status, const std::string& message);

}  // namespace testing_support
