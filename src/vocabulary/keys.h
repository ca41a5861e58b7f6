// The PC keyboard codes the viewer reads: scan codes and the character codes it tests.
#pragma once

#include <cstdint>

namespace vocab {

namespace scan {
inline constexpr uint8_t Esc = 0x01, T = 0x14, U = 0x16, S = 0x1F, F = 0x21, C = 0x2E, N = 0x31;
inline constexpr uint8_t F1 = 0x3B, F10 = 0x44;
inline constexpr uint8_t Home = 0x47, Up = 0x48, PgUp = 0x49, Left = 0x4B, Right = 0x4D, End = 0x4F, Down = 0x50,
                         PgDn = 0x51, Ins = 0x52, Del = 0x53;
}  // namespace scan

namespace character {
inline constexpr uint8_t Backspace = 0x08, Enter = 0x0D, Esc = 0x1B, Space = 0x20;
}  // namespace character

}  // namespace vocab
