// The one-line entry field that answers every prompt. It talks to the console services
// directly, never through the cell writer.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "console/console.h"

namespace input {

inline constexpr uint8_t BlankFieldAttribute = 0x71;  // blank cells and freshly typed characters
inline constexpr uint8_t FieldTextAttribute = 0x70;   // the text as a redraw shows it

// A capacity and that many positions; NUL marks an empty position, and the text is what
// stands before the first empty one.
struct InputField {
  uint8_t capacity;
  std::array<uint8_t, 64> positions{};

  bool empty() const { return positions[0] == 0; }
  std::string text() const;
  void set(std::string_view text);  // for tests and the search directive: text, then empty positions
};

struct Fields {
  InputField searchField{63};
  InputField lineNumberField{4};
  InputField outputNameField{64};
  uint8_t insertMode = 0;  // shared by all three: 0 overwrite, 1 insert
};

inline constexpr uint8_t EscKey = 0x1B;
inline constexpr uint8_t EnterKey = 0x0D;

// Edits `field` from the cursor position; returns EscKey (the field emptied) or EnterKey.
uint8_t editField(console::Console& console, InputField& field, uint8_t& insertMode);
void drawField(console::Console& console, const InputField& field);
void clearField(InputField& field);

}  // namespace input
