#include "locate/search.h"

#include <gtest/gtest.h>

#include <random>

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

// The line scan as the PC made it: a candidate at each byte equal to the first, abandoned at the
// first difference, and a CR met in a comparison ending the line.
bool referenceMatch(const std::string& line, size_t start, const uint8_t* field, int length) {
  auto upper = [](uint8_t b) { return b >= 'a' && b <= 'z' ? static_cast<uint8_t>(b - 0x20) : b; };
  if (line.size() <= start) return false;
  const std::string bytes = line + "\r";
  for (size_t p = start;; ++p) {
    const uint8_t b = static_cast<uint8_t>(bytes[p]);
    if (b == '\r') return false;
    if (upper(b) != field[0]) continue;
    if (length <= 1) return true;
    for (int k = 1;; ++k) {
      const uint8_t c = static_cast<uint8_t>(bytes[p + k]);
      if (c == '\r') return false;
      if (upper(c) != field[k]) break;
      if (k + 1 == length) return true;
    }
  }
}

TEST(Search, TheLineScanAgreesWithTheRestartingScan) {
  // Small alphabets make many partial matches; the field's bytes are used as they stand, lower
  // case included (as Cont finds them after a string that filled the field), and a stored
  // length of 0 matches on the first byte.
  std::mt19937 random(7);
  const std::string alphabet("aAbB~\x82\x01 \0", 9);
  std::string text;
  std::vector<std::string> lines;
  for (int i = 0; i < 300; ++i) {
    std::string line;
    for (int n = static_cast<int>(random() % 40); n > 0; --n) line += alphabet[random() % alphabet.size()];
    lines.push_back(line);
    text += line + "\n";
  }
  const auto doc = testing_support::makeDocument(text);
  vocab::ViewState view;
  input::InputField field{63};
  for (int trial = 0; trial < 3000; ++trial) {
    uint16_t length = static_cast<uint16_t>(random() % 8);
    for (int k = 0; k < 8; ++k) field.positions[k] = static_cast<uint8_t>(alphabet[random() % 6]);
    const int line = static_cast<int>(random() % lines.size());
    const uint32_t start = random() % 8;
    const locate::SearchContext search{doc, view, field, length};
    ASSERT_EQ(locate::matchInLine(search, line, start),
              referenceMatch(lines[line], start, field.positions.data(), length))
        << "line " << line << " from " << start << " length " << length;
  }
}

}  // namespace
