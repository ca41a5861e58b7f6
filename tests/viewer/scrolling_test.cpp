// One-line scrolls and timed scrolling, with arrival ticks on the virtual clock.
#include <gtest/gtest.h>

#include "support/test_document.h"

namespace {

using testing_support::numberedLines;
using testing_support::Session;
namespace keys = testing_support::keys;

TEST(LineScroll, DownScrollsTheBodyAndDrawsOneLine) {
  Session s(numberedLines(100));
  s.press(keys::Down);
  s.console.beforeKey = [&](int read) {
    if (read == 0) s.console.storeCell(6, 40, '#', 0x07);
  };
  s.run();
  EXPECT_EQ(s.console.cell(5, 40).character, '#');  // moved with its row: no page redraw
  EXPECT_EQ(s.rowStart(1, 7), "line 2 ");
  EXPECT_EQ(s.rowStart(23, 8), "line 24 ");
  EXPECT_EQ(s.row(24).substr(63, 8), "Row=0002");
}

TEST(LineScroll, UpDrawsTheNewTopLine) {
  Session s(numberedLines(100));
  s.press({keys::PgDn, keys::Up});
  s.run();
  EXPECT_EQ(s.viewer.view.topLine, 22);
  EXPECT_EQ(s.rowStart(1, 8), "line 23 ");
  EXPECT_EQ(s.rowStart(23, 8), "line 45 ");
  EXPECT_EQ(s.row(24).substr(63, 8), "Row=0023");
}

TEST(LineScroll, DownThatCannotMoveStillRefreshesTheStatus) {
  for (const auto& [lines, setup] :
       std::vector<std::pair<int, std::vector<console::KeyEvent>>>{{23, {}}, {10, {}}, {100, {keys::End}}}) {
    Session s(numberedLines(lines));
    for (auto k : setup) s.press(k);
    s.press(keys::Down);
    s.console.beforeKey = [&, n = setup.size()](int read) {
      if (read == static_cast<int>(n)) s.console.storeCell(24, 1, '#', 0x07);
    };
    s.run();
    EXPECT_EQ(s.viewer.view.topLine, lines == 100 ? 77 : 0);
    EXPECT_NE(s.console.cell(24, 1).character, '#') << lines;
  }
}

TEST(LineScroll, DownFromALateJumpDoesNotMove) {
  Session s(numberedLines(100));
  s.press(keys::typed('n')).type("90").press({keys::Enter, keys::Down});
  s.run();
  EXPECT_EQ(s.viewer.view.topLine, 89);
}

TEST(LineScroll, ScrolledInLinesStartAtTheirFirstByte) {
  Session s(numberedLines(100));
  s.press({keys::Right, keys::Down});
  s.run();
  EXPECT_EQ(s.rowStart(23, 8), "line 24 ");    // from its first byte
  EXPECT_EQ(s.row(22), std::string(80, ' '));  // "line 23" is shorter than the 20 skipped bytes
  EXPECT_EQ(s.row(24).substr(63, 16), "Row=0002,Col=021");
}

// A run and the keys that steer it; the keys arrive at the given ticks.
struct Run {
  int lines;
  std::vector<std::pair<console::KeyEvent, uint32_t>> keys;
};

Session& play(Session& s, const Run& r) {
  for (auto [k, tick] : r.keys) s.press(k, tick);
  s.run();
  return s;
}

TEST(TimedScroll, EveryStartingKeyStartsARun) {
  for (auto key : {keys::CtrlS, keys::AltS}) {
    Session s(numberedLines(100));
    play(s, {100, {{key, 0}, {keys::Esc, 40}}});
    EXPECT_EQ(s.viewer.view.topLine, 5) << int(key.character);  // steps at ticks 8, 16, 24, 32, 40
    EXPECT_TRUE(s.console.terminated());
  }
  for (auto key : {keys::typed('u'), keys::typed('U'), keys::CtrlU, keys::AltU}) {
    Session s(numberedLines(100));
    play(s, {100, {{keys::End, 0}, {key, 0}, {keys::Esc, 16}}});
    EXPECT_EQ(s.viewer.view.topLine, 75) << int(key.character);
  }
}

TEST(TimedScroll, PaceKeys) {
  struct Case {
    std::vector<console::KeyEvent> pace;
    uint16_t tickMask;
  };
  const std::vector<Case> cases = {
      {{keys::Ins}, 0xFFFC},
      {{keys::Ins, keys::Ins, keys::Ins}, 0xFFFF},
      {{keys::Ins, keys::Ins, keys::Ins, keys::Ins, keys::Ins}, 0xFFFF},
      {std::vector<console::KeyEvent>(5, keys::Del), 0xFF00},
      {std::vector<console::KeyEvent>(7, keys::Del), 0xFF00},
      {{keys::Del, keys::Ins, keys::Ins}, 0xFFFC},
  };
  for (const auto& c : cases) {
    Session s(numberedLines(100));
    s.press(keys::CtrlS);
    for (auto k : c.pace) s.press(k);
    s.press(keys::Esc, 1000);
    s.run();
    EXPECT_EQ(s.viewer.tickMask, c.tickMask);
  }
}

TEST(TimedScroll, StepsComeAtMultiplesOfThePeriod) {
  Session s(numberedLines(2000));
  s.console.setTicks(5);
  s.console.setTickBudget(1 << 20);
  // 3 Del: 64 ticks a line. Steps at 64, 128, 192, 256; the key at 200 is seen after the step at 256.
  play(s, {2000, {{keys::CtrlS, 0}, {keys::Del, 0}, {keys::Del, 0}, {keys::Del, 0}, {keys::PgDn, 200}}});
  EXPECT_EQ(s.viewer.view.topLine, 4 + 23);
  EXPECT_EQ(s.console.now(), 256u);
}

TEST(TimedScroll, AKeyDuringAWaitActsAfterOneMoreStep) {
  Session s(numberedLines(100));
  s.console.setTickBudget(1 << 20);
  std::vector<std::pair<console::KeyEvent, uint32_t>> k{{keys::CtrlS, 0}};
  for (int i = 0; i < 5; ++i) k.push_back({keys::Del, 0});
  k.push_back({keys::PgDn, 10});  // pressed during the first 256-tick wait
  play(s, {100, k});
  EXPECT_EQ(s.console.now(), 256u);
  EXPECT_EQ(s.viewer.view.topLine, 1 + 23);  // one step, then PgDn as the next command
  EXPECT_EQ(s.viewer.view.autoScrollRequest, 0);
}

TEST(TimedScroll, EscOrCtrlCDuringAWaitQuitsAtOnce) {
  for (auto key : {keys::Esc, keys::CtrlC}) {
    Session s(numberedLines(100));
    s.console.setTickBudget(1 << 20);
    std::vector<std::pair<console::KeyEvent, uint32_t>> k{{keys::CtrlS, 0}};
    for (int i = 0; i < 5; ++i) k.push_back({keys::Del, 0});
    k.push_back({key, 300});  // during the second 256-tick wait
    play(s, {100, k});
    EXPECT_TRUE(s.console.terminated()) << int(key.character);
    EXPECT_EQ(s.console.now(), 300u) << int(key.character);     // at once, within a tick
    EXPECT_EQ(s.viewer.view.topLine, 1) << int(key.character);  // without the step that was due at 512
  }
}

TEST(TimedScroll, SpacepausesAndResumes) {
  {
    Session s(numberedLines(100));
    play(s, {100, {{keys::CtrlS, 0}, {keys::Space, 0}, {keys::Esc, 500}}});
    EXPECT_TRUE(s.console.terminated());  // Space, then Esc: the run ends and the viewer quits
    EXPECT_EQ(s.viewer.view.topLine, 0);  // nothing moved while paused
  }
  {
    Session s(numberedLines(100));
    play(s, {100, {{keys::CtrlS, 0}, {keys::Del, 0}, {keys::Space, 0}, {keys::Space, 500}, {keys::Esc, 540}}});
    // Resumed at 500 with the same 16-tick pace: steps at 512 and 528; Esc at 540 quits at once.
    EXPECT_EQ(s.viewer.tickMask, 0xFFF0);
    EXPECT_EQ(s.viewer.view.topLine, 2);
    EXPECT_TRUE(s.console.terminated());
  }
}

TEST(TimedScroll, ASecondRunStartsAtEightTicks) {
  Session s(numberedLines(100));
  play(s, {100, {{keys::CtrlS, 0}, {keys::Del, 0}, {keys::Del, 0}, {keys::CtrlS, 0}, {keys::Esc, 100}}});
  EXPECT_EQ(s.viewer.tickMask, 0xFFF8);
}

TEST(TimedScroll, AKeyEndsTheRunAndThenActs) {
  Session s(numberedLines(100));
  play(s, {100, {{keys::CtrlS, 0}, {keys::PgDn, 20}}});
  EXPECT_EQ(s.viewer.view.topLine, 3 + 23);  // steps at 8, 16, 24
  EXPECT_EQ(s.row(24).substr(63, 8), "Row=0027");
}

TEST(TimedScroll, AnUpRunStartedByAKeyEndsAtTheTopWithOldNumbers) {
  Session s(numberedLines(100));
  play(s, {100, {{keys::Down, 0}, {keys::Down, 0}, {keys::CtrlU, 0}}});
  EXPECT_EQ(s.viewer.view.topLine, 0);
  EXPECT_EQ(s.row(24).substr(63, 8), "Row=0003");
  EXPECT_EQ(s.rowStart(1, 7), "line 1 ");
}

TEST(TimedScroll, ADownRunAtTheBottomWaitsForAKey) {
  Session s(numberedLines(10));
  play(s, {10, {{keys::CtrlS, 0}, {keys::Esc, 5000}}});
  EXPECT_TRUE(s.console.terminated());
  EXPECT_EQ(s.console.now(), 5000u);
}

}  // namespace
