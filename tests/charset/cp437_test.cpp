// Code page 437: the glyph table, the reverse lookup and the UTF-8 conversions.
#include "charset/cp437.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cerrno>
#include <cstring>

namespace {

// The PC's glyphs for the positions that iconv gives as control characters: 0x00 shows blank.
constexpr char32_t controlGlyphs[33] = {
    U' ', U'☺', U'☻', U'♥', U'♦', U'♣', U'♠', U'•', U'◘', U'○', U'◙', U'♂', U'♀', U'♪', U'♫', U'☼', U'►',
    U'◄', U'↕', U'‼', U'¶', U'§', U'▬', U'↨', U'↑', U'↓', U'→', U'←', U'∟', U'↔', U'▲', U'▼', U'⌂',
};

// The code point glibc's own CP437 converter gives for `byte`, or 0 when it gives none.
char32_t iconvGlyph(iconv_t converter, uint8_t byte) {
  char in[1] = {static_cast<char>(byte)};
  unsigned char out[4] = {};
  char* inPtr = in;
  char* outPtr = reinterpret_cast<char*>(out);
  size_t inLeft = 1, outLeft = sizeof out;
  if (iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft) == static_cast<size_t>(-1) || outLeft != 0) return 0;
  return static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24);
}

// The table against an independent source: glibc's converter for the bytes it maps to
// printable characters, the PC's glyph list above for the control positions.
TEST(Cp437, MatchesGlibcsConverterAndThePcsControlGlyphs) {
  const iconv_t converter = iconv_open("UTF-32LE", "CP437");
  ASSERT_NE(converter, reinterpret_cast<iconv_t>(-1)) << "glibc has no CP437 converter: " << std::strerror(errno);
  for (int byte = 0; byte < 256; ++byte) {
    const bool control = byte < 0x20 || byte == 0x7F;
    const char32_t fromIconv = iconvGlyph(converter, static_cast<uint8_t>(byte));
    if (control) {
      // iconv gives the control character itself here, which is why the glyphs come from the list.
      EXPECT_EQ(fromIconv, static_cast<char32_t>(byte)) << "byte " << byte;
      EXPECT_EQ(charset::cp437[byte], controlGlyphs[byte == 0x7F ? 32 : byte]) << "byte " << byte;
    } else {
      EXPECT_EQ(static_cast<uint32_t>(charset::cp437[byte]), static_cast<uint32_t>(fromIconv)) << "byte " << byte;
    }
  }
  iconv_close(converter);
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

TEST(Cp437, OnlyTheShortestFormIsUtf8) {
  // An overlong NUL and '~', a surrogate, a value past U+10FFFF.
  for (const char* bad : {"\xe0\x80\x80", "\xf0\x80\x81\xbe", "\xe0\x81\xbe", "\xed\xa0\x80", "\xf4\x90\x80\x80"})
    EXPECT_EQ(charset::fromUtf8(bad).error, "line 1, column 1: bytes that are not UTF-8") << bad;
  // U+009B is CSI to a terminal: listed as a character without a form, for the message to name.
  const charset::FromUtf8 c1 = charset::fromUtf8("x\xc2\x9b");
  ASSERT_EQ(c1.unmappable.size(), 1u);
  EXPECT_EQ(c1.unmappable[0].character, U'\x9B');
  EXPECT_EQ(c1.unmappable[0].column, 2u);
}

}  // namespace
