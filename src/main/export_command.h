// What `viewer --extract` and `viewer --export` make: the text block, or a screen, as bytes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "console/console.h"
#include "document/image.h"
#include "export/screen_export.h"

namespace viewer_main {

// The text block byte for byte; with `utf8`, for other tools: each byte as the UTF-8 of its
// glyph, except that CR LF line ends become LF and a tab stays a tab.
std::string extractText(const document::DocumentImage& doc, bool utf8);

// The 80x25 screen that the keys lead to, in the format given (txt, ansi, html or png): the
// keys are pressed one at a time as the viewer asks for them, and once they are spent the
// viewer's next wait, for a key or for time, ends the run. A PNG's pixels are deflated at
// zlib's `pngLevel` (0: stored).
std::vector<uint8_t> exportScreen(document::DocumentImage doc, const std::string& format,
                                  const std::vector<console::KeyEvent>& keys, int pngLevel = exports::PngLevel);

}  // namespace viewer_main
