// What `viewer --extract` and `viewer --export` make: the text block, or a screen, as bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "document/image.h"

namespace viewer_main {

// The text block byte for byte; with `utf8`, for other tools: each byte as the UTF-8 of its
// glyph, except that CR LF line ends become LF and a tab stays a tab.
std::string extractText(const document::DocumentImage& doc, bool utf8);

struct Exported {
  std::vector<uint8_t> bytes;
  std::string error;  // one line: the key name that names no key
};

// The 80x25 screen that the keys lead to, in the format given (txt, ansi, html or png).
Exported exportScreen(document::DocumentImage doc, const std::string& format, const std::string& keyNames);

}  // namespace viewer_main
