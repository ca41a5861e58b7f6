// The prompts written over the status row by teletype: a CR, the text, spaces to 79 characters.
#pragma once

#include <string_view>

#include "console/screen.h"

namespace locate {

// Writes the prompt over row 24 (the cells keep the status row's attribute) and places the
// cursor where the field begins.
inline void showPrompt(console::Console& console, std::string_view text, uint8_t fieldColumn) {
  console.setCursor(console::StatusRow, 0);
  console.writeTeletype('\r');
  for (size_t i = 0; i < console::Columns - 1; ++i)
    console.writeTeletype(i < text.size() ? static_cast<uint8_t>(text[i]) : ' ');
  console.setCursor(console::StatusRow, fieldColumn);
}

}  // namespace locate
