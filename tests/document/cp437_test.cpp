/*
 * Checks the document's code page 437 table against a reference file, then the conversions to and
 * from UTF-8. A refusal by fromUtf8 shows in its error text, which names the line and column; an
 * empty error means that the bytes can be used.
 */
#include "document/cp437.h"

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
    EXPECT_EQ(static_cast<uint32_t>(document::cp437[byte]), code) << "byte " << byte;
    ++rows;
  }
  EXPECT_EQ(rows, 256);
}

TEST(Cp437, ReverseLookup) {
  EXPECT_EQ(document::cp437FromUnicode(U' '), 0x20);
  EXPECT_EQ(document::cp437FromUnicode(U'é'), 0x82);
  EXPECT_EQ(document::cp437FromUnicode(U'█'), 0xDB);
  EXPECT_EQ(document::cp437FromUnicode(U'☺'), 0x01);
  EXPECT_FALSE(document::cp437FromUnicode(U'€'));
}

}  // namespace

namespace {

TEST(Cp437, EveryGlyphToUtf8AndBack) {
  std::vector<uint8_t> all;
  // 252 bytes make the round trip. CR and LF stay out because toUtf8 keeps them as line ends, as
  // the last check here shows.
  for (int b = 0; b < 256; ++b)
    if (b != '\r' && b != '\n' && b != 0 && b != 0xFF) all.push_back(static_cast<uint8_t>(b));
  const std::string utf8 = document::toUtf8(all);
  const document::FromUtf8 back = document::fromUtf8(utf8);
  ASSERT_EQ(back.error, "");
  // Bytes 0x01-0x1F and 0x7F come back as their glyphs' bytes, which are the same bytes.
  EXPECT_EQ(back.bytes, all);
  EXPECT_EQ(document::toUtf8(std::vector<uint8_t>{'\r', '\n'}), "\r\n");
}

TEST(Cp437, Utf8WithoutAPcForm) {
  EXPECT_EQ(document::fromUtf8("ok\nfine\nabc € x").error, "line 3, column 5: U+20AC € has no code page 437 form");
  EXPECT_EQ(document::fromUtf8("a\xff").error, "line 1, column 2: bytes that are not UTF-8");
  // Raw controls are accepted: U+0001 gives byte 1, the same byte that ☺ has in the lookup.
  EXPECT_EQ(document::fromUtf8("tab\there\x01").bytes, (std::vector<uint8_t>{'t', 'a', 'b', 9, 'h', 'e', 'r', 'e', 1}));
}

// F0 80 81 BE would spell 1 << 6 | 0x3E = 0x7E, a '~' in four bytes, and is refused as malformed.
// C2 9B is well formed, 2 << 6 | 0x1B = 0x9B, and only lacks a byte.
TEST(Cp437, OnlyTheShortestFormIsUtf8AndRefusalsShowNoControls) {
  // An overlong NUL and '~', a surrogate, a value past U+10FFFF.
  for (const char* bad : {"\xe0\x80\x80", "\xf0\x80\x81\xbe", "\xe0\x81\xbe", "\xed\xa0\x80", "\xf4\x90\x80\x80"})
    EXPECT_EQ(document::fromUtf8(bad).error, "line 1, column 1: bytes that are not UTF-8") << bad;
  // U+009B is CSI to a terminal: named, not shown.
  EXPECT_EQ(document::fromUtf8("x\xc2\x9b").error, "line 1, column 2: U+009B has no code page 437 form");
}

}  // namespace
