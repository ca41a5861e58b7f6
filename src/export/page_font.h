// The 8x16 glyphs of the code pages, taken from the Linux console fonts at build time.
#pragma once

#include <cstdint>

#include "charset/code_page.h"

namespace exports {

// The 16 rows of the byte's glyph on the page, the top row first, the leftmost pixel in bit 7.
const uint8_t* glyphRows(const charset::CodePage& page, uint8_t byte);

}  // namespace exports
