// The frame writer without a terminal: for pairs of frames, random and from the viewer's own
// operations, libvterm shows exactly the next frame after the bytes, cell by cell and the cursor.
#include "terminal/frame_diff.h"

#include <gtest/gtest.h>

#include <random>
#include <tuple>
#include <utility>

#include "support/test_document.h"
#include "terminal/capabilities.h"
#include "terminal/cell_style.h"
#include "terminal/vterm_oracle.h"

extern "C" char* tiparm(const char*, ...);  // libtinfo's, without term.h's macros

namespace {

using terminal::Capabilities;
using terminal::Pen;
using terminal::Shown;
using terminal::TermCell;
using terminal::TermFrame;
namespace keys = testing_support::keys;

Capabilities load(const char* term) {
  Capabilities caps;
  std::string problem;
  EXPECT_TRUE(Capabilities::load(term, caps, problem)) << term << ": " << problem;
  return caps;
}

// A writer and the terminal it writes to, frame after frame; beside it the same writer told to
// compare every row, whose bytes the rows' stamps must never change.
struct Session {
  Session(const Capabilities& c, int rows, int columns) : caps(c), seq(c), vt(rows, columns) {
    shown.terminalRows = twin.terminalRows = rows;
    shown.terminalColumns = twin.terminalColumns = columns;
    twin.compareAll = true;
  }
  size_t show(const TermFrame& next, const std::string& what) {
    std::string out, compared;
    terminal::diff(shown, next, seq, out);
    terminal::diff(twin, next, seq, compared);
    EXPECT_EQ(out, compared) << what << ": the stamps changed what is written";
    vt.feed(out);
    for (const auto& fault : vt.compare(next)) ADD_FAILURE() << what << ": " << fault;
    for (int r = 0; r < next.rows; ++r)  // the writer knows what it has shown
      for (int c = 0; c < next.columns; ++c)
        if (!(shown.frame.at(r, c) == next.at(r, c))) {
          ADD_FAILURE() << what << ": the writer takes cell " << r << "," << c << " for another";
          return out.size();
        }
    return out.size();
  }
  Capabilities caps;
  terminal::Sequences seq;
  vterm_oracle::Terminal vt;
  // The screen forgotten, as after Ctrl+L.
  void forget() {
    for (Shown* s : {&shown, &twin}) {
      s->known = false;
      s->penKnown = false;
      s->regionTop = s->regionBottom = -1;
      s->cursorRow = s->cursorColumn = -1;
    }
  }
  Shown shown, twin;
};

// Random frames with runs of a few pens and glyphs, so that erases, gaps and scrolls all matter.
struct RandomFrames {
  RandomFrames(unsigned seed, bool lineDrawing, bool monochrome, unsigned colours = 16)
      : rng(seed), drawing(lineDrawing) {
    for (int i = 0; i < 6; ++i) {
      Pen p;
      if (!monochrome) {
        p.fg = static_cast<uint8_t>(rng() % colours);
        p.bg = static_cast<uint8_t>(rng() % 8);
      }
      if (rng() % 3 == 0) p.attrs = static_cast<uint8_t>(rng() % 16);
      pens.push_back(p);
    }
    pens.push_back(Pen{});
  }
  TermCell cell() {
    static constexpr char32_t glyphs[] = {U' ', U' ',      U' ',      U'a',      U'Z',
                                          U'~', U'\u2500', U'\u2551', U'\u00e9', U'\u263a'};
    TermCell c{glyphs[rng() % std::size(glyphs)], pens[rng() % pens.size()]};
    if (drawing && rng() % 8 == 0) {
      c.glyph = U"qxlkjmtuvwn"[rng() % 11];
      c.pen.attrs |= terminal::attr::LineDrawing;
    }
    return c;
  }
  TermFrame fresh(int rows, int columns) {
    TermFrame f;
    f.rows = rows;
    f.columns = columns;
    for (int r = 0; r < rows; ++r) {
      TermCell run = cell();
      for (int c = 0; c < columns; ++c) {
        if (rng() % 4 == 0) run = cell();
        f.at(r, c) = run;
      }
    }
    f.cursorRow = static_cast<int>(rng() % static_cast<unsigned>(rows));
    f.cursorColumn = static_cast<int>(rng() % static_cast<unsigned>(columns));
    return f;
  }
  // The frame after something like the viewer does: a region scrolled, a few cells or rows changed.
  TermFrame change(TermFrame f) {
    const int rows = f.rows;
    if (rng() % 2) {
      const int top = static_cast<int>(rng() % static_cast<unsigned>(rows));
      const int bottom = top + static_cast<int>(rng() % static_cast<unsigned>(rows - top));
      const int shift = 1 + static_cast<int>(rng() % 3);
      const bool up = rng() % 2;
      const TermCell fill = {U' ', pens[rng() % pens.size()]};
      f.shiftRows(top, bottom, up ? shift : -shift);  // as the console scrolls: the rows keep their stamps
      for (int r = top; r <= bottom; ++r) {
        const int from = up ? r + shift : r - shift;
        if (from < top || from > bottom) std::fill(f.rowToWrite(r), f.rowToWrite(r) + f.columns, fill);
      }
    }
    const int changes = static_cast<int>(rng() % 40);
    for (int i = 0; i < changes; ++i)
      f.at(static_cast<int>(rng() % static_cast<unsigned>(rows)),
           static_cast<int>(rng() % static_cast<unsigned>(f.columns))) = cell();
    if (rng() % 4 == 0) {
      const int r = static_cast<int>(rng() % static_cast<unsigned>(rows));
      const TermFrame other = fresh(rows, f.columns);
      for (int c = 0; c < f.columns; ++c) f.at(r, c) = other.at(r, c);
    }
    f.cursorRow = static_cast<int>(rng() % static_cast<unsigned>(rows));
    f.cursorColumn = static_cast<int>(rng() % static_cast<unsigned>(f.columns));
    f.cursorVisible = rng() % 5 != 0;
    return f;
  }
  std::mt19937 rng;
  bool drawing;
  std::vector<Pen> pens;
};

struct Terminal {
  const char* term;
  bool monochrome;
  int rows, columns;
  bool separateSgr = false;  // renditions that do not merge into one SGR
  bool longCup = false;      // a cursor string longer than the writer weighs moves in
};

TEST(FrameDiff, RandomPairsOfFramesLookRightInLibvterm) {
  for (const Terminal t : {Terminal{"xterm-256color", false, 25, 80}, Terminal{"xterm", false, 24, 80},
                           Terminal{"xterm-256color", true, 25, 80}, Terminal{"xterm-256color", false, 30, 100},
                           Terminal{"tmux-256color", false, 25, 80}, Terminal{"xterm-256color", false, 25, 80, true},
                           Terminal{"xterm-256color", false, 25, 80, false, true}}) {
    Capabilities caps = load(t.term);
    if (t.separateSgr) caps.smul = "\x1b[4:1m";  // a sub-parameter: not a plain SGR parameter
    if (t.longCup) {
      std::string homes;
      for (int i = 0; i < 20; ++i) homes += "\x1b[H";
      caps.cup = homes + caps.cup;
    }
    for (unsigned seed = 1; seed <= 40; ++seed) {
      RandomFrames random(seed, seed % 2 == 0, t.monochrome, caps.colors >= 16 ? 16 : 8);
      Session session(caps, t.rows, t.columns);
      session.vt.feed(caps.enacs);  // as the console does before it draws line by line
      const int rows = std::min(t.rows, 25), columns = std::min(t.columns, 80);
      TermFrame frame = random.fresh(rows, columns);
      session.show(frame, std::string(t.term) + " seed " + std::to_string(seed) + " first");
      for (int step = 0; step < 12 && !HasFailure(); ++step) {
        frame = random.change(frame);
        session.show(frame, std::string(t.term) + " seed " + std::to_string(seed) + " step " + std::to_string(step));
      }
      if (HasFailure()) return;
    }
  }
}

// The frames the viewer really shows, one after each key, as a terminal of `rows` shows them.
struct ViewerFrames {
  std::vector<TermFrame> frames;
};

ViewerFrames viewerFrames(const std::string& text, const std::vector<console::KeyEvent>& keyList, int rows,
                          const terminal::CellStyle& style) {
  ViewerFrames out;
  testing_support::Session session(text);
  auto snapshot = [&] {
    const console::ScreenModel& model = session.console.model();
    TermFrame f;
    f.rows = rows;
    f.columns = 80;
    const int offset = 25 - rows;
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < 80; ++c) {
        const console::Cell cell = model.cells[static_cast<size_t>(r + offset)][static_cast<size_t>(c)];
        f.at(r, c) = style(cell.character, cell.attribute);
      }
    f.cursorRow = std::max(0, model.cursor.row - offset);
    f.cursorColumn = model.cursor.column;
    out.frames.push_back(f);
  };
  session.console.beforeKey = [&](int) { snapshot(); };
  for (const auto& k : keyList) session.console.pushKey(k);
  session.run();
  return out;
}

