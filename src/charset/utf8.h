// UTF-8 read and written in one place: one character's code point and length, and its bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace charset {

// How many bytes a character whose first byte is `lead` takes: 1 to 4, or 0 for a byte that
// starts no character (a continuation byte, 0xC0, 0xC1, 0xF5 and above).
size_t utf8Length(uint8_t lead);

struct Utf8Character {
  char32_t code = 0;
  size_t length = 0;  // 0: the bytes at the start are not UTF-8, or stop before the character ends
};

// The character at the start of `text` (which must not be empty). Overlong forms, surrogates and
// code points past U+10FFFF are not UTF-8.
Utf8Character decodeUtf8(std::string_view text);

// The UTF-8 bytes of `c` (below U+0080, the ASCII byte).
void appendUtf8(std::string& out, char32_t c);

}  // namespace charset
