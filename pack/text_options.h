// The text options both command lines take, as the converter's SourceOptions.
#pragma once

#include <string>

#include "cli/options.h"
#include "source_text.h"

namespace pack {

// How to read a text, from the options both programs share (--utf8, --cp437, --codepage, --tabs,
// --plain, --title); `utf8ForInput` false when --utf8 names the output's encoding instead. Empty,
// or the usage error.
std::string sourceOptionsFrom(const cli::Arguments& arguments, bool utf8ForInput, SourceOptions& options);

}  // namespace pack