// A text with blank lines offers the writer other scrolls beside the line scroll (a blank row met
// a few rows away), which it must weigh and turn down.
TEST(FrameDiff, TheViewersOwnOperationsLookRightAndScrollAsRegions) {
  std::string lines, blanks;
  for (int i = 0; i < 300; ++i) {
    const std::string line = std::string("Line ") + std::to_string(i) + " of the text, words to fill it.\n";
    lines += (i % 7 == 3 ? "~1E" : "") + line;
    blanks += i % 11 == 0 ? "\n" : i % 13 == 0 ? "A line that comes again and again.\n" : line;
  }
  for (const std::string& text : {lines, blanks}) {
    const std::vector<console::KeyEvent> keyList = {
        keys::PgDn,       keys::PgDn,       keys::Down,       keys::Down,       keys::Up,         keys::Up,
        keys::Right,      keys::Left,       keys::End,        keys::Home,       keys::typed('f'), keys::typed('L'),
        keys::typed('i'), keys::Left,       keys::Ins,        keys::typed('x'), keys::Del,        keys::Backspace,
        keys::Esc,        keys::typed('n'), keys::typed('4'), keys::typed('2'), keys::Enter,      keys::typed('t'),
        keys::Esc,        keys::Down,       keys::PgUp};
    for (const Terminal t : {Terminal{"xterm-256color", false, 25, 80}, Terminal{"xterm-256color", false, 24, 80},
                             Terminal{"xterm", false, 25, 80}, Terminal{"xterm-256color", true, 25, 80},
                             Terminal{"xterm-256color", false, 30, 100}}) {
      const Capabilities caps = load(t.term);
      terminal::Sequences seq(caps);
      terminal::StyleOptions options;
      options.monochrome = t.monochrome;
      options.colors = caps.colors;
      options.pairs = caps.pairs;
      const terminal::CellStyle style(options, seq);
      const ViewerFrames frames = viewerFrames(text, keyList, std::min(t.rows, 25), style);
      ASSERT_GE(frames.frames.size(), keyList.size());
      Session session(caps, t.rows, t.columns);
      std::vector<size_t> bytes;
      for (size_t i = 0; i < frames.frames.size(); ++i)
        bytes.push_back(session.show(frames.frames[i], std::string(t.term) + " rows " + std::to_string(t.rows) +
                                                           " after key " + std::to_string(i)));
      // Down and Up scroll the body as a region: the bytes are a fraction of a page's.
      EXPECT_LT(bytes[3] * 4, bytes[1]) << t.term << ": Down cost " << bytes[3] << " against PgDn " << bytes[1];
      EXPECT_LT(bytes[5] * 4, bytes[1]) << t.term << ": Up cost " << bytes[5] << " against PgDn " << bytes[1];
    }
  }
}

