// What `viewer-pack` does, as a function of its arguments and streams (main.cpp only calls it).
#pragma once

#include <span>
#include <string>

#include "cli/io.h"
#include "cli/options.h"
#include "source_text.h"

namespace pack {

// Returns the exit status: 0, 1 for an input that cannot be packed (or markup faults with
// --check), 2 for a usage error; every error is one line on io.err.
int packMain(std::span<const std::string> args, const cli::Io& io);

}  // namespace pack
