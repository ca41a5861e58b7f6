// Which code page a document's bytes were most likely written in, read from the bytes alone.
#pragma once

#include <cstdint>
#include <span>

namespace charset {

struct CodePageGuess {
  uint16_t page = 437;
  // From 0 (the bytes say nothing: no byte beyond ASCII, or no page reads them better than 437)
  // to 1 (every byte beyond ASCII reads as a word on this page, and worse on every page that
  // shows them differently).
  double confidence = 0;
};

// Each page reads the bytes beyond ASCII as its glyphs: letters of one script and a plausible
// case inside a word count for it; a word of mixed scripts, a capital after a small letter, a
// Latin word without an ASCII letter, or a sign or line-drawing glyph glued to a letter count
// against it. 437 wins a tie.
CodePageGuess guessCodePage(std::span<const uint8_t> bytes);

}  // namespace charset