TEST(FrameDiff, AnUnknownScreenIsClearedAndWrittenWhole) {
  const Capabilities caps = load("xterm-256color");
  Session session(caps, 25, 80);
  RandomFrames random(7, false, false);
  const TermFrame frame = random.fresh(25, 80);
  session.show(frame, "first");
  session.vt.feed("\x1b[H\x1b[2Jgarbage\x1b[5;5H\x1b[7mmore");  // the display disturbed behind the writer's back
  session.forget();
  session.show(frame, "repainted");
}

}  // namespace

// Down and Up change the Row digits at the far end of the status row: the writer gets there by
// restoring the cursor it saved where frames park it, in the status row's colours, on the
// terminals known to keep the colours with the cursor, and by a cursor address elsewhere.
TEST(FrameDiff, TheStatusDigitsAreReachedThroughTheSavedCursor) {
  std::string text;
  for (int i = 0; i < 300; ++i)
    text += "Line " + std::to_string(i) + std::string(static_cast<size_t>(i % 50), 'w') + "\n";
  std::vector<console::KeyEvent> keyList = {keys::PgDn};
  for (int i = 0; i < 6; ++i) keyList.push_back(keys::Down);
  for (int i = 0; i < 6; ++i) keyList.push_back(keys::Up);
  keyList.push_back(keys::PgDn);
  keyList.push_back(keys::Right);
  // All the bytes, and those of the Downs and Ups after the first, once the cursor has parked twice.
  auto run = [&](const Capabilities& caps, const char* what) {
    terminal::Sequences seq(caps);
    terminal::StyleOptions options;
    options.colors = caps.colors;
    options.pairs = caps.pairs;
    const ViewerFrames frames = viewerFrames(text, keyList, 25, terminal::CellStyle(options, seq));
    Session session(caps, 25, 80);
    std::pair<std::string, size_t> bytes;
    for (size_t i = 0; i < frames.frames.size(); ++i) {
      std::string out;
      terminal::diff(session.shown, frames.frames[i], session.seq, out);
      session.vt.feed(out);
      for (const auto& fault : session.vt.compare(frames.frames[i]))
        ADD_FAILURE() << what << " after key " << i << ": " << fault;
      if (i >= 3 && i <= 13) {
        bytes.second += out.size();
        if (caps.restoresPen) {
          EXPECT_NE(out.find("\x1b"
                             "8"),
                    std::string::npos)
              << what << " key " << i << ": no restore in " << out;
        }
      }
      bytes.first += out;
    }
    return bytes;
  };
  for (const auto& [term, restores] :
       {std::pair{"xterm-256color", true}, std::pair{"tmux-256color", true}, std::pair{"screen", true},
        std::pair{"xterm", true}, std::pair{"linux", false}}) {
    Capabilities caps = load(term);
    EXPECT_EQ(caps.restoresPen, restores) << term;
    Capabilities without = caps;
    without.restoresPen = false;
    const auto [all, keyBytes] = run(caps, term);
    const auto [allWithout, keyBytesWithout] = run(without, term);
    EXPECT_EQ(allWithout.find("\x1b"
                              "7"),
              std::string::npos)
        << term;
    EXPECT_EQ(allWithout.find("\x1b"
                              "8"),
              std::string::npos)
        << term;
    // The address and the status row's SGR, some 16 bytes, for a restore and a short move; less
    // where a key ends a row at the right edge, whose pending wrap rc must not meet (libvterm keeps it).
    if (restores) {
      EXPECT_LE(keyBytes + 6 * 11, keyBytesWithout) << term;
    }
  }
}

