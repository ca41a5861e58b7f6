// UTF-8: the one decoder every reader of outside text shares, and the one encoder.
#include "charset/utf8.h"

#include <gtest/gtest.h>

namespace {

TEST(Utf8, DecodesTheShortestFormsOnly) {
  struct Case {
    const char* bytes;
    char32_t code;
    size_t length;  // 0: not UTF-8
  };
  const Case cases[] = {
      {"A", U'A', 1},
      {"\x7F", 0x7F, 1},
      {"\xC2\x80", 0x80, 2},
      {"\xC3\xA9x", U'é', 2},
      {"\xDF\xBF", 0x7FF, 2},
      {"\xE0\xA0\x80", 0x800, 3},
      {"\xE2\x82\xAC", U'€', 3},
      {"\xED\x9F\xBF", 0xD7FF, 3},
      {"\xEE\x80\x80", 0xE000, 3},
      {"\xEF\xBF\xBF", 0xFFFF, 3},
      {"\xF0\x90\x80\x80", 0x10000, 4},
      {"\xF4\x8F\xBF\xBF", 0x10FFFF, 4},
      {"\xC0\xAF", 0, 0},          // '/' in two bytes
      {"\xC1\xBF", 0, 0},          // DEL in two bytes
      {"\xE0\x81\x81", 0, 0},      // 'A' in three bytes
      {"\xE0\x9F\xBF", 0, 0},      // U+07FF in three bytes
      {"\xF0\x8F\xBF\xBF", 0, 0},  // U+FFFF in four bytes
      {"\xED\xA0\x80", 0, 0},      // a surrogate
      {"\xED\xBF\xBF", 0, 0},      // the last surrogate
      {"\xF4\x90\x80\x80", 0, 0},  // past U+10FFFF
      {"\xF5\x80\x80\x80", 0, 0},  // a lead past U+10FFFF
      {"\x80", 0, 0},              // a continuation byte alone
      {"\xFF", 0, 0},
      {"\xE2\x82", 0, 0},      // cut short
      {"\xE2\x28\xAC", 0, 0},  // a byte that does not continue
  };
  for (const Case& c : cases) {
    const charset::Utf8Character got = charset::decodeUtf8(c.bytes);
    EXPECT_EQ(got.length, c.length) << c.bytes;
    if (c.length) {
      EXPECT_EQ(static_cast<unsigned>(got.code), static_cast<unsigned>(c.code)) << c.bytes;
    }
  }
}

TEST(Utf8, LengthFromTheLeadByte) {
  for (unsigned b = 0; b < 0x100; ++b) {
    const size_t expected = b < 0x80 ? 1 : b < 0xC2 ? 0 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : b < 0xF5 ? 4 : 0;
    EXPECT_EQ(charset::utf8Length(static_cast<uint8_t>(b)), expected) << b;
  }
}

TEST(Utf8, EveryScalarValueEncodesAndDecodesBack) {
  for (char32_t c = 0; c <= 0x10FFFF; ++c) {
    if (c >= 0xD800 && c <= 0xDFFF) continue;
    std::string bytes;
    charset::appendUtf8(bytes, c);
    ASSERT_EQ(bytes.size(), c < 0x80 ? 1u : c < 0x800 ? 2u : c < 0x10000 ? 3u : 4u) << static_cast<unsigned>(c);
    const charset::Utf8Character back = charset::decodeUtf8(bytes);
    ASSERT_EQ(back.length, bytes.size()) << static_cast<unsigned>(c);
    ASSERT_EQ(static_cast<unsigned>(back.code), static_cast<unsigned>(c));
  }
}

}  // namespace
