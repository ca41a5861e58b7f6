// Directives met while lines are drawn, their requests, and drawings that would meet themselves.
#include <gtest/gtest.h>

#include "support/test_document.h"

namespace {

using testing_support::linesWith;
using testing_support::numberedLines;
using testing_support::Session;
namespace keys = testing_support::keys;

std::string spaces(size_t n) { return std::string(n, ' '); }

TEST(Directives, ASelectorWithoutAMeaningIsConsumed) {
  for (const char* line : {"a~/ub", "a~/zb", "a~/ b", "a~/}b"}) {
    Session s(std::string(line) + "\n");
    s.run();
    EXPECT_EQ(s.rowStart(1, 3), "ab ") << line;
  }
  Session s("ab~/\ncd\n");  // "~/" before the CR takes the CR: the LF ends the line
  s.run();
  EXPECT_EQ(s.rowStart(1, 3), "ab ");
  EXPECT_EQ(s.rowStart(2, 3), "cd ");
}

TEST(Directives, Header) {
  Session s(testing_support::makeDocument("x~/H{NewTitle}y\n" + numberedLines(40), "Old title"));
  std::string atOnce;
  s.console.beforeKey = [&](int read) {
    if (read == 0) atOnce = s.row(0);
  };
  s.press(keys::PgDn);
  s.run();
  EXPECT_EQ(atOnce, "NewTitle" + spaces(72));
  EXPECT_EQ(s.row(0), "NewTitle" + spaces(72));  // kept after paging
  EXPECT_EQ(s.attribute(0, 50), 0x70);

  Session t(testing_support::makeDocument("a~/Hxb\n" + numberedLines(40), "Old title"));
  std::string before;
  t.console.beforeKey = [&](int read) {
    if (read == 0) before = t.row(0);
  };
  t.press(keys::PgDn);
  t.run();
  EXPECT_NE(before.find("Old title"), std::string::npos);  // not drawn again until the next redraw
  EXPECT_EQ(t.row(0), spaces(80));
  Session u("a~/Hxb\n");
  u.run();
  EXPECT_EQ(u.rowStart(1, 3), "ab ");  // the byte after H is hidden
}

TEST(Directives, TextAfterAHeaderStaysOnItsOwnRow) {
  Session s("ab~/H{T}cd\n");
  s.run();
  EXPECT_EQ(s.rowStart(1, 5), "abcd ");
}

TEST(Directives, Footer) {
  Session s("~/F{My footer}\n" + numberedLines(40));
  s.press(keys::Down);
  s.run();
  EXPECT_EQ(s.row(24), "My footer" + spaces(54) + "Row=0002,Col=001 ");
  Session t("~/Fx\n" + numberedLines(40));
  t.run();
  EXPECT_EQ(t.row(24), spaces(63) + "Row=0001,Col=001 ");
}

TEST(Directives, LongHeaderAndFooterKeepTheirAreas) {
  const std::string longText(100, 'h');
  Session s("a~/H{" + longText + "}b~/F{" + std::string(70, 'f') + "}c\n");
  s.run();
  EXPECT_EQ(s.row(0), std::string(80, 'h'));
  EXPECT_EQ(s.viewer.doc.headerBuffer[80], 'h');  // stored, never shown
  EXPECT_EQ(s.row(24), std::string(63, 'f') + "Row=0001,Col=001 ");
  EXPECT_EQ(s.rowStart(1, 4), "abc ");  // the rest of each argument is consumed unseen
}

TEST(Directives, WaitForAKey) {
  Session s("top ~/Wrest\nsecond\n");
  s.press(keys::typed('x'), 10);  // arrives while the viewer waits
  s.run();
  EXPECT_EQ(s.rowStart(1, 9), "top rest ");
  EXPECT_EQ(s.rowStart(2, 6), "second");
  EXPECT_FALSE(s.console.terminated());

  Session t("top ~/Wrest\nsecond\n");
  t.press(keys::Esc, 10);
  t.run();
  EXPECT_TRUE(t.console.terminated());
  EXPECT_EQ(t.rowStart(1, 9), "top      ");  // the rest of the page is not drawn
  EXPECT_EQ(t.row(2), spaces(80));
  EXPECT_EQ(t.console.cell(24, 5), (console::Cell{' ', 0x17}));
}

TEST(Directives, WaitDiscardsKeysTypedAhead) {
  Session s("top ~/Wrest\n");
  s.press({keys::Esc, keys::Esc});  // waiting before the page is drawn: thrown away
  s.press(keys::typed('x'), 10);
  s.run();
  EXPECT_FALSE(s.console.terminated());
  EXPECT_EQ(s.rowStart(1, 8), "top rest");
}

TEST(Directives, WaitKeepsKeysPressedAsTheViewerAsks) {
  // The same two keys, queued before the page is drawn: a keyboard's buffer loses them to the
  // wait, a reader who presses each when asked gives the first to the wait and the second to
  // the main loop.
  for (const auto arrival : {console::VirtualConsole::Arrival::TypedAhead, console::VirtualConsole::Arrival::AsAsked}) {
    const bool asAsked = arrival == console::VirtualConsole::Arrival::AsAsked;
    Session s("top ~/Wrest\nsecond\n");
    s.console.setArrival(arrival);
    s.press({keys::typed('x'), keys::Esc});
    s.run();
    EXPECT_EQ(s.ended, asAsked);
    EXPECT_EQ(s.rowStart(1, 8), asAsked ? "top rest" : "top     ");
    EXPECT_EQ(s.console.keysLeft(), 0u);
  }
}

TEST(Directives, Quit) {
  Session s(numberedLines(3) + "ab~/Qcd\n" + numberedLines(30));
  s.run();
  EXPECT_TRUE(s.ended);
  EXPECT_EQ(s.rowStart(4, 5), "abcd ");  // the rest of the line is drawn
  EXPECT_EQ(s.row(5), spaces(80));       // the lines after it are not

  Session t("~/S~/Q\n" + numberedLines(30));
  t.run();
  EXPECT_TRUE(t.ended);
  EXPECT_EQ(t.viewer.view.topLine, 0);  // quit wins over the scroll request
}

TEST(Directives, AnAnchorRequestDropsAScrollRequest) {
  Session s("~/S~/5\n" + linesWith(60, {{40, "~#5 anchor"}}));
  s.press(keys::Esc, 100);
  s.run();
  EXPECT_EQ(s.viewer.view.topLine, 41);
  EXPECT_EQ(s.viewer.view.autoScrollRequest, 0);
  EXPECT_EQ(s.console.now(), 100u);  // no run polled meanwhile: the key read waited for Esc
}

TEST(Directives, GoToTopAfterThePageOrAtOnce) {
  // A header directive later on the same page acts only if the page is finished.
  const auto doc = [](const char* top) {
    return testing_support::makeDocument(linesWith(60, {{25, top}, {30, "~/H{finished}"}}), "title");
  };
  Session z(doc("~/Z"));
  z.press(keys::PgDn);
  z.run();
  EXPECT_EQ(z.viewer.view.topLine, 0);
  EXPECT_EQ(z.row(0).substr(0, 8), "finished");

  Session t(doc("~/T"));
  t.press(keys::PgDn);
  t.run();
  EXPECT_EQ(t.viewer.view.topLine, 0);
  EXPECT_NE(t.row(0).find("title"), std::string::npos);
}

TEST(Directives, LineMoves) {
  Session down(linesWith(60, {{30, "~/D"}}));
  down.press(keys::PgDn);  // page 23-45 holds the directive: one line down, then a redraw
  down.run();
  EXPECT_EQ(down.viewer.view.topLine, 31);  // each redraw meets it again until it leaves the page
  EXPECT_EQ(down.rowStart(1, 8), "line 31 ");

  Session up(linesWith(60, {{30, "~/U"}}));
  up.press(keys::PgDn);
  up.run();
  EXPECT_EQ(up.viewer.view.topLine, 7);  // one line up on each drawing until line 30 leaves the page
  EXPECT_FALSE(up.console.spun());
}

TEST(Directives, KeyLock) {
  Session s("~/P\n" + linesWith(120, {{40, "~#1 anchor"}, {45, "~/R"}}));
  s.press({keys::PgDn, keys::F(1), keys::PgDn});
  s.run();
  EXPECT_EQ(s.viewer.view.topLine, 41 + 23);  // PgDn dropped, F1 taken, then unlocked by the page
  EXPECT_EQ(s.viewer.view.keyLock, 0);
}

TEST(Directives, KeyLockLeavesATimedRunItsKeys) {
  Session s("~/P~/S\n" + numberedLines(80));
  s.press(keys::Ins, 0);
  s.press(keys::PgDn, 20);
  s.press(keys::Esc, 30);
  s.run();
  EXPECT_EQ(s.viewer.tickMask, 0xFFFC);  // Ins acted in the run
  EXPECT_EQ(s.viewer.view.topLine, 5);   // steps at 4..20, then PgDn ended the run
  EXPECT_TRUE(s.console.terminated());   // and was dropped by the lock; Esc was not
}

TEST(Directives, HideAndShow) {
  Session s("a~/Obc~1Ed~/Ne\n");
  s.run();
  EXPECT_EQ(s.rowStart(1, 6), "a   e ");
  EXPECT_EQ(s.attribute(1, 4), 0x1E);  // the colour code between them acted
  EXPECT_EQ(s.attribute(1, 2), 0x1F);
}

TEST(Directives, SearchFindsItsTextInAnyCaseFurtherDown) {
  Session s(linesWith(60, {{5, "~/{NeEdLe}"}, {30, "the needle is here"}}));
  s.run();
  EXPECT_EQ(s.viewer.view.topLine, 30);
  EXPECT_EQ(s.viewer.view.columnOffset, 0);
  EXPECT_EQ(s.viewer.fields.searchField.text(), "NEEDLE");
}

TEST(Directives, SearchFieldPositionsAfterTheText) {
  Session s(linesWith(60, {{5, "~/{ab}"}}));
  s.viewer.fields.searchField.set("123456");
  s.run();
  const auto& p = s.viewer.fields.searchField.positions;
  EXPECT_EQ(std::string(p.begin(), p.begin() + 6), std::string("AB\0\0"
                                                               "56",
                                                               6));
}

TEST(Directives, SkippedColumnsHoldNoDirectives) {
  Session s("~/Q" + std::string(40, 'x') + "\n");
  s.viewer.view.columnOffset = 20;
  s.press(keys::Esc);
  s.run();
  EXPECT_EQ(s.viewer.view.quitRequested, 0);
  EXPECT_EQ(s.console.keyReads(), 1);
}

TEST(Directives, AnArgumentWithoutABraceEndsAtTheLine) {
  Session s("~/H{Title\nnext\n");
  s.run();
  EXPECT_EQ(s.row(0).substr(0, 6), "Title ");
  EXPECT_EQ(s.rowStart(2, 5), "next ");
}

// Drawings that would start themselves again for ever: each ends in a key read.
TEST(Directives, DrawingsThatMeetThemselvesEndInAKeyRead) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<console::KeyEvent> before;  // keys that bring the view there
    int commandRuns = 0;
  };
  const std::vector<Case> cases = {
      {"U at the top", "~/U\n" + numberedLines(50), {}},
      {"D that cannot move", "~/D\n" + numberedLines(5), {}},
      {"D at the end", numberedLines(50) + "~/D\n", {keys::End}},
      {"T on the top page", numberedLines(5) + "~/T\n" + numberedLines(50), {}},
      {"Z on the top page", numberedLines(5) + "~/Z\n" + numberedLines(50), {}},
      {"X on the top page", numberedLines(5) + "~/X{true}\n" + numberedLines(50), {keys::typed('k')}, 1},
      {"a digit without an anchor", "~/7\n" + numberedLines(50), {}},
      {"a jump that leads back", numberedLines(3) + "x~#3 ~/3\n" + numberedLines(50), {}},
      {"two anchors that lead to each other", linesWith(80, {{10, "~#4~/4"}, {50, "~#4~/4"}}), {}},
      {"a search for its own text", numberedLines(3) + "~/{zzz}\n" + numberedLines(50), {}},
      {"U and D that chase each other", linesWith(80, {{30, "~/D"}, {53, "~/U"}}), {keys::PgDn}},
  };
  for (const auto& c : cases) {
    Session s(c.text);
    for (auto k : c.before) s.press(k);
    s.press(keys::Esc);
    s.run();
    EXPECT_TRUE(s.ended) << c.name;
    EXPECT_FALSE(s.console.spun()) << c.name;
    EXPECT_EQ(s.console.childRuns(), c.commandRuns) << c.name;
    EXPECT_EQ(s.viewer.view.pendingAnchor, 0) << c.name;
  }
}

