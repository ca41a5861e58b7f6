// How a PC cell looks on this terminal: its glyph on the document's code page as Unicode, the
// terminal's line drawing or ASCII, and its attribute as colours or, on a monochrome terminal, as
// renditions.
#pragma once

#include <array>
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

  TermCell operator()(uint8_t character, uint8_t attribute) const {
    const TermCell g = glyphs_[character];
    const Pen p = pens_[attribute];
    if (blank_[attribute]) return {U' ', p};
    return {g.glyph, {p.fg, p.bg, static_cast<uint8_t>(p.attrs | g.pen.attrs)}};
  }

 private:
  std::array<TermCell, 256> glyphs_{};  // the glyph, with attr::LineDrawing where it is a line-drawing letter
  std::array<Pen, 256> pens_{};
  std::array<bool, 256> blank_{};  // attributes that show no character at all
};

}  // namespace terminal
