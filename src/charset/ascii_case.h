// Letter case as the viewer's search knows it: the ASCII letters only, never the accented ones.
#pragma once

#include <cstdint>

namespace charset {

// `b` with a..z made A..Z; every other byte, the accented letters of code page 437 too, as it is.
constexpr uint8_t asciiUpper(uint8_t b) { return b >= 'a' && b <= 'z' ? static_cast<uint8_t>(b - 0x20) : b; }
// `b` with A..Z made a..z, for names typed in any case.
constexpr uint8_t asciiLower(uint8_t b) { return b >= 'A' && b <= 'Z' ? static_cast<uint8_t>(b + 0x20) : b; }

}  // namespace charset
