#include "locate/anchors.h"

#include <gtest/gtest.h>

#include "support/test_document.h"

namespace {

using testing_support::linesWith;
using testing_support::makeDocument;
using testing_support::Session;
namespace keys = testing_support::keys;

TEST(Anchors, TheThreeStateScan) {
  struct Case {
    const char* line;
    bool found;
    uint32_t after;  // the position just past the digit
  };
  // A ~ straight after a ~ drops the match, but a ~ after ~# starts a new one. So "~~#1" fails,
  // "~~~#1" succeeds from its third ~, and "~#~~#1" fails because its last ~ only cancels the one
  // before.
  const std::vector<Case> cases = {
      {"ab~#1cd", true, 5}, {"~#~#1", true, 5},  {"~~#1", false, 0}, {"x~#2~#1", true, 7},
      {"~#", false, 0},     {"~#\x31", true, 3}, {"~~~#1", true, 5}, {"~#~~#1", false, 0},
  };
  for (const auto& c : cases) {
    const auto doc = makeDocument(std::string(c.line) + "\n");
    const auto scan = locate::findAnchorInLine(doc, 0, '1');
    EXPECT_EQ(scan.found, c.found) << c.line;
    if (c.found) {
      EXPECT_EQ(scan.position, c.after) << c.line;
    }
  }
}

TEST(Anchors, RepeatedJumpsStepAndWrap) {
  Session s(linesWith(100, {{10, "ten ~#1"}, {40, "~#1forty"}, {70, "seventy~#1"}}));
  std::vector<std::pair<int, int>> seen;
  std::string status;
  s.console.beforeKey = [&](int read) {
    // Each read sees the view left by the key before it, so read 0, ahead of the first jump, is
    // skipped. The offset is that of the ~, 4 in "ten ~#1", not the position past the digit that
    // the scan returns.
    if (read > 0) seen.push_back({s.viewer.view.topLine, s.viewer.view.columnOffset});
    status = s.row(24);
  };
  s.press({keys::F(1), keys::F(1), keys::F(1), keys::F(1), keys::Esc});
  s.run();
  EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{10, 4}, {40, 0}, {70, 7}, {10, 4}}));
  EXPECT_EQ(status.substr(63, 16), "Row=0011,Col=005");
}

TEST(Anchors, AJumpShowsTheLineFromItsAnchor) {
  Session s(linesWith(50, {{10, "ten ~#1after"}}));
  s.press(keys::F(1));
  s.run();
  EXPECT_EQ(s.rowStart(1, 6), "after ");  // the anchor's own bytes are hidden
  EXPECT_EQ(s.rowStart(2, 4), " 11 ");    // every row is shifted by the same 4 bytes
}

TEST(Anchors, TwoInOneLineAndTheOnlyOneFoundAgain) {
  Session s(linesWith(30, {{5, "a~#1b~#1c"}}));
  s.press({keys::F(1), keys::F(1)});
  s.run();
  EXPECT_EQ(s.viewer.view.topLine, 5);
  EXPECT_EQ(s.viewer.view.columnOffset, 5);  // moved on to the second anchor of the line

  // With a single anchor the search wraps through the other lines and comes back to the same
  // place.
  Session t(linesWith(30, {{5, "x~#3"}}));
  t.press({keys::F(3), keys::F(3), keys::F(3)});
  t.run();
  EXPECT_EQ(t.viewer.view.topLine, 5);
  EXPECT_EQ(t.viewer.view.columnOffset, 1);
}

TEST(Anchors, LineZero) {
  {
    Session s(linesWith(30, {{0, "~#1 at the very start"}}));
    s.press(keys::F(1));
    s.run();
    EXPECT_EQ(s.viewer.view.topLine, 0);
    EXPECT_EQ(s.viewer.view.columnOffset, 0);  // never found
  }
  {
    Session s(linesWith(30, {{0, "later ~#1"}}));
    s.press(keys::F(1));
    s.run();
    EXPECT_EQ(s.viewer.view.columnOffset, 6);  // found from the top, after the left edge
  }
  {
    Session s(linesWith(30, {{0, "later ~#1"}}));
    s.press({keys::Down, keys::F(1)});
    s.run();
    EXPECT_EQ(s.viewer.view.topLine, 1);  // the wrap never scans line 0
    EXPECT_EQ(s.viewer.view.columnOffset, 0);
  }
}

TEST(Anchors, NoAnchorRedrawsAndChangesNothing) {
  Session s(linesWith(30, {}));
  // Down comes first so that an unchanged view differs from the opening one.
  s.press({keys::Down, keys::F(5)});
  s.run();
  EXPECT_EQ(s.viewer.view.topLine, 1);
  EXPECT_EQ(s.viewer.view.columnOffset, 0);
}

TEST(Anchors, PastColumn1020AndInTheLastLines) {
  Session s(linesWith(40, {{38, std::string(1500, '.') + "~#4end"}}));
  s.press({keys::F(4), keys::Down});
  s.run();
  EXPECT_EQ(s.viewer.view.topLine, 38);  // no clamp, and Down does not move from there
  EXPECT_EQ(s.viewer.view.columnOffset, 1500);
  // Col has three digits: offset 1500 is column 1501, shown as 501.
  EXPECT_EQ(s.row(24).substr(63, 16), "Row=0039,Col=501");
  EXPECT_EQ(s.rowStart(1, 3), "end");
  EXPECT_EQ(s.row(3), std::string(80, ' '));
}

TEST(Anchors, PannedPastTheTopLineStartsWithTheNextLine) {
  Session s(linesWith(30, {{0, "~#2"}, {1, "a~#2"}}));
  s.viewer.view.columnOffset = 40;
  s.press(keys::F(2));
  s.run();
  EXPECT_EQ(s.viewer.view.topLine, 1);
  EXPECT_EQ(s.viewer.view.columnOffset, 1);
}

}  // namespace
