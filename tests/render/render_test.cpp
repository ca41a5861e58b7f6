// Page and line drawing with the inline codes, through the real viewer on the virtual console.
#include <gtest/gtest.h>

#include <cstring>

#include "support/test_document.h"

namespace {

using testing_support::Session;
namespace keys = testing_support::keys;

// The characters and attributes a row shows, up to the first cell left as the clear made it.
std::string shown(const Session& s, int row, size_t n) { return s.rowStart(row, n); }

TEST(InlineCodes, WhatEachShows) {
  struct Case {
    const char* line;
    const char* shows;    // the first cells of row 1
    const char* colours;  // one hex digit per cell: the low nibble of its attribute (background stays 1)
  };
  const std::vector<Case> cases = {
      {"a~~b", "a~b ", "FFFF"},      {"a~~~1Eb", "a~b ", "FFEE"},  // the third '~' starts a colour code
      {"~1Exy", "xy ", "EEE"},                                  // ~1E sets 0x1E and takes no cell; the clear keeps 0x1F
      {"~1exy", "xy ", "EEE"},       {"~1zq", "1zq ", "FFFF"},  // one hex digit: the '~' is dropped and the digit shown
      {"~zq", "~zq ", "FFFF"},       {"~{q", "{q ", "FFF"},
      {"~#5text", "text ", "FFFFF"}, {"ab~", "ab~ ", "FFFF"},  // a '~' right before CR LF is shown
      {"~1E~1Bx~10y", "xy", "B0"},
  };
  for (const auto& c : cases) {
    Session s(std::string(c.line) + "\n");
    s.run();
    const std::string expected = c.shows;
    EXPECT_EQ(shown(s, 1, expected.size()), expected) << c.line;
    for (size_t i = 0; i < std::strlen(c.colours); ++i) {
      const int want = std::stoi(std::string(1, c.colours[i]), nullptr, 16);
      // cells that no character reached keep the clear's attribute, 0x1F
      if (i >= std::strlen(c.shows) || c.shows[i] == ' ') continue;
      EXPECT_EQ(s.attribute(1, static_cast<int>(i)) & 0x0F, want) << c.line << " cell " << i;
    }
  }
}

TEST(InlineCodes, AnchorAtTheLineEndSkipsTheCrAndTheLfEndsTheLine) {
  Session s("ab~#\ncd\n");
  s.run();
  EXPECT_EQ(shown(s, 1, 3), "ab ");
  EXPECT_EQ(shown(s, 2, 3), "cd ");
}

TEST(InlineCodes, EightyCellsAndNoMore) {
  const std::string line = std::string(100, 'x') + "~4E";
  Session s(line + "\nnext\n");
  s.run();
  EXPECT_EQ(s.row(1), std::string(80, 'x'));
  EXPECT_EQ(s.attribute(2, 0), 0x1F);  // the colour code after the 80th character was never read
}

TEST(InlineCodes, MarkupTakesNoCell) {
  Session s("~1Ea~1Fb~~c~#1d\n");
  s.run();
  EXPECT_EQ(shown(s, 1, 5), "ab~cd");
}

TEST(PageDrawing, ColumnOffsetSkipsRawBytes) {
  // 20 bytes skipped raw: the short line stays blank and the code in the skipped part is not applied.
  Session s("short line\n~4E" + std::string(17, '.') + "visible\n" + std::string(25, 'a') + "\n");
  s.viewer.view.columnOffset = 20;  // as after Right, but with no earlier drawing at column 0
  s.run();
  EXPECT_EQ(s.row(1), std::string(80, ' '));
  EXPECT_EQ(shown(s, 2, 7), "visible");
  EXPECT_EQ(s.attribute(2, 0), 0x1F);
  EXPECT_EQ(shown(s, 3, 6), "aaaaa ");
}

TEST(PageDrawing, HiddenTextKeepsColumnsWhileCodesAct) {
  Session s("ab~4Ecd\nef\n");
  s.viewer.view.displayOff = 0xFF;
  s.run();
  EXPECT_EQ(s.row(1), std::string(80, ' '));
  EXPECT_EQ(s.attribute(1, 3), 0x1F);
  EXPECT_EQ(s.viewer.view.textAttribute, 0x4E);  // the colour code still acted
}

TEST(PageDrawing, ColourCarriesIntoLaterLinesAndTheNextClear) {
  Session s("~4Estart\n" + testing_support::numberedLines(30) + "~2Aend\n" + testing_support::numberedLines(30));
  s.press({keys::PgDn, keys::Home});
  s.run();
  // After Home the starting colour applies again, though the last drawing left another.
  EXPECT_EQ(s.viewer.view.textAttribute, 0x4E);
  EXPECT_EQ(s.attribute(1, 0), 0x4E);
  EXPECT_EQ(s.attribute(12, 70), 0x4E);  // the clear itself used the starting colour
}

TEST(PageDrawing, ColourOfLaterPagesFollowsDrawingOrder) {
  Session s(testing_support::numberedLines(22) + "~2Aline 23\n" + testing_support::numberedLines(30));
  s.press(keys::PgDn);
  s.run();
  // The second page starts with line 24, drawn after line 23's code: everything is 0x2A now.
  EXPECT_EQ(s.attribute(1, 0), 0x2A);
  EXPECT_EQ(s.attribute(1, 79), 0x2A);  // the body clear too
}

TEST(PageDrawing, ShortDocumentLeavesRowsBlank) {
  Session s("one\ntwo\n");
  s.run();
  EXPECT_EQ(shown(s, 2, 3), "two");
  for (int r = 3; r <= 23; ++r) EXPECT_EQ(s.row(r), std::string(80, ' ')) << r;
}

TEST(PageDrawing, HeaderAndStatusFrameTheFirstPage) {
  Session s(testing_support::makeDocument("text\n", "The title"));
  s.run();
  EXPECT_EQ(s.row(0).substr(35, 9), "The title");
  EXPECT_EQ(s.console.cell(0, 0).character, 0);
  EXPECT_EQ(s.row(24).substr(0, 36), "Esc=Quit,T=Write,F=Find,C=Cont,Keys=");
  EXPECT_EQ(s.row(24).substr(63, 16), "Row=0001,Col=001");
  EXPECT_EQ(s.cursor(), (console::CursorPosition{24, 79}));
}

}  // namespace
