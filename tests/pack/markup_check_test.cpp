#include "markup_check.h"

#include <gtest/gtest.h>

#include <fstream>

#include "image_writer.h"

namespace {

std::vector<pack::Finding> checkAll(const std::string& text) {
  return pack::checkMarkup(pack::prepareText(std::vector<uint8_t>(text.begin(), text.end())).text);
}

// The faults alone, without the notes that list commands.
std::vector<pack::Finding> check(const std::string& text) {
  auto findings = checkAll(text);
  std::erase_if(findings, [](const pack::Finding& f) { return f.note; });
  return findings;
}

// Some directives are faults merely for standing on the top page, so filler in front of one keeps
// that second finding away.
std::string filler(int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += "text line\n";
  return s;
}

TEST(MarkupCheck, FaultyDocuments) {
  struct Case {
    std::string text;
    int line, column;
    const char* message;  // part of the one finding expected
  };
  // Each text must break one rule only. The NUL is added as std::string(1, '\0') because a literal
  // converted to std::string would end at it. The command of 129 bytes is one over the limit;
  // ListsEveryCommand holds the 128 that still pass.
  const std::vector<Case> cases = {
      {filler(30) + "a ~/u b\n", 31, 3, "selector 'u' has no meaning"},
      {filler(30) + "a ~/K b\n", 31, 3, "the selectors are U D T S B Z Q O N W X H F P R, the digits and '{'"},
      {filler(30) + "~/X{" + std::string(129, 'c') + "}\n", 31, 1, "a command of 129 bytes will not run (at most 128)"},
      {filler(30) + "~/X{a" + std::string(1, '\0') + "b}\n", 31, 1, "a command holding a NUL byte will not run"},
      {filler(30) + "~/H{no end\n", 31, 1, "argument without '}'"},
      {filler(30) + "~/H{" + std::string(81, 'h') + "}\n", 31, 1, "header text of 81 bytes"},
      {filler(30) + "~/F{" + std::string(64, 'f') + "}\n", 31, 1, "footer text of 64 bytes"},
      {filler(30) + "~/5\n" + filler(30), 31, 1, "no '~#5' is in the text"},
      {filler(30) + "~#5 ~/5\n" + filler(30), 31, 5, "every '~#5' lies on the page"},
      {"~/T\n" + filler(30), 1, 1, "'~/T' on the top page"},
      {filler(5) + "~/Z\n" + filler(30), 6, 1, "'~/Z' on the top page"},
      {filler(22) + "x~/X{dir}\n" + filler(30), 23, 2, "'~/X' on the top page"},
      {"~/U\n" + filler(30), 1, 1, "cannot move up"},
      {filler(30) + "~/D\n" + filler(5), 31, 1, "cannot move down"},
      {filler(30) + "~/{zzq}\n" + filler(30), 31, 1, "occurs only in the directive's own line"},
      {filler(30) + std::string(80, 'x') + "~1E\n", 31, 81, "after the 80th shown cell"},
      {filler(30) + "~1Eab" + std::string(100, 'x') + "\n", 31, 1, "wider than the screen"},
      {filler(30) + "a~1zb\n", 31, 2, "needs two hex digits"},
      {filler(30) + "a~#xb\n", 31, 2, "makes no anchor"},
      {filler(30) + "ab~/\n", 31, 3, "takes the line end as its selector"},
  };
  for (const auto& c : cases) {
    const auto findings = check(c.text);
    // ASSERT, not EXPECT: the lines below index findings[0], which an empty result does not have.
    ASSERT_EQ(findings.size(), 1u) << c.message << (findings.size() > 1 ? ": also " + findings[1].message : "");
    EXPECT_EQ(findings[0].line, c.line) << c.message;
    EXPECT_EQ(findings[0].column, c.column) << c.message;
    EXPECT_NE(findings[0].message.find(c.message), std::string::npos) << findings[0].message;
  }
}

// A packed native program runs every command for whoever starts it: each is listed, none is a fault.
TEST(MarkupCheck, ListsEveryCommand) {
  const auto findings = checkAll(filler(30) + "run ~/X{ls -l} and ~/X{" + std::string(128, 'c') + "}\n");
  ASSERT_EQ(findings.size(), 2u);
  for (const auto& f : findings) EXPECT_TRUE(f.note) << f.message;
  // "run " fills columns 1 to 4, the first command 5 to 14 and " and " 15 to 19, so the second
  // starts at 20.
  EXPECT_EQ(findings[0].column, 5);
  EXPECT_EQ(findings[0].message.substr(0, 25), "note: the command \"ls -l\"");
  EXPECT_EQ(findings[1].column, 20);
}

TEST(MarkupCheck, SilentOnSoundMarkup) {
  EXPECT_TRUE(check(filler(30) + "~1Ecolour ~~ tilde ~{ brace ~#3 ~/H{head} ~/F{foot} ~/S ~/P ~/R\n" + filler(10) +
                    "jump ~/3\n" + filler(30) + "~#3 far\n" + filler(5) + "~/{needle}\n" + filler(30) + "needle\n")
                  .empty());
  std::ifstream tour(TOUR_TEXT, std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(tour), {}};
  // A tour file that failed to open would read as empty and pass with no findings.
  ASSERT_FALSE(text.empty());
  const auto findings = check(text);
  EXPECT_TRUE(findings.empty()) << findings.front().line << ": " << findings.front().message;
}

TEST(Converter, TabStops) {
  // With stops every 8 columns the tab after "a" becomes 7 spaces. A tab already at a stop, as
  // after "12345678", becomes a full 8, and the count restarts on each line.
  const std::string in = "a\tb\n\tc\n12345678\td\n";
  const auto out = pack::expandTabs(std::vector<uint8_t>(in.begin(), in.end()), 8);
  EXPECT_EQ(std::string(out.begin(), out.end()), "a       b\n        c\n12345678        d\n");
}

}  // namespace
