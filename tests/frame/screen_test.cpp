/*
 * Drives the screen-drawing code against an in-memory console and compares the resulting cells,
 * cursor and printed output. Each case builds a fresh rig, calls the screen, then reads the
 * console back. The screen shares the rig's state and header, so a test changes those fields
 * directly and the next draw uses them. Rows 0 and 24 are the frame; rows 1 to 23 are the body.
 */
#include "frame/screen.h"

#include <gtest/gtest.h>

#include "console/virtual_console.h"

namespace {

using console::VirtualConsole;
using frame::Screen;
using frame::ScreenState;

struct ScreenRig {
  // The screen is declared last because members are built in declaration order, and its
  // constructor takes the other three.
  explicit ScreenRig(uint8_t mode = 3) : console(mode), screen(console, state, header) {}
  VirtualConsole console;
  ScreenState state;
  document::HeaderBuffer header{};
  Screen screen;
};

std::string statusText(const VirtualConsole& c) { return c.rowText(24); }

TEST(Screen, VideoModes) {
  for (uint8_t mode : {2, 3, 7}) {
    ScreenRig f(mode);
    EXPECT_TRUE(f.screen.checkVideoMode());
    EXPECT_EQ(f.state.videoSegment, mode == 7 ? 0xB000 : 0xB800);
    EXPECT_EQ(f.state.crtStatusPort, mode == 7 ? 0x3BA : 0x3DA);
    EXPECT_EQ(f.console.dosOutput(), "");
  }
  // 0x83 is mode 3 with its high bit set, so the whole byte must match. A refusal still exits with
  // code 0.
  for (uint8_t mode : {0, 1, 4, 0x13, 0x83, 0xFF}) {
    ScreenRig f(mode);
    EXPECT_FALSE(f.screen.checkVideoMode());
    EXPECT_EQ(f.console.dosOutput(), "\aWrong video mode, cannot display text\r\n");
    EXPECT_EQ(f.console.bells(), 1);
    EXPECT_TRUE(f.console.terminated());
    EXPECT_EQ(f.console.exitCode(), 0);
  }
}

TEST(Screen, StatusRowAndItsNumbers) {
  ScreenRig f;
  f.screen.updateStatusNumbers(0, 0);
  EXPECT_EQ(statusText(f.console),
            "Esc=Quit,T=Write,F=Find,C=Cont,Keys=\x18,\x19,\x1A,\x1B,PgUp,PgDn,Home,End,Row=0001,Col=001 ");
  for (int c = 0; c < 80; ++c) EXPECT_EQ(f.console.cell(24, c).attribute, 0x70);
  struct Case {
    int16_t topLine;
    uint16_t columnOffset;
    const char* fields;
  };
  // Both numbers are shown plus one, keeping the low digits: 9999 gives 10000, shown as 0000, and
  // 1020 gives 1021, shown as 021. Column 0xFFFF wraps to 0 in 16 bits.
  for (const Case c : {Case{9999, 0, "Row=0000,Col=001"}, Case{276, 1020, "Row=0277,Col=021"},
                       Case{0, 1000, "Row=0001,Col=001"}, Case{-1, 0xFFFF, "Row=0000,Col=000"}}) {
    f.screen.updateStatusNumbers(c.topLine, c.columnOffset);
    EXPECT_EQ(statusText(f.console).substr(63, 16), c.fields) << c.topLine << " " << c.columnOffset;
  }
}

TEST(Screen, HeaderRowIsOneBarAndByte80IsNeverShown) {
  ScreenRig f;
  f.header.fill(0);
  f.header[80] = 'X';
  f.header[10] = 'T';
  f.screen.drawHeaderRow();
  for (int c = 0; c < 80; ++c) {
    EXPECT_EQ(f.console.cell(0, c).attribute, 0x70);
    EXPECT_EQ(f.console.cell(0, c).character, c == 10 ? 'T' : 0);
  }
}

TEST(Screen, BodyClearAndScrollsLeaveTheFrameRows) {
  ScreenRig f;
  f.screen.updateStatusNumbers(0, 0);
  const std::string status = statusText(f.console);
  f.console.setCursor(1, 0);
  f.console.writeCell('a', 0x1F, 80);
  f.console.setCursor(23, 0);
  f.console.writeCell('z', 0x1F, 80);
  // Row 23 moves to row 22, and the 'a' row is lost under the header instead of overwriting it.
  f.screen.scrollBodyUp(0x4E);
  EXPECT_EQ(f.console.cell(22, 5).character, 'z');
  EXPECT_EQ(f.console.cell(23, 5), (console::Cell{' ', 0x4E}));
  f.screen.scrollBodyDown(0x2A);
  EXPECT_EQ(f.console.cell(23, 5).character, 'z');
  EXPECT_EQ(f.console.cell(1, 5), (console::Cell{' ', 0x2A}));
  EXPECT_EQ(statusText(f.console), status);
  f.screen.clearBody(0x1E);
  for (int r = 1; r <= 23; ++r) EXPECT_EQ(f.console.cell(r, 40), (console::Cell{' ', 0x1E})) << r;
  EXPECT_EQ(f.console.cell(0, 0).attribute, 0x70);
  EXPECT_EQ(statusText(f.console), status);
}

// Both modes write the same cells; only the hardware cursor differs.
TEST(Screen, CellWriterModes) {
  for (uint8_t direct : {0, 1}) {
    ScreenRig f;
    f.state.directVideo = direct;
    // Parks the hardware cursor away from both targets, so a direct write that moved it would
    // show.
    f.console.setCursor(5, 5);
    f.screen.putCursor(3, 7);
    f.screen.putCell(0x18, 0x1E);
    EXPECT_EQ(f.console.cell(3, 7), (console::Cell{0x18, 0x1E}));
    // Two bytes per cell: (3 * 80 + 7) * 2 = 494.
    EXPECT_EQ(f.state.cursorOffset, direct ? (3 * 80 + 7) * 2 : 0);
    EXPECT_EQ(f.console.model().cursor, (direct ? console::CursorPosition{5, 5} : console::CursorPosition{3, 7}));
    f.screen.drawStatusRow();
    EXPECT_EQ(f.console.model().cursor, (direct ? console::CursorPosition{23, 0} : console::CursorPosition{24, 79}));
  }
}

}  // namespace
