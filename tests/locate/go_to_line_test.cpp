/*
 * Checks the line number prompt, from reading the field's text to the view after Enter or Esc.
 * Numbers count from 1 while topLine counts from 0, so 150 gives topLine 149; 0 is taken as the
 * first line.
 */
#include "locate/go_to_line.h"

#include <gtest/gtest.h>

#include "support/test_document.h"

namespace {

using testing_support::numberedLines;
using testing_support::Session;
namespace keys = testing_support::keys;

TEST(GoToLine, ReadingTheField) {
  struct Case {
    const char* field;
    int number;  // -1: refused
  };
  // Leading spaces are skipped and a space after the digits ends the number, so "12 x" is 12 and
  // "1 2" is 1. Another character touching the digits, or no digit at all, refuses the field.
  const std::vector<Case> cases = {
      {"0", 0},     {"1", 1},   {" 12", 12}, {"   7", 7}, {"12 x", 12}, {"0012", 12}, {"9999", 9999},
      {"    ", -1}, {"-1", -1}, {"1a", -1},  {"a1", -1},  {"", -1},     {"1 2", 1},
  };
  for (const auto& c : cases) {
    input::InputField field{4};
    field.set(c.field);
    const auto n = locate::readLineNumber(field);
    EXPECT_EQ(n ? *n : -1, c.number) << '"' << c.field << '"';
  }
}

TEST(GoToLine, Numbers) {
  struct Case {
    const char* typed;
    int topLine;
    const char* row;
  };
  // 300 lines: lineCount 301.
  const std::vector<Case> cases = {
      {"0", 0, "0001"},     {"1", 0, "0001"},   {"150", 149, "0150"}, {"300", 299, "0300"},
      {"301", 300, "0301"}, {"302", 5, "0006"}, {"-1", 5, "0006"},
  };
  for (const auto& c : cases) {
    Session s(numberedLines(300));
    s.press({keys::Down, keys::Down, keys::Down, keys::Down, keys::Down, keys::Right, keys::typed('n')})
        .type(c.typed)
        .press(keys::Enter);
    s.run();
    EXPECT_EQ(s.viewer.view.topLine, c.topLine) << c.typed;
    EXPECT_EQ(s.viewer.view.columnOffset, 20) << c.typed;  // kept
    EXPECT_EQ(s.row(24).substr(67, 4), c.row) << c.typed;
  }
}

TEST(GoToLine, TheLastLineStandsAloneAndLineCountShowsNothing) {
  Session s(numberedLines(300));
  s.press(keys::typed('n')).type("300").press(keys::Enter);
  s.run();
  EXPECT_EQ(s.rowStart(1, 9), "line 300 ");
  // The page is not pulled back to fill the screen, so the rows below the last line stay blank.
  for (int r = 2; r <= 23; ++r) EXPECT_EQ(s.row(r), std::string(80, ' ')) << r;
}

TEST(GoToLine, ThePromptKeepsTheLastEntry) {
  Session s(numberedLines(800));
  s.press(keys::typed('n')).type("120").press({keys::Enter, keys::typed('n')}).type("7").press(keys::Enter);
  std::string prompt;
  s.console.beforeKey = [&](int read) {
    // The first n, 120 and Enter are reads 0 to 4 and the second n is read 5, so at read 6 the
    // prompt is open and untouched.
    if (read == 6) prompt = s.row(24);  // the second prompt, before 7 is typed
  };
  s.run();
  EXPECT_EQ(prompt.substr(0, 22), "Enter line number: 120");
  EXPECT_EQ(prompt.substr(22, 57), std::string(57, ' '));
  EXPECT_EQ(s.viewer.view.topLine, 719);  // 7 over 120 in overwrite mode gives 720
}

TEST(GoToLine, EscChangesNothing) {
  Session s(numberedLines(100));
  s.press(keys::typed('n')).type("50").press(keys::Esc);
  s.run();
  EXPECT_EQ(s.viewer.view.topLine, 0);
  // Esc also empties the stored field, so the 50 is not kept as the last entry.
  EXPECT_TRUE(s.viewer.fields.lineNumberField.empty());
}

}  // namespace
