// Code page 437: the glyph each byte shows on a PC text screen, as a Unicode code point; and UTF-8
// text as the bytes of a code page (437 unless another is named).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "charset/code_page.h"

namespace charset {

extern const std::array<char32_t, 256>& cp437;  // the glyphs of cp437Page()

// The byte whose glyph is `c`, when code page 437 has one.
std::optional<uint8_t> cp437FromUnicode(char32_t c);

// The UTF-8 of the byte's glyph, CR and LF included (0x0D shows as ♪).
void appendGlyph(std::string& out, uint8_t byte);

// The text with each byte as the UTF-8 of its glyph; CR and LF stay line ends.
std::string toUtf8(std::span<const uint8_t> text);

struct Unmappable {
  size_t line, column;  // from 1; the column counts characters
  char32_t character;
};

struct FromUtf8 {
  std::vector<uint8_t> bytes;
  std::string error;                   // "line L, column C: ..." where the text stops being UTF-8
  std::vector<Unmappable> unmappable;  // the first MaxUnmappable characters that have no byte
  size_t unmappableCount = 0;          // all of them
  static constexpr size_t MaxUnmappable = 20;
};

// The bytes that stand in for a character with no form on the code page.
using StandIn = std::string (*)(char32_t);

// UTF-8 text as the page's bytes: a byte-order mark at the start is dropped; a letter followed
// by a combining accent is taken as the precomposed letter; each character becomes the byte whose
// glyph it is; the control characters (TAB, CR, LF and the rest) stay the bytes they are. A
// character with no byte is listed, and left out or, given `standIn`, replaced by what it returns.
FromUtf8 fromUtf8(std::string_view text, StandIn standIn = nullptr, const CodePage& page = cp437Page());

// True when `text` is valid UTF-8 holding at least one character beyond ASCII.
bool isUtf8BeyondAscii(std::string_view text);

}  // namespace charset
