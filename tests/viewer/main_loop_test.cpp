// Turns, key dispatch and navigation.
#include <gtest/gtest.h>

#include "support/test_document.h"

namespace {

using testing_support::numberedLines;
using testing_support::Session;
namespace keys = testing_support::keys;

constexpr console::Cell Mark{'#', 0x07};

// Marks a body cell and a status cell just before key number `keyIndex` is read; a command
// that redraws draws over the marks.
void markBeforeKey(Session& s, int keyIndex) {
  // The hook counts key reads from 0, and the first page is already on the screen at read 0, so
  // the opening draw cannot wipe the marks. It holds the session by reference and takes the place
  // of any hook set before.
  s.console.beforeKey = [&s, keyIndex](int read) {
    if (read != keyIndex) return;
    s.console.storeCell(5, 5, Mark.character, Mark.attribute);
    s.console.storeCell(24, 1, Mark.character, Mark.attribute);
  };
}
// Character and attribute must both still match, so a redraw shows even if it changes only one of
// them.
bool bodyMarked(const Session& s) { return s.console.cell(5, 5) == Mark; }
bool statusMarked(const Session& s) { return s.console.cell(24, 1) == Mark; }

// With the view already at the top there is nothing to move to, and both keys must leave the body
// and the status row alone.
TEST(MainLoop, KeysThatRedrawNothingAtTheTop) {
  for (auto key : {keys::PgUp, keys::Up}) {
    Session s(numberedLines(100));
    s.press(key);
    markBeforeKey(s, 0);
    s.run();
    EXPECT_TRUE(bodyMarked(s));
    EXPECT_TRUE(statusMarked(s));
    EXPECT_EQ(s.viewer.view.topLine, 0);
  }
}

// These keys draw the whole screen even where the position stays as it was, so both marks must go.
// The offset moves 20 columns a press and stops at 1020: 51 presses reach it, and the 52nd, the
// marked one, leaves it there but still redraws.
TEST(MainLoop, KeysThatRedrawAlways) {
  struct Case {
    const char* name;
    std::vector<console::KeyEvent> before;  // keys before the marked one
    console::KeyEvent key;
    int topLine;
    int columnOffset;
  };
  const std::vector<Case> cases = {
      {"Home at the top", {}, keys::Home, 0, 0},
      {"PgDn on the last page", {keys::End}, keys::PgDn, 77, 0},
      {"Left at column 0", {}, keys::Left, 0, 0},
      {"Right at 1020", std::vector<console::KeyEvent>(51, keys::Right), keys::Right, 0, 1020},
      {"F1 without an anchor", {}, keys::F(1), 0, 0},
  };
  for (const auto& c : cases) {
    Session s(numberedLines(100));
    for (auto k : c.before) s.press(k);
    s.press(c.key);
    // Reads count from 0, so the number of keys before the tested one is also its index.
    markBeforeKey(s, static_cast<int>(c.before.size()));
    s.run();
    EXPECT_FALSE(bodyMarked(s)) << c.name;
    EXPECT_FALSE(statusMarked(s)) << c.name;
    EXPECT_EQ(s.viewer.view.topLine, c.topLine) << c.name;
    EXPECT_EQ(s.viewer.view.columnOffset, c.columnOffset) << c.name;
  }
}

TEST(MainLoop, NavigationFigures) {
  struct Case {
    const char* name;
    int lines;
    std::vector<console::KeyEvent> keys;
    int topLine;
    int columnOffset;
    const char* fields;
  };
  const std::vector<Case> cases = {
      {"End in 300 lines", 300, {keys::End}, 277, 0, "Row=0278,Col=001"},
      {"End in 23 lines", 23, {keys::End}, 0, 0, "Row=0001,Col=001"},
      {"PgDn PgDn PgUp", 300, {keys::PgDn, keys::PgDn, keys::PgUp}, 23, 0, "Row=0024,Col=001"},
      {"PgUp from 10", 300, {keys::Down, keys::Down, keys::PgUp}, 0, 0, "Row=0001,Col=001"},
      {"PgDn in 30 lines", 30, {keys::PgDn}, 7, 0, "Row=0008,Col=001"},
      {"Right 51 times", 5, std::vector<console::KeyEvent>(51, keys::Right), 0, 1020, "Row=0001,Col=021"},
      {"Right, Left, Left", 5, {keys::Right, keys::Left, keys::Left}, 0, 0, "Row=0001,Col=001"},
      {"End keeps no column", 300, {keys::Right, keys::End}, 277, 0, "Row=0278,Col=001"},
      {"PgDn keeps the column", 300, {keys::Right, keys::PgDn}, 23, 20, "Row=0024,Col=021"},
  };
  for (const auto& c : cases) {
    Session s(numberedLines(c.lines));
    for (auto k : c.keys) s.press(k);
    s.run();
    EXPECT_EQ(s.viewer.view.topLine, c.topLine) << c.name;
    EXPECT_EQ(s.viewer.view.columnOffset, c.columnOffset) << c.name;
    // Row and Col take the last 16 columns but one of the status row, from column 63 on.
    EXPECT_EQ(s.row(24).substr(63, 16), c.fields) << c.name;
  }
}

TEST(MainLoop, EndShowsTheLastLinesOnTheLastRows) {
  Session s(numberedLines(300));
  s.press(keys::End);
  s.run();
  EXPECT_EQ(s.rowStart(1, 9), "line 278 ");
  EXPECT_EQ(s.rowStart(23, 9), "line 300 ");
}

TEST(MainLoop, TheCellWriterToggleRedrawsNothing) {
  Session s(numberedLines(100));
  s.viewer.view.keyLock = 1;  // the toggle works under the key lock too
  // Either case of the letter flips the mode, so three presses from BIOS mode end in direct mode.
  // The marks are set before the first press and must outlive all three.
  s.press({keys::typed('S'), keys::typed('s'), keys::typed('S')});
  markBeforeKey(s, 0);
  s.run();
  EXPECT_EQ(s.viewer.screenState.directVideo, 1);
  EXPECT_TRUE(bodyMarked(s));
  EXPECT_TRUE(statusMarked(s));
}

// The cursor is part of what a reader sees, so both modes are pinned: BIOS output leaves it on the
// last cell of the status row, direct output at the start of the last body row.
TEST(MainLoop, CursorRestsWhereTheCellWriterModeLeavesIt) {
  Session bios(numberedLines(100));
  bios.press(keys::PgDn);
  bios.run();
  EXPECT_EQ(bios.cursor(), (console::CursorPosition{24, 79}));

  Session direct(numberedLines(100));
  direct.press({keys::typed('s'), keys::PgDn});
  direct.run();
  EXPECT_EQ(direct.cursor(), (console::CursorPosition{23, 0}));
  EXPECT_EQ(direct.rowStart(1, 8), "line 24 ");  // the same cells as in BIOS mode
}

TEST(MainLoop, FunctionKeys) {
  // The 0 anchor is on the sixth line behind the five characters of "here ", so F10 must set both
  // the top line and the column offset to 5. The 1 anchor is there for the Shift+F1 case: the key
  // has a target with its digit and must still do nothing.
  std::string text = numberedLines(5) + "here ~#0 ten\n" + numberedLines(5) + "~#1one\n" + numberedLines(30);
  {
    Session s(text);
    s.press(keys::F(10));
    s.run();
    EXPECT_EQ(s.viewer.view.topLine, 5);
    EXPECT_EQ(s.viewer.view.columnOffset, 5);
  }
  {
    Session s(text);
    s.press(keys::ShiftF1);
    markBeforeKey(s, 0);
    s.run();
    EXPECT_TRUE(bodyMarked(s));
    EXPECT_EQ(s.viewer.view.topLine, 0);
  }
}

TEST(MainLoop, KeyLockLetsOnlyAnchorsAndEscThrough) {
  Session s(numberedLines(3) + "~#2 anchor\n" + numberedLines(50));
  s.viewer.view.keyLock = 1;
  s.viewer.view.displayOff = 0xFF;
  s.press(keys::PgDn);
  s.run();
  EXPECT_EQ(s.viewer.view.topLine, 0);
  EXPECT_EQ(s.viewer.view.displayOff, 0);  // the dropped key still cleared it

  Session t(numberedLines(3) + "~#2 anchor\n" + numberedLines(50));
  t.viewer.view.keyLock = 1;
  t.press({keys::PgDn, keys::F(2), keys::Down, keys::Esc});
  t.run();
  EXPECT_EQ(t.viewer.view.topLine, 3);
  EXPECT_TRUE(t.console.terminated());
}

TEST(MainLoop, UpKeepsHiddenTextHidden) {
  Session s(numberedLines(100));
  // Two steps down give Up a line to scroll back to, since at the top it draws nothing. The flag
  // is set only before read 2, the Up key, because an earlier Down would clear it again.
  s.press({keys::Down, keys::Down});
  s.console.beforeKey = [&](int read) {
    if (read == 2) s.viewer.view.displayOff = 0xFF;
  };
  s.press(keys::Up);
  s.run();
  // Down cleared the flag before it drew; Up did not, so its line stays blank.
  EXPECT_EQ(s.viewer.view.displayOff, 0xFF);
  EXPECT_EQ(s.row(1), std::string(80, ' '));
}

TEST(MainLoop, EscLeavesTheScreenAndClearsTheStatusRow) {
  Session s(testing_support::makeDocument(numberedLines(40), "Title"));
  s.press({keys::PgDn, keys::Esc});
  s.run();
  EXPECT_TRUE(s.ended);
  EXPECT_TRUE(s.console.terminated());
  EXPECT_EQ(s.console.exitCode(), 0);
  for (int c = 0; c < 80; ++c) EXPECT_EQ(s.console.cell(24, c), (console::Cell{' ', 0x17})) << c;
  EXPECT_EQ(s.rowStart(1, 8), "line 18 ");
  // The five letters are centred in 80 columns: (80 - 5) / 2 gives column 37.
  EXPECT_EQ(s.row(0).substr(37, 5), "Title");
  EXPECT_EQ(s.cursor(), (console::CursorPosition{23, 0}));
}

}  // namespace
