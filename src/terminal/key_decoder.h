// Terminal input bytes to PC key presses: the sequences of xterm, VT220, rxvt, the Linux
// console, tmux and screen become the character and scan codes the PC keyboard gives.
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "charset/code_page.h"
#include "console/console.h"

namespace terminal {

using console::KeyEvent;

// A cursor position report (ESC [ row ; column R), the answer to the width probe.
struct CursorReport {
  int row = 0, column = 0;  // 1-based, as the terminal sends them
};

// A DEC private mode report (ESC [ ? mode ; value $ y), the answer to DECRQM: value 1 or 2 says
// the terminal knows the mode (set or reset), 0 that it does not.
struct ModeReport {
  int mode = 0, value = 0;
};

struct DecodedKey {
  DecodedKey() = default;
  DecodedKey(std::optional<KeyEvent> k, size_t c) : key(k), consumed(c) {}
  std::optional<KeyEvent> key;         // none for a sequence that means no PC key (a mouse report, say)
  size_t consumed = 0;                 // 0: the bytes so far may begin a longer sequence; wait for more
  int repeat = 1;                      // a wheel notch is three presses of Up or Down
  std::optional<CursorReport> report;  // set for ESC [ row ; column R with a row other than 1
  std::optional<ModeReport> mode;      // set for a mode report
};

// Decodes the first key in `input`. With `complete`, no more bytes are coming soon, so a
// prefix is decided now: a lone ESC is the Esc key. A typed character is its byte on the page.
DecodedKey decodeKey(std::string_view input, bool complete, const charset::CodePage& page = charset::cp437Page());

}  // namespace terminal
