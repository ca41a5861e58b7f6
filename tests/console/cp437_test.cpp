/*
 * Checks the console's code page 437 table row by row against a reference file, then its reverse
 * lookup on four characters that have a byte and one, €, that has none.
 */
#include "console/cp437.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

TEST(Cp437, MatchesTheReferenceTable) {
  std::ifstream reference(CP437_REFERENCE);
  if (!reference) GTEST_SKIP() << "no reference table at " << CP437_REFERENCE;
  int rows = 0;
  for (std::string line; std::getline(reference, line);) {
    if (line.empty() || line[0] == '#') continue;
    unsigned byte = 0, code = 0;
    ASSERT_EQ(std::sscanf(line.c_str(), "0x%x U+%x", &byte, &code), 2) << line;
    EXPECT_EQ(static_cast<uint32_t>(console::cp437[byte]), code) << "byte " << byte;
    ++rows;
  }
  // A reference file cut short would pass the loop unseen, so the rows must add up to 256.
  EXPECT_EQ(rows, 256);
}

TEST(Cp437, ReverseLookup) {
  EXPECT_EQ(console::cp437FromUnicode(U' '), 0x20);
  EXPECT_EQ(console::cp437FromUnicode(U'é'), 0x82);
  EXPECT_EQ(console::cp437FromUnicode(U'█'), 0xDB);
  EXPECT_EQ(console::cp437FromUnicode(U'☺'), 0x01);
  EXPECT_FALSE(console::cp437FromUnicode(U'€'));
}

}  // namespace
