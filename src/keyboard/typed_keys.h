// What a US keyboard types, as the PC keyboard BIOS gives it: a byte, Alt with a key, a character
// beyond ASCII. The terminal's key decoder and the key names of the exports both read keys so.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "charset/code_page.h"
#include "console/console.h"

namespace keyboard {

using console::KeyEvent;

// A single byte typed on its own (not part of a terminal's sequence): its character and scan code.
KeyEvent plainByte(uint8_t b);

// Alt with the key that types byte `b`: character 0 with the key's scan code.
KeyEvent altKey(uint8_t b);

struct TypedKey {
  KeyEvent key;
  size_t length = 1;  // the bytes of `text` it takes
};

// The first key `text` (not empty) types: a UTF-8 character as the key of its byte on the page
// (character and scan 0 when the page has none), any other byte as plainByte gives it.
TypedKey typedKey(std::string_view text, const charset::CodePage& page = charset::cp437Page());

}  // namespace keyboard
