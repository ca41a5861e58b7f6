// The one-line entry field that answers every prompt. It writes through the screen's BIOS
// path, never through the cell writer, and reads keys from the console.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "console/console.h"
#include "frame/screen.h"
#include "vocabulary/geometry.h"
#include "vocabulary/keys.h"

namespace input {

inline constexpr uint8_t BlankFieldAttribute = 0x71;  // blank cells and freshly typed characters
inline constexpr uint8_t FieldTextAttribute = 0x70;   // the text as a redraw shows it

// A capacity and that many positions; NUL marks an empty position, and the text is what
// stands before the first empty one.
struct InputField {
  uint8_t capacity;
  std::array<uint8_t, vocab::OutputNameFieldCapacity> positions{};  // the largest field

  bool empty() const { return positions[0] == 0; }
  std::string text() const;
  void set(std::string_view text);  // for tests and the search directive: text, then empty positions
};

struct Fields {
  InputField searchField{vocab::SearchFieldCapacity};
  InputField lineNumberField{vocab::LineNumberFieldCapacity};
  InputField outputNameField{vocab::OutputNameFieldCapacity};
  uint8_t insertMode = 0;  // shared by all three: 0 overwrite, 1 insert
};

// Edits `field` from the cursor position; returns Esc (the field emptied) or Enter.
uint8_t editField(frame::Screen& screen, console::Console& keyboard, InputField& field, uint8_t& insertMode);
void drawField(frame::Screen& screen, const InputField& field);
void clearField(InputField& field);

}  // namespace input
