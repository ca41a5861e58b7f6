// What a terminal that cannot show a code page 437 glyph as itself shows instead: the
// terminal's own line drawing where it has one, else the closest ASCII character.
#pragma once

#include <cstdint>

namespace terminal {

enum class LineDrawing : uint8_t {
  none,
  hline,
  vline,
  ulcorner,
  urcorner,
  llcorner,
  lrcorner,
  ltee,
  rtee,
  ttee,
  btee,
  plus,
  board,
  ckboard,
  block,
  degree,
  plminus,
  lequal,
  gequal,
  pi,
  sterling,
  bullet,
  uarrow,
  darrow,
  larrow,
  rarrow,
  diamond,
};

struct Fallback {
  char ascii;         // always printable ASCII
  LineDrawing drawn;  // the line-drawing form, none when there is no such form
};

// For every byte: ASCII bytes 0x20-0x7E stand for themselves.
Fallback glyphFallback(uint8_t byte);

}  // namespace terminal
