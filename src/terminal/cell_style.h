// How a PC cell looks on this terminal: its glyph on the document's code page as Unicode, the
// terminal's line drawing or ASCII, and its attribute as colours or, on a monochrome terminal, as
// renditions.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

#include "charset/code_page.h"
#include "terminal/frame.h"

namespace terminal {

class Sequences;

struct StyleOptions {
  bool monochrome = false;
  int colors = 8, pairs = 64;
  bool utf8Locale = true;
  bool unicodeGlyphs = true;  // a UTF-8 locale on a terminal that draws every glyph one column wide
  const charset::CodePage* page = &charset::cp437Page();
};

class CellStyle {
 public:
  CellStyle() = default;
  CellStyle(const StyleOptions& options, const Sequences& seq);

  // Of the glyph's word the attribute keeps all or (where it shows no character) nothing, and
  // its own word adds the colours, the renditions and, for a blank, the space: a few
  // instructions a cell, as every key styles a row or two.
  TermCell operator()(uint8_t character, uint8_t attribute) const {
    return std::bit_cast<TermCell>((glyphWords_[character] & keep_[attribute]) | penWords_[attribute]);
  }

 private:
  std::array<uint64_t, 256>
      glyphWords_{};  // a TermCell of the glyph alone, with attr::LineDrawing where it is a line-drawing letter
  std::array<uint64_t, 256> penWords_{};  // a TermCell of the pen alone, with the space where nothing shows
  std::array<uint64_t, 256> keep_{};      // all ones, or zero for attributes that show no character at all
};

}  // namespace terminal
