#include "locate/search.h"

#include <gtest/gtest.h>

#include "support/test_document.h"

namespace {

using testing_support::linesWith;
using testing_support::Session;
namespace keys = testing_support::keys;

// Find for `what` from the view the keys before it leave; the top line afterwards.
int findFrom(const std::string& text, std::vector<console::KeyEvent> before, std::string_view what) {
  Session s(text);
  for (auto k : before) s.press(k);
  s.press(keys::typed('f')).type(what).press(keys::Enter);
  s.run();
  return s.viewer.view.topLine;
}

TEST(Search, FindsLettersInEitherCase) {
  const std::string text = linesWith(60, {{20, "the Abc here"}, {40, "\x82\xE9t\x82"}});
  for (const char* what : {"abc", "ABC", "aBc"}) EXPECT_EQ(findFrom(text, {}, what), 20) << what;
  EXPECT_EQ(findFrom(linesWith(60, {{20, "\x82t\x82"}}), {}, "\x82t"), 20);
  // 0x82 is matched only by itself: a typed 0x90 could not be typed at all, so search directly.
  auto doc = testing_support::makeDocument(linesWith(60, {{20, "\x82t"}, {30, "\x90t"}}));
  vocab::ViewState view;
  input::InputField field{63};
  uint16_t length = 0;
  field.set("\x90T");
  locate::searchFrom({doc, view, field, length});
  EXPECT_EQ(view.topLine, 30);
}

TEST(Search, TheNextPromptShowsTheStringUpperCased) {
  Session s(linesWith(60, {{20, "abc"}}));
  s.press(keys::typed('f')).type("abc").press({keys::Enter, keys::typed('f')});
  s.run();
  EXPECT_EQ(s.row(24).substr(0, 18), "Enter string:  ABC");
  EXPECT_EQ(s.attribute(24, 15), 0x70);
  EXPECT_EQ(s.attribute(24, 18), 0x71);
  EXPECT_EQ(s.cursor(), (console::CursorPosition{24, 15}));
}

TEST(Search, WhereTheSweepStarts) {
  // From the top, Find starts at byte 1 of line 0.
  EXPECT_EQ(findFrom(linesWith(60, {{0, "abc"}, {30, "abc"}}), {}, "abc"), 30);
  EXPECT_EQ(findFrom(linesWith(60, {{0, "xabc"}, {30, "abc"}}), {}, "abc"), 0);
  // Only line 0 holds it and the view is not at the top: nothing is found.
  EXPECT_EQ(findFrom(linesWith(60, {{0, "xabc"}}), {keys::Down}, "abc"), 1);
  // The top line after a match is found again when the string lies at byte 1 or later.
  EXPECT_EQ(findFrom(linesWith(60, {{30, "xabc"}, {40, "abc"}}),
                     {keys::typed('n'), keys::typed('3'), keys::typed('1'), keys::Enter}, "abc"),
            30);
  // A match before the start byte of the start line is found only after every other line.
  EXPECT_EQ(findFrom(linesWith(60, {{30, "abc"}, {45, "abc"}}),
                     {keys::typed('n'), keys::typed('3'), keys::typed('1'), keys::Enter}, "abc"),
            45);
  // With columnOffset 20 a top line of 21 bytes contributes nothing.
  EXPECT_EQ(findFrom(linesWith(60, {{0, std::string(18, '.') + "abc"}, {50, "abc"}}), {keys::Right}, "abc"), 50);
  EXPECT_EQ(findFrom(linesWith(60, {{0, std::string(21, '.') + "abc"}, {50, "abc"}}), {keys::Right}, "abc"), 0);
}

TEST(Search, ContinueNeverScansLineZero) {
  Session s(linesWith(60, {{0, "abc abc"}, {20, "abc"}}));
  s.press(keys::typed('f')).type("abc").press({keys::Enter, keys::typed('c'), keys::typed('c')});
  std::vector<int> tops;
  s.console.beforeKey = [&](int read) {
    if (read >= 5) tops.push_back(s.viewer.view.topLine);
  };
  s.run();
  EXPECT_EQ(tops, (std::vector<int>{0, 20}));  // Find: "abc" at byte 4 of line 0; C: 20; C: 20 again
  EXPECT_EQ(s.viewer.view.topLine, 20);
}

TEST(Search, StringLengths) {
  const std::string long62(62, 'q'), long63(63, 'q');
  const std::string text = linesWith(60, {{30, long63}});
  EXPECT_EQ(findFrom(text, {}, long62), 30);
  EXPECT_EQ(findFrom(text, {}, long63), 0);  // every position filled: never searched
  EXPECT_EQ(findFrom(linesWith(60, {{12, "xyz"}}), {}, "z"), 12);
}

TEST(Search, APartialMatchAtTheLineEndEndsThatLine) {
  EXPECT_EQ(findFrom(linesWith(60, {{10, "xxab"}, {11, "cd"}, {30, "abcd"}}), {}, "abcd"), 30);
}

TEST(Search, AMatchInTheLastLineStandsAlone) {
  Session s(linesWith(60, {{59, "the end"}}));
  s.press(keys::typed('f')).type("end").press(keys::Enter);
  s.run();
  EXPECT_EQ(s.viewer.view.topLine, 59);
  EXPECT_EQ(s.rowStart(1, 7), "the end");
  EXPECT_EQ(s.row(2), std::string(80, ' '));
}

TEST(Search, FailuresChangeNothing) {
  for (auto ending : {keys::Esc, keys::Enter}) {
    Session s(linesWith(60, {{30, "abc"}}));
    s.press({keys::Down, keys::Right, keys::typed('f')});
    if (ending == keys::Esc) s.type("abc");
    s.press(ending);
    s.run();
    EXPECT_EQ(s.viewer.view.topLine, 1);
    EXPECT_EQ(s.viewer.view.columnOffset, 20);
    EXPECT_EQ(s.row(24).substr(63, 8), "Row=0002");  // the prompt is gone with the redraw
  }
  EXPECT_EQ(findFrom(linesWith(60, {}), {keys::Down}, "nowhere"), 1);
}

TEST(Search, TheEmptyPageAfterTheLastLine) {
  Session s(linesWith(30, {{0, "xabc"}, {29, "abc"}}));
  s.press(keys::typed('n')).type("31").press({keys::Enter, keys::typed('f')}).type("abc").press(keys::Enter);
  s.run();
  EXPECT_EQ(s.viewer.view.topLine, 29);  // the wrap scans lines 1 to 29
}

}  // namespace
