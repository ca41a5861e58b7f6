// The frame writer against libvterm: the input draws random screens and screen operations
// (fills, row scrolls, cell writes, resizes of the frame, forgotten screens) on several
// terminals; after every frame libvterm must show exactly that frame and cursor, and the bytes
// must be those of the writer told to ignore the rows' stamps and compare every row.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "terminal/capabilities.h"
#include "terminal/frame_diff.h"
#include "terminal/vterm_oracle.h"

namespace {

using terminal::Pen;
using terminal::TermCell;
using terminal::TermFrame;

struct Input {
  const uint8_t* data;
  size_t size;
  uint8_t next() {
    if (size == 0) return 0;
    --size;
    return *data++;
  }
};

const terminal::Capabilities& caps(int which) {
  static terminal::Capabilities all[3];
  static bool ready = false;
  if (!ready) {
    const char* names[3] = {"xterm-256color", "xterm", "tmux-256color"};
    for (int i = 0; i < 3; ++i) {
      std::string problem;
      if (!terminal::Capabilities::load(names[i], all[i], problem)) std::abort();
    }
    ready = true;
  }
  return all[which];
}

TermCell cellFrom(Input& in, int colours) {
  static constexpr char32_t glyphs[] = {U' ', U' ', U'a', U'Z', U'\u2500', U'\u00e9', U'\u263a', U'~'};
  const uint8_t g = in.next(), p = in.next();
  TermCell c{glyphs[g % 8], {}};
  if (p & 0x80) {
    c.pen.fg = static_cast<uint8_t>(p % colours);
    c.pen.bg = static_cast<uint8_t>((p >> 4) & 7);
  }
  c.pen.attrs = static_cast<uint8_t>((g >> 4) & 0x0F);
  if ((g & 0x08) && (g & 0x80)) {
    c.glyph = U"qxlkjmtuvwn"[g % 11];
    c.pen.attrs |= terminal::attr::LineDrawing;
  }
  return c;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in{data, size};
  const int which = in.next() % 3;
  const terminal::Capabilities& c = caps(which);
  const int colours = c.colors >= 16 ? 16 : 8;
  const int rows = 20 + in.next() % 8, columns = 78 + in.next() % 6;  // the terminal, round 25 x 80
  terminal::Sequences seq(c);
  vterm_oracle::Terminal vt(rows, columns);
  vt.feed(c.enacs);
  terminal::Shown shown, twin;
  shown.terminalRows = twin.terminalRows = rows;
  shown.terminalColumns = twin.terminalColumns = columns;
  twin.compareAll = true;
  TermFrame frame;
  frame.rows = std::min(rows, 25);
  frame.columns = std::min(columns, 80);
  for (int step = 0; step < 16 && in.size > 0; ++step) {
    const uint8_t op = in.next();
    switch (op % 5) {
      case 0: {  // a run of cells
        const int r = in.next() % frame.rows, c0 = in.next() % frame.columns, n = in.next() % 90;
        const TermCell cell = cellFrom(in, colours);
        for (int k = 0; k < n && c0 + k < frame.columns; ++k) frame.at(r, c0 + k) = cell;
        break;
      }
      case 1: {  // a region of rows scrolled, the freed rows blank in one pen
        const int top = in.next() % frame.rows, bottom = top + in.next() % (frame.rows - top);
        const int shift = 1 + in.next() % 3;
        const bool up = in.next() & 1;
        const TermCell fill = {U' ', cellFrom(in, colours).pen};
        if (op & 0x80) {  // as the console scrolls: the rows move with their stamps
          frame.shiftRows(top, bottom, up ? shift : -shift);
          for (int r = top; r <= bottom; ++r)
            if (const int from = up ? r + shift : r - shift; from < top || from > bottom)
              std::fill(frame.rowToWrite(r), frame.rowToWrite(r) + frame.columns, fill);
          break;
        }
        const TermFrame before = frame;
        for (int r = top; r <= bottom; ++r) {
          const int from = up ? r + shift : r - shift;
          for (int k = 0; k < frame.columns; ++k)
            frame.at(r, k) = from >= top && from <= bottom ? before.at(from, k) : fill;
        }
        break;
      }
      case 2: {  // scattered cells
        const int n = in.next() % 32;
        for (int k = 0; k < n; ++k) frame.at(in.next() % frame.rows, in.next() % frame.columns) = cellFrom(in, colours);
        break;
      }
      case 3:  // the screen forgotten, as after Ctrl+L
        for (terminal::Shown* s : {&shown, &twin}) {
          s->known = false;
          s->penKnown = false;
          s->regionTop = s->regionBottom = -1;
          s->cursorRow = s->cursorColumn = -1;
        }
        break;
      default: {  // the whole frame in one pen, then a few rows of cells
        const TermCell fill = {U' ', cellFrom(in, colours).pen};
        for (int r = 0; r < frame.rows; ++r)
          for (int k = 0; k < frame.columns; ++k) frame.at(r, k) = fill;
        break;
      }
    }
    if (!(op & 0x40)) {  // else the cursor parks where it did, as the viewer's mostly does
      frame.cursorRow = in.next() % frame.rows;
      frame.cursorColumn = in.next() % frame.columns;
    }
    std::string out, compared;
    terminal::diff(shown, frame, seq, out);
    terminal::diff(twin, frame, seq, compared);
    if (out != compared) {
      std::fprintf(stderr, "the stamps changed the bytes at step %d\n", step);
      std::abort();
    }
    vt.feed(out);
    const auto faults = vt.compare(frame, 3);
    if (!faults.empty()) {
      for (const auto& f : faults) std::fprintf(stderr, "%s\n", f.c_str());
      std::abort();
    }
  }
  return 0;
}
