// Messages never carry a byte that would drive the terminal or reorder the line.
#include "cli/shown.h"

#include <gtest/gtest.h>

namespace {

TEST(Shown, EscapesWhatATerminalWouldActOn) {
  struct Case {
    std::string in, out;
  };
  const std::vector<Case> cases = {
      {"plain name.exe", "plain name.exe"},
      {"caf\xC3\xA9 \xE2\x95\x94 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x95\x94 \xE2\x82\xAC"},
      {"evil\x1b]52;c;eA==\x07.exe", "evil\\x1b]52;c;eA==\\x07.exe"},
      {"tab\there\nline\r", "tab\\x09here\\x0aline\\x0d"},
      {"del\x7f", "del\\x7f"},
      {"csi\xC2\x9B"
       "2J",
       "csiU+009B2J"},
      {"rtl\xE2\x80\xAE"
       "txt.exe",
       "rtlU+202Etxt.exe"},
      {"iso\xE2\x81\xA6x\xE2\x81\xA9", "isoU+2066xU+2069"},
      {"bom\xEF\xBB\xBF", "bomU+FEFF"},
      {"bad\xFF\xC3", "bad\\xff\\xc3"},
      {"overlong\xC0\xAF", "overlong\\xc0\\xaf"},
  };
  for (const Case& c : cases) EXPECT_EQ(cli::shown(c.in), c.out) << c.out;
  EXPECT_EQ(cli::shown(cli::shown("x\x1b")), "x\\x1b");  // shown twice is shown once
}

}  // namespace
