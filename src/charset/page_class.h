// The letter class of a glyph that the code page tables carry for the code page guess.
#pragma once

#include <cstdint>

namespace charset::pageclass {

// The low three bits name a script, or line drawing; the next two the case of a letter.
inline constexpr uint8_t Latin = 1, Greek = 2, Cyrillic = 3, Hebrew = 4, Drawing = 5;
inline constexpr uint8_t ScriptMask = 7;
inline constexpr uint8_t Upper = 8, Lower = 16;

}  // namespace charset::pageclass
