// What `viewer --extract` and `viewer --export` do: the text block, or a screen, out to a file.
#pragma once

#include <string>

#include "document/image.h"

namespace viewer_main {

// Each returns the exit status: 0, or 1 with one line on standard error.
int extractText(const document::DocumentImage& doc, bool utf8, const std::string& out);
int exportScreen(document::DocumentImage doc, const std::string& format, const std::string& keyNames,
                 const std::string& out);

}  // namespace viewer_main
