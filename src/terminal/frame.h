// A frame as the terminal shows it (a TermFrame: not the `frame` room, which is the PC screen's
// writer): cells of glyph and rendition, the cursor, and what the terminal is left in after
// drawing it (pen, scroll region), for the frame writer's diff.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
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

// A stamp names what one write put in a row: rows with the same stamp, in one frame or two, hold
// the same cells, so that the frame writer need not compare them. 0 is no stamp.
inline uint64_t newStamp() {
  static std::atomic<uint64_t> last{0};
  return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

// The rows are kept in an order of their own, so that a scroll moves indices instead of cells.
struct TermFrame {
  int rows = 0, columns = 0;  // at most 25 x 80, from the terminal's top left
  int cursorRow = 0, cursorColumn = 0;
  bool cursorVisible = true;

  const TermCell* row(int r) const { return cells_[order_[static_cast<std::size_t>(r)]].data(); }
  const TermCell& at(int row, int column) const { return this->row(row)[column]; }
  uint64_t stamp(int r) const { return stamps_[static_cast<std::size_t>(r)]; }

  // Every write goes through these: the row gets a stamp of its own (so does a read through a
  // frame that is not const, which costs only a comparison).
  TermCell* rowToWrite(int r) {
    stamps_[static_cast<std::size_t>(r)] = newStamp();
    return cells_[order_[static_cast<std::size_t>(r)]].data();
  }
  TermCell& at(int row, int column) { return rowToWrite(row)[column]; }

  // Rows top..bottom move `shift` rows up (down when negative), each with its stamp; the rows
  // that come in at the other end hold stale cells and no stamp until they are written.
  void shiftRows(int top, int bottom, int shift) {
    const auto first = static_cast<std::ptrdiff_t>(top), end = static_cast<std::ptrdiff_t>(bottom) + 1;
    const std::ptrdiff_t n = shift < 0 ? -shift : shift;
    if (n == 0 || end <= first) return;
    if (n >= end - first) {
      std::fill(stamps_.begin() + first, stamps_.begin() + end, 0);
      return;
    }
    const std::ptrdiff_t middle = shift > 0 ? first + n : end - n;
    std::rotate(order_.begin() + first, order_.begin() + middle, order_.begin() + end);
    std::rotate(stamps_.begin() + first, stamps_.begin() + middle, stamps_.begin() + end);
    if (shift > 0)
      std::fill(stamps_.begin() + end - n, stamps_.begin() + end, 0);
    else
      std::fill(stamps_.begin() + first, stamps_.begin() + first + n, 0);
  }
  // Row r holds, as its writer knows, the cells of `other`'s row `from`: it takes that row's stamp.
  void holds(int r, const TermFrame& other, int from) {
    stamps_[static_cast<std::size_t>(r)] = other.stamps_[static_cast<std::size_t>(from)];
  }

 private:
  static constexpr std::array<uint8_t, MaxRows> inOrder() {
    std::array<uint8_t, MaxRows> order{};
    for (std::size_t r = 0; r < MaxRows; ++r) order[r] = static_cast<uint8_t>(r);
    return order;
  }
  std::array<std::array<TermCell, MaxColumns>, MaxRows> cells_{};
  std::array<uint8_t, MaxRows> order_ = inOrder();  // where each row's cells are
  std::array<uint64_t, MaxRows> stamps_{};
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
  // What comparing two stamped rows found, by their stamps: the span of cells that differ (0: none).
  struct Compared {
    uint64_t next = 0, shown = 0;
    int span = 0;
  };
  std::array<Compared, 64> compared{};
  bool compareAll = false;  // every row compared cell by cell, the stamps ignored: what they must never change
};

}  // namespace terminal
