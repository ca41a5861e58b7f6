#include "charset/cp437.h"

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
    EXPECT_EQ(static_cast<uint32_t>(charset::cp437[byte]), code) << "byte " << byte;
    ++rows;
  }
  EXPECT_EQ(rows, 256);
}

TEST(Cp437, ReverseLookup) {
  EXPECT_EQ(charset::cp437FromUnicode(U' '), 0x20);
  EXPECT_EQ(charset::cp437FromUnicode(U'é'), 0x82);
  EXPECT_EQ(charset::cp437FromUnicode(U'█'), 0xDB);
  EXPECT_EQ(charset::cp437FromUnicode(U'☺'), 0x01);
  EXPECT_FALSE(charset::cp437FromUnicode(U'€'));
}

}  // namespace

namespace {

TEST(Cp437, EveryGlyphToUtf8AndBack) {
  std::vector<uint8_t> all;
  for (int b = 0; b < 256; ++b)
    if (b != '\r' && b != '\n' && b != 0 && b != 0xFF) all.push_back(static_cast<uint8_t>(b));
  const std::string utf8 = charset::toUtf8(all);
  const charset::FromUtf8 back = charset::fromUtf8(utf8);
  ASSERT_EQ(back.error, "");
  // Bytes 0x01-0x1F and 0x7F come back as their glyphs' bytes, which are the same bytes.
  EXPECT_EQ(back.bytes, all);
  EXPECT_EQ(charset::toUtf8(std::vector<uint8_t>{'\r', '\n'}), "\r\n");
}

// UTF-8 input: what each kind of character becomes, and where the ones without a byte are.
TEST(Cp437, FromUtf8) {
  struct Case {
    std::string input;
    std::vector<uint8_t> bytes;
    std::vector<std::pair<size_t, size_t>> unmappable;  // line, column
  };
  const std::vector<Case> cases = {
      {"tab\there\x01", {'t', 'a', 'b', 9, 'h', 'e', 'r', 'e', 1}, {}},
      {"\xEF\xBB\xBF"
       "caf\xC3\xA9",
       {'c', 'a', 'f', 0x82},
       {}},                                            // the byte-order mark is dropped
      {"a\xEF\xBB\xBF", {'a'}, {{1, 2}}},              // but only at the start
      {"e\xCC\x81 E\xCC\x81", {0x82, ' ', 0x90}, {}},  // é É from e and E with U+0301
      {"A\xCC\x8A n\xCC\x83 y\xCC\x88 C\xCC\xA7 u\xCC\x80", {0x8F, ' ', 0xA4, ' ', 0x98, ' ', 0x80, ' ', 0x97}, {}},
      {"E\xCC\x82 x", {' ', 'x'}, {{1, 1}}},  // Ê exists, but not in code page 437
      {"ab\xCC\x81", {'a', 'b'}, {{1, 3}}},   // b has no acute form: the mark stays
      {"\xCC\x81x", {'x'}, {{1, 1}}},         // a mark alone
      {"ok\nfine\nabc \xE2\x82\xAC x",
       {'o', 'k', '\n', 'f', 'i', 'n', 'e', '\n', 'a', 'b', 'c', ' ', ' ', 'x'},
       {{3, 5}}},
  };
  for (const Case& c : cases) {
    const charset::FromUtf8 out = charset::fromUtf8(c.input);
    EXPECT_EQ(out.error, "") << c.input;
    EXPECT_EQ(out.bytes, c.bytes) << c.input;
    std::vector<std::pair<size_t, size_t>> places;
    for (const auto& u : out.unmappable) places.emplace_back(u.line, u.column);
    EXPECT_EQ(places, c.unmappable) << c.input;
    EXPECT_EQ(out.unmappableCount, c.unmappable.size()) << c.input;
  }
  EXPECT_EQ(charset::fromUtf8("a\xEF\xBB\xBF").unmappable.at(0).character, U'\uFEFF');
}

TEST(Cp437, FromUtf8RefusesWhatIsNotUtf8) {
  for (const std::string bad : {"a\xff", "a\xC0\xAF", "a\xED\xA0\x80", "a\xF4\x90\x80\x80", "a\xE2\x82"}) {
    EXPECT_EQ(charset::fromUtf8(bad).error, "line 1, column 2: bytes that are not UTF-8") << bad;
    EXPECT_FALSE(charset::isUtf8BeyondAscii(bad)) << bad;
  }
  EXPECT_FALSE(charset::isUtf8BeyondAscii("plain ASCII"));
  EXPECT_TRUE(charset::isUtf8BeyondAscii("caf\xC3\xA9"));
}

TEST(Cp437, FromUtf8CountsBeyondTheFirstFew) {
  std::string many;
  for (int i = 0; i < 25; ++i) many += "\xE2\x82\xAC";
  const charset::FromUtf8 out = charset::fromUtf8(many);
  EXPECT_EQ(out.unmappableCount, 25u);
  EXPECT_EQ(out.unmappable.size(), charset::FromUtf8::MaxUnmappable);
  EXPECT_EQ(out.unmappable.back().column, charset::FromUtf8::MaxUnmappable);
}

}  // namespace
