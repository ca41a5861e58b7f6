// The keys a Linux reader tries first, beside the key table: q, Space, b, g, G, /, Ctrl+C, Ctrl+L.
#include <gtest/gtest.h>

#include "support/test_document.h"

namespace {

using testing_support::numberedLines;
using testing_support::Session;
namespace keys = testing_support::keys;
using keys::typed;

TEST(LinuxKeys, WhatEachDoesInTheMainLoop) {
  struct Case {
    const char* name;
    std::vector<console::KeyEvent> keys;
    int topLine;
    bool quits;
  };
  const std::vector<Case> cases = {
      {"q", {typed('q')}, 0, true},
      {"Q", {typed('Q')}, 0, true},
      {"Ctrl+C", {keys::CtrlC}, 0, true},
      {"Space", {typed(' ')}, 23, false},
      {"Space Space b", {typed(' '), typed(' '), typed('b')}, 23, false},
      {"End g", {keys::End, typed('g')}, 0, false},
      {"G", {typed('G')}, 77, false},
      {"three wheel steps down", {keys::Down, keys::Down, keys::Down}, 3, false},
      // The key table's own letters stay as they were: n goes to a line, c is Cont.
      {"n 40", {typed('n'), typed('4'), typed('0'), keys::Enter}, 39, false},
      {"Alt+C is still Cont", {{0, 0x2E}}, 0, false},
  };
  for (const auto& c : cases) {
    Session s(numberedLines(100));
    for (auto k : c.keys) s.press(k);
    s.run();
    EXPECT_EQ(s.viewer.view.topLine, c.topLine) << c.name;
    EXPECT_EQ(s.console.terminated(), c.quits) << c.name;
  }
}

// With 60 lines the last page starts at 37, so a top line of 30 is the place of the match itself
// and not the end of the document.
TEST(LinuxKeys, SlashOpensTheFindPrompt) {
  Session s(testing_support::linesWith(60, {{30, "needle"}}));
  s.press(typed('/')).type("needle").press(keys::Enter);
  s.run();
  EXPECT_EQ(s.viewer.view.topLine, 30);
}

TEST(LinuxKeys, CtrlLShowsTheScreenAgainAndDrawsNothing) {
  Session s(numberedLines(100));
  // The Down key is part of the proof: it moves the body up one row without drawing it afresh, so
  // a mark that outlived Ctrl+L turns up on row 4 instead of row 5.
  s.press({viewer::CtrlL, keys::Down});
  s.console.beforeKey = [&](int read) {
    if (read == 0) s.console.storeCell(5, 5, '#', 0x07);
  };
  s.run();
  EXPECT_EQ(s.console.repaints(), 1);
  EXPECT_EQ(s.console.cell(4, 5).character, '#');  // not redrawn: the mark scrolled up with the body
  EXPECT_EQ(s.viewer.view.topLine, 1);
}

TEST(LinuxKeys, UnderTheKeyLockOnlyQuittingWorks) {
  for (auto key : {typed(' '), typed('b'), typed('g'), typed('G'), typed('/')}) {
    Session s(numberedLines(3) + "~/P\n" + numberedLines(50));
    s.press(key);  // the lock is on the first page
    s.run();
    EXPECT_EQ(s.viewer.view.topLine, 0) << int(key.character);
    // An opened prompt would leave the top line at 0 as well, so the status row is checked for the
    // prompt's 13 characters.
    EXPECT_NE(s.row(24).substr(0, 13), "Enter string:") << int(key.character);
    EXPECT_FALSE(s.console.terminated()) << int(key.character);
  }
  for (auto key : {typed('q'), keys::CtrlC}) {
    Session s(numberedLines(3) + "~/P\n" + numberedLines(50));
    s.press(key);
    s.run();
    EXPECT_TRUE(s.console.terminated()) << int(key.character);
  }
}

// Text that is typed but not entered must leave no trace: no move, nothing stored in any of the
// three fields, and the status row drawn again. The same key that quits from the main loop must
// not terminate the console here.
TEST(LinuxKeys, CtrlCLeavesAPromptAsEscDoes) {
  for (auto prompt : {typed('f'), typed('/'), typed('n'), typed('t')}) {
    Session s(testing_support::linesWith(60, {{30, "needle"}}));
    s.press(prompt).type("30").press(keys::CtrlC);
    s.run();
    EXPECT_FALSE(s.console.terminated()) << prompt.character;
    EXPECT_EQ(s.viewer.view.topLine, 0) << prompt.character;
    EXPECT_TRUE(s.viewer.fields.searchField.empty()) << prompt.character;
    EXPECT_TRUE(s.viewer.fields.lineNumberField.empty()) << prompt.character;
    EXPECT_TRUE(s.viewer.fields.outputNameField.empty()) << prompt.character;
    EXPECT_EQ(s.row(24).substr(63, 8), "Row=0001") << prompt.character;  // the prompt is gone with the redraw
  }
}

TEST(LinuxKeys, CtrlCEndsAWaitDirectiveAndATimedRun) {
  Session wait("top ~/Wrest\nsecond\n");
  // The key comes at tick 10, while the directive on the first line is still waiting, so "rest"
  // behind it is not drawn yet and the row shows only "top".
  wait.press(keys::CtrlC, 10);
  wait.run();
  EXPECT_TRUE(wait.console.terminated());
  EXPECT_EQ(wait.rowStart(1, 9), "top      ");

  Session paused(numberedLines(100));
  paused.press({keys::CtrlS, keys::Space, keys::CtrlC});  // paused, then Ctrl+C
  paused.run();
  EXPECT_TRUE(paused.console.terminated());
}

TEST(LinuxKeys, SpaceInATimedRunStillPauses) {
  Session s(numberedLines(100));
  // Steps fall 8 ticks apart, so after 504 and 512 the next would come at 520, and Esc at 518 gets
  // in before it. Had the first Space not paused the run, far more than two steps would have
  // passed by then.
  s.press({keys::CtrlS, typed(' ')}).press(typed(' '), 500).press(keys::Esc, 518);
  s.run();
  EXPECT_EQ(s.viewer.view.topLine, 2);  // paused until 500, then steps at 504 and 512
  EXPECT_TRUE(s.console.terminated());
}

}  // namespace
