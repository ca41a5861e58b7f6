// The document read again at the main loop's key read when the console's wake source fires:
// the place kept and clamped, the prompts' fields kept, a text that cannot be shown reported
// on the status row until a good one comes, and a change of another file drawing nothing.
#include <gtest/gtest.h>

#include <deque>

#include "support/test_document.h"

namespace {

using testing_support::makeDocument;
using testing_support::numberedLines;
using testing_support::Session;
namespace keys = testing_support::keys;

// Each wake before key read number `before` gives the next of `versions` (empty: another file
// changed; a text starting with '!': that error).
struct Watched {
  std::deque<std::pair<int, std::string>> versions;
  int reloads = 0;

  viewer::Options options() {
    viewer::Options o;
    o.reload = [this] {
      ++reloads;
      const std::string v = versions.front().second;
      versions.pop_front();
      if (v.empty()) return viewer::Reloaded{};
      if (v[0] == '!') return viewer::Reloaded{std::nullopt, std::nullopt, v.substr(1)};
      return viewer::Reloaded{makeDocument(v), std::nullopt, {}};
    };
    return o;
  }
  void attach(Session& s) {
    s.console.wakeBefore = [this](int read) { return !versions.empty() && versions.front().first == read; };
  }
};

// n lines whose bytes from column 20 on say "new" and the line's number from 0.
std::string panned(int n) {
  std::string text;
  for (int i = 0; i < n; ++i) text += std::string(20, '.') + "new " + std::to_string(i) + "\n";
  return text;
}

TEST(Reload, KeepsThePlaceClampedToTheNewLength) {
  struct Case {
    int lines;        // of the new version
    int16_t topLine;  // after the reload, from line 46 and column 20
    const char* row1;
  };
  for (const Case& c : {Case{100, 46, "new 46"}, Case{30, 7, "new 7 "}, Case{5, 0, "new 0 "}}) {
    Watched w{{{4, panned(c.lines)}}};
    Session s(numberedLines(100), w.options());
    w.attach(s);
    s.press({keys::PgDn, keys::PgDn, keys::Right, keys::Right, keys::Left});
    s.run();
    EXPECT_EQ(w.reloads, 1);
    EXPECT_EQ(s.viewer.view.topLine, c.topLine) << c.lines;
    EXPECT_EQ(s.viewer.view.columnOffset, 20) << c.lines;
    EXPECT_EQ(s.rowStart(1, 6), c.row1) << c.lines;
    EXPECT_EQ(s.viewer.doc.lineCount, c.lines + 1);
  }
}

// A save that truncates first and writes later: the short version in between clamps the place,
// and the full one, with no key between, goes back to it; after a key the clamped place stands.
TEST(Reload, AShortVersionBetweenTwoSavesKeepsThePlace) {
  for (const bool keyBetween : {false, true}) {
    Watched w{{{4, ""}, {4, panned(100)}}};
    w.versions.front().second = "\n";             // empty: one line
    if (keyBetween) w.versions.back().first = 6;  // after the Down key
    Session s(numberedLines(100), w.options());
    w.attach(s);
    s.press({keys::PgDn, keys::PgDn, keys::Right, keys::Right, keys::Left});
    if (keyBetween) s.press(keys::Down);
    s.run();
    EXPECT_EQ(w.reloads, 2);
    EXPECT_EQ(s.viewer.view.topLine, keyBetween ? 0 : 46) << keyBetween;
  }
}

TEST(Reload, RedrawsTheNewTextAndKeepsTheSearchField) {
  Watched w{{{8, "first\nthe new text\nsecond word\n"}}};  // after the prompt's 8 keys
  Session s("first\nsecond word\n", w.options());
  w.attach(s);
  s.press(keys::typed('f')).type("second").press(keys::Enter);  // the Find prompt, then the reload
  s.press(keys::typed('c'));                                    // continues with the same text
  s.run();
  EXPECT_EQ(w.reloads, 1);
  EXPECT_EQ(s.rowStart(1, 11), "second word");  // C found it in the new text, on line 2
  EXPECT_EQ(s.viewer.view.topLine, 2);
}

TEST(Reload, AFailedReloadKeepsThePageAndSaysWhyUntilAGoodOne) {
  const std::string reason = "notes.txt: not a document image, and not text";
  Watched w{{{1, "!" + reason}, {1, ""}, {3, "good again\n"}}};
  Session s(numberedLines(40), w.options());
  w.attach(s);
  s.press({keys::PgDn, keys::Down, keys::Up});
  std::vector<std::string> statusRows, firstRows;
  s.console.beforeKey = [&](int) {
    statusRows.push_back(s.row(24));
    firstRows.push_back(s.rowStart(1, 7));
  };
  s.run();
  EXPECT_EQ(w.reloads, 3);
  ASSERT_EQ(statusRows.size(), 3u);
  // Before the Down key: the reason in the key help, Row and Col still there, the page kept.
  EXPECT_EQ(statusRows[1].substr(0, 63), reason + std::string(63 - reason.size(), ' '));
  EXPECT_EQ(statusRows[1].substr(63, 8), "Row=0018");
  EXPECT_EQ(firstRows[1], "line 18");
  // Another file's change said nothing; a line scroll keeps the reason; the good text removes it.
  EXPECT_EQ(statusRows[2].substr(0, 63), statusRows[1].substr(0, 63));
  EXPECT_EQ(s.row(24).substr(0, 63), statusRows[0].substr(0, 63));
  EXPECT_EQ(s.rowStart(1, 10), "good again");
}

TEST(Reload, TheKeyLockDoesNotHoldItBack) {
  Watched w{{{1, "unlocked\n"}}};
  Session s("~/Plocked\n", w.options());
  w.attach(s);
  s.press({keys::PgDn, keys::PgDn});  // both taken by the lock
  s.run();
  EXPECT_EQ(w.reloads, 1);
  EXPECT_EQ(s.rowStart(1, 8), "unlocked");
}

TEST(Reload, ANoticeOfAnotherFileDrawsNothing) {
  Watched w{{{0, ""}}};
  Session s(numberedLines(40), w.options());
  w.attach(s);
  s.press(keys::Down);
  int marked = 0;
  s.console.beforeKey = [&](int read) {
    if (read == 0) s.console.storeCell(5, 5, '#', 0x07);
    marked += s.console.cell(5, 5).character == '#';
  };
  s.run();
  EXPECT_EQ(w.reloads, 1);
  EXPECT_EQ(marked, 1);
}

// Without a reload hook the key read never asks for wakes: a console's wake is no key.
TEST(Reload, NoHookNoWake) {
  Session s(numberedLines(40));
  int asked = 0;
  s.console.wakeBefore = [&](int) { return ++asked, true; };
  s.press(keys::PgDn);
  s.run();
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(s.viewer.view.topLine, 17);
}

}  // namespace
