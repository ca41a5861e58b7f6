// Terminal input bytes to PC key presses: the sequences of xterm, VT220, rxvt, the Linux
// console, tmux and screen become the character and scan codes the PC keyboard gives.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "console/console.h"

namespace console {

struct DecodedKey {
  std::optional<KeyEvent> key;  // none for a sequence that means no PC key (a mouse report, say)
  size_t consumed = 0;          // 0: the bytes so far may begin a longer sequence; wait for more
};

// Decodes the first key in `input`. With `complete`, no more bytes are coming soon, so a
// prefix is decided now: a lone ESC is the Esc key.
DecodedKey decodeKey(std::string_view input, bool complete);

}  // namespace console
