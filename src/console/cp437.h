// Code page 437: the glyph each byte shows on a PC text screen, as a Unicode code point.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace console {

extern const std::array<char32_t, 256> cp437;

// The byte whose glyph is `c`, when code page 437 has one.
std::optional<uint8_t> cp437FromUnicode(char32_t c);

}  // namespace console
