// What `viewer` does, as a function of its arguments and streams (main.cpp only calls it).
#pragma once

#include <span>
#include <string>

#include "cli/io.h"

namespace viewer_main {

// Returns the exit status: 0 once the document is shown or written, 1 for a file that cannot be
// read or is refused, 2 for a usage error; every error is one line on io.err. Keys come from
// io.in, or from /dev/tty when io.in is not a terminal.
int viewerMain(std::span<const std::string> args, const cli::Io& io);

}  // namespace viewer_main