// The saved cursor is no longer trusted once the screen is forgotten (after a resize or a
// command the terminal may have moved it); hiding and showing the cursor in between changes
// nothing of what is shown.
TEST(FrameDiff, TheSavedCursorIsTakenOnlyWhileItHolds) {
  const Capabilities caps = load("xterm-256color");
  Session session(caps, 25, 80);
  TermFrame frame;
  frame.rows = 25;
  frame.columns = 80;
  const TermCell status{U'0', {0, 7, 0}};
  for (int c = 0; c < 80; ++c) frame.at(24, c) = status;
  frame.cursorRow = 24;
  frame.cursorColumn = 79;
  session.show(frame, "first");
  session.show(frame, "parked twice");  // nothing changed: only the save
  for (int k = 0; k < 6; ++k) {
    frame.at(3 + k, 10) = TermCell{U'x', {}};
    frame.at(24, 70) = TermCell{static_cast<char32_t>(U'1' + k), status.pen};
    if (k == 2) frame.cursorVisible = false;
    if (k == 3) frame.cursorVisible = true;
    if (k == 4) {
      session.vt.feed(
          "\x1b[1;1H\x1b"
          "7");  // the terminal's saved cursor moved behind the writer's back
      session.forget();
    }
    session.show(frame, "step " + std::to_string(k));
  }
}

