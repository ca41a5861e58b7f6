/*
 * Builds a 256-entry table at compile time, ASCII characters first and line-drawing forms laid
 * over them, so that a lookup is one index and yields both.
 */
#include "terminal/glyph_fallback.h"

#include <array>

namespace terminal {

namespace {

using L = LineDrawing;

constexpr std::array<Fallback, 256> table = [] {
  std::array<Fallback, 256> t{};
  for (int b = 0; b < 256; ++b) t[b] = {b >= 0x20 && b < 0x7F ? static_cast<char>(b) : '?', L::none};
  // Writes from entry `first` up to the string's NUL, so its length decides the bytes covered: 48
  // characters from 0x80 end at 0xAF, and one dropped would shift the rest.
  auto set = [&](int first, const char* ascii) {
    for (int i = 0; ascii[i]; ++i) t[first + i].ascii = ascii[i];
  };
  set(0x00, " oo++++*#o#mfdd*><|!PS_|^v><L-^v");
  t[0x7F].ascii = '^';
  set(0x80, "CueaaaaceeeiiiAAEaAooouuyOUcLYPfaiounNao?--//!<>");
  set(0xB0, "###|++++++|+++++++++-++++++++=+++++++++++++#####");
  set(0xE0, "aBGpSsutFOOd8fen=+><()/~o..vn2# ");
  // Leaves `ascii` alone; single and double lines share a form, so 0xC4 and 0xCD are both hline
  // yet keep '-' and '='.
  auto draw = [&](std::initializer_list<int> bytes, L form) {
    for (int b : bytes) t[b].drawn = form;
  };
  draw({0xB3, 0xBA}, L::vline);
  draw({0xC4, 0xCD}, L::hline);
  draw({0xB4, 0xB5, 0xB6, 0xB9}, L::rtee);
  draw({0xC3, 0xC6, 0xC7, 0xCC}, L::ltee);
  draw({0xC1, 0xCA, 0xCF, 0xD0}, L::btee);
  draw({0xC2, 0xCB, 0xD1, 0xD2}, L::ttee);
  draw({0xC5, 0xCE, 0xD7, 0xD8}, L::plus);
  draw({0xB7, 0xB8, 0xBB, 0xBF}, L::urcorner);
  draw({0xBC, 0xBD, 0xBE, 0xD9}, L::lrcorner);
  draw({0xC0, 0xC8, 0xD3, 0xD4}, L::llcorner);
  draw({0xC9, 0xD5, 0xD6, 0xDA}, L::ulcorner);
  draw({0xB0}, L::board);
  draw({0xB1, 0xB2}, L::ckboard);
  draw({0xDB}, L::block);
  draw({0xF8}, L::degree);
  draw({0xF1}, L::plminus);
  draw({0xF3}, L::lequal);
  draw({0xF2}, L::gequal);
  draw({0xE3}, L::pi);
  draw({0x9C}, L::sterling);
  draw({0x07, 0xF9, 0xFA}, L::bullet);
  draw({0x18, 0x1E}, L::uarrow);
  draw({0x19, 0x1F}, L::darrow);
  draw({0x1B, 0x11}, L::larrow);
  draw({0x1A, 0x10}, L::rarrow);
  draw({0x04}, L::diamond);
  return t;
}();

}  // namespace

// No bounds check is needed: a uint8_t ends at 255, the last entry.
Fallback glyphFallback(uint8_t byte) { return table[byte]; }

}  // namespace terminal
