// Code page 437: the glyph table, the reverse lookup and the UTF-8 conversions.
#include "document/cp437.h"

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
      EXPECT_EQ(document::cp437[byte], controlGlyphs[byte == 0x7F ? 32 : byte]) << "byte " << byte;
    } else {
      EXPECT_EQ(static_cast<uint32_t>(document::cp437[byte]), static_cast<uint32_t>(fromIconv)) << "byte " << byte;
    }
  }
  iconv_close(converter);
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
  EXPECT_EQ(document::fromUtf8("tab\there\x01").bytes, (std::vector<uint8_t>{'t', 'a', 'b', 9, 'h', 'e', 'r', 'e', 1}));
}

}  // namespace