// A scroll of the frame moves rows as indices: each keeps its cells and its stamp, the rows that
// come in have none, and a row written again gets a stamp no other row has.
TEST(FrameDiff, RowsMoveWithTheirStampsAndAWrittenRowGetsANewOne) {
  TermFrame f;
  f.rows = 25;
  f.columns = 80;
  for (int r = 0; r < 25; ++r) f.at(r, 0) = TermCell{static_cast<char32_t>(U'A' + r), {}};
  uint64_t before[25];
  for (int r = 0; r < 25; ++r) before[r] = f.stamp(r);
  for (const int shift : {1, -1, 3, -2}) {
    const TermFrame was = f;
    f.shiftRows(1, 23, shift);
    for (int r = 0; r < 25; ++r) {
      const bool inRegion = r >= 1 && r <= 23;
      const int from = inRegion ? r + shift : r;
      if (inRegion && (from < 1 || from > 23)) {
        EXPECT_EQ(f.stamp(r), 0u) << "shift " << shift << " row " << r << " came in";
        continue;
      }
      EXPECT_EQ(f.stamp(r), was.stamp(from)) << "shift " << shift << " row " << r;
      EXPECT_EQ(std::as_const(f).at(r, 0).glyph, was.at(from, 0).glyph) << "shift " << shift << " row " << r;
    }
    for (int r = 0; r < 25; ++r)
      if (f.stamp(r) == 0) f.rowToWrite(r)[0] = TermCell{U'*', {}};
  }
  EXPECT_EQ(f.stamp(0), before[0]);  // outside the region: untouched
  const uint64_t old = f.stamp(5);
  f.at(5, 7) = TermCell{U'x', {}};
  EXPECT_NE(f.stamp(5), old);
  for (int r = 0; r < 25; ++r) {
    if (r != 5) {
      EXPECT_NE(f.stamp(r), f.stamp(5)) << r;
    }
  }
}

// The moves and colours read straight from their strings, without tiparm, expand as tiparm
// expands them, in every entry this machine has of the kinds the viewer meets.
TEST(FrameDiff, StringsReadWithoutTerminfoExpandAsTerminfoDoes) {
  for (const char* term : {"xterm-256color", "xterm", "xterm-16color", "tmux-256color", "screen", "screen-256color",
                           "linux", "vt100", "vt220", "rxvt-unicode-256color", "ansi", "putty", "st-256color"}) {
    Capabilities caps;
    std::string problem;
    if (!Capabilities::load(term, caps, problem)) continue;  // not in this machine's database
    const terminal::Sequences seq(caps);
    auto expanded = [](const std::string& cap, int a, int b) {
      const char* s = cap.empty() ? nullptr : tiparm(cap.c_str(), a, b);
      return std::string(s ? s : "");
    };
    for (int a : {0, 1, 8, 9, 10, 79, 99, 123})
      for (int b : {0, 9, 24, 100}) {
        terminal::Short cup;
        seq.cup(cup, a, b);
        EXPECT_EQ(cup.view(), expanded(caps.cup, a, b)) << term << " cup " << a << "," << b;
      }
    using Move = void (terminal::Sequences::*)(terminal::Short&, int) const;
    for (auto [name, move, cap] : {std::tuple{"hpa", Move{&terminal::Sequences::hpa}, &caps.hpa},
                                   std::tuple{"vpa", Move{&terminal::Sequences::vpa}, &caps.vpa},
                                   std::tuple{"cub", Move{&terminal::Sequences::cub}, &caps.cub},
                                   std::tuple{"cuf", Move{&terminal::Sequences::cuf}, &caps.cuf},
                                   std::tuple{"cuu", Move{&terminal::Sequences::cuu}, &caps.cuu},
                                   std::tuple{"cud", Move{&terminal::Sequences::cud}, &caps.cud},
                                   std::tuple{"indn", Move{&terminal::Sequences::indn}, &caps.indn},
                                   std::tuple{"rin", Move{&terminal::Sequences::rin}, &caps.rin}})
      for (int a : {1, 9, 10, 79, 100}) {
        terminal::Short s;
        (seq.*move)(s, a);
        EXPECT_EQ(s.view(), expanded(*cap, a, 0)) << term << " " << name << " " << a;
      }
    // Each colour alone, from the default pen, is the entry's own string or its parameters merged.
    for (int colour = 0; colour < std::min(caps.colors, 16); ++colour) {
      std::string fg, bg;
      seq.pen(fg, Pen{}, true, Pen{static_cast<uint8_t>(colour), terminal::DefaultColour, 0});
      seq.pen(bg, Pen{}, true, Pen{terminal::DefaultColour, static_cast<uint8_t>(colour), 0});
      EXPECT_EQ(fg, expanded(caps.setaf, colour, 0)) << term << " setaf " << colour;
      EXPECT_EQ(bg, expanded(caps.setab, colour, 0)) << term << " setab " << colour;
    }
  }
}