TEST(Directives, AChainOfRedrawsThatNeverComesBackEndsInAKeyRead) {
  // Each page's search leads to the next line, a view not yet drawn: past 512 full redraws
  // since the last key the next one the document starts is held, as the DOS build holds it.
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "~/{z}\n";
  for (const int keysBefore : {0, 1}) {
    Session s(text);
    if (keysBefore) s.press(keys::End);  // the count starts again at the key: 23 views to the end, 489 from line 1
    std::string status;
    s.console.beforeKey = [&](int read) {
      if (read == keysBefore) status = s.row(24).substr(63, 8);
    };
    s.press(keys::Esc);
    s.run();
    EXPECT_TRUE(s.ended);
    EXPECT_EQ(status, keysBefore ? "Row=0491" : "Row=0513");
    EXPECT_LT(s.console.now(), 1u);
  }
}

TEST(Directives, ALongChainOfLineMovesStaysFlat) {
  std::string text;
  for (int i = 0; i < 8000; ++i) text += "~/U\n";
  Session s(text);
  s.press({keys::End, keys::Esc});
  s.run();
  EXPECT_TRUE(s.ended);
  EXPECT_EQ(s.viewer.view.topLine, 0);
}

TEST(Directives, ARunReversesWhenALineAsksForIt) {
  Session s(linesWith(80, {{40, "~/B"}}));
  s.press(keys::CtrlS);
  s.press(keys::Esc, 1000);
  s.run();
  EXPECT_EQ(s.viewer.view.topLine, 0);  // down to 18, where line 40 came in, then up to the top
  EXPECT_EQ(s.viewer.view.autoScrollRequest, 0);
  EXPECT_TRUE(s.console.terminated());
}

TEST(Directives, AnAbandoningDirectiveEndsARunStartedByAKey) {
  Session s(linesWith(80, {{40, "~/T"}}));
  s.press(keys::CtrlS);
  s.press(keys::typed('k'), 1000);
  s.run();
  EXPECT_EQ(s.viewer.view.topLine, 0);
  EXPECT_EQ(s.console.now(), 1000u);  // after going home nothing stepped: the key read waited
}

TEST(Directives, ARunStartedByARequestStartsAgain) {
  Session s(linesWith(80, {{0, "~/S"}, {40, "~/T"}}));
  s.press(keys::Esc, 500);
  s.run();
  // Down to 18, home, and again: a slide show until the key.
  EXPECT_GT(s.viewer.view.topLine, 0);
  EXPECT_LT(s.viewer.view.topLine, 18);
  EXPECT_FALSE(s.console.spun());
  EXPECT_TRUE(s.console.terminated());
}

}  // namespace
