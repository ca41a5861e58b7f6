// A frame as the terminal shows it (a TermFrame: not the `frame` room, which is the PC screen's
// writer): cells of glyph and rendition, the cursor, and what the terminal is left in after
// drawing it (pen, scroll region), for the frame writer's diff.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace terminal {

inline constexpr int MaxRows = 25, MaxColumns = 80;
inline constexpr uint8_t DefaultColour = 0xFF;

namespace attr {
inline constexpr uint8_t Bold = 1, Blink = 2, Reverse = 4, Underline = 8;
inline constexpr uint8_t LineDrawing = 16;  // the glyph is a byte of the terminal's line-drawing set
}  // namespace attr

// Colours are ANSI indexes (0-15) or DefaultColour.
struct Pen {
  uint8_t fg = DefaultColour, bg = DefaultColour, attrs = 0;
  friend bool operator==(const Pen&, const Pen&) = default;
};

struct TermCell {
  char32_t glyph = ' ';  // a Unicode character of one column (ASCII in a locale without UTF-8)
  Pen pen;
  uint8_t unused = 0;  // no padding: rows compare and hash as plain words
  // One word compare, not five fields.
  friend bool operator==(const TermCell& a, const TermCell& b) {
    uint64_t x, y;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x == y;
  }
};
static_assert(sizeof(TermCell) == 8);

// What an erase leaves in a cell: a blank in the pen's colours with no other rendition.
inline TermCell erased(Pen pen) { return {U' ', {pen.fg, pen.bg, 0}}; }

struct TermFrame {
  int rows = 0, columns = 0;  // at most 25 x 80, from the terminal's top left
  std::array<TermCell, MaxRows * MaxColumns> cells{};
  int cursorRow = 0, cursorColumn = 0;
  bool cursorVisible = true;

  TermCell& at(int row, int column) { return cells[static_cast<std::size_t>(row * MaxColumns + column)]; }
  const TermCell& at(int row, int column) const { return cells[static_cast<std::size_t>(row * MaxColumns + column)]; }
};

// What the terminal shows and the state it is in, as far as the writer knows it.
struct Shown {
  TermFrame frame;
  bool known = false;  // false: the screen is cleared and the next frame written whole
  int terminalRows = 0, terminalColumns = 0;
  Pen pen;
  bool penKnown = false;
  int regionTop = -1, regionBottom = -1;  // the scroll region; -1: not known
  int cursorRow = -1, cursorColumn = -1;  // -1: not known (after the last column, a region change)
  bool lineDrawing = false;               // the line-drawing set is selected
  bool cursorVisible = true;
  // The cursor the terminal saved (sc) where frames park it, to be restored (rc) with its pen
  // when that is shorter than a move and an SGR; -1: nothing saved.
  int savedRow = -1, savedColumn = -1;
  Pen savedPen;
  bool savedCursorVisible = true;
  int parkedRow = -1, parkedColumn = -1;    // where the last frame left the cursor
  std::array<uint64_t, MaxRows> rowHash{};  // of the frame's rows, where hashKnown has the row's bit
  uint32_t hashKnown = 0;
};

}  // namespace terminal
