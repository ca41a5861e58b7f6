/*
 * Edits a short line of text in place, in a fixed array where NUL marks an empty position.
 * editField takes the cursor position at entry as the field's origin, draws what the field already
 * holds, then loops on keys until Esc or Enter. Edits that shift bytes redraw the whole field
 * through drawField, while a character typed in overwrite mode writes just its own cell.
 */
#include "input/field_editor.h"

#include <algorithm>

namespace input {

namespace scan = vocab::scan;

std::string InputField::text() const {
  // A full field holds no NUL, so the search stops at capacity and the whole field is the text.
  const auto end = std::find(positions.begin(), positions.begin() + capacity, 0);
  return std::string(positions.begin(), end);
}

void InputField::set(std::string_view text) {
  clearField(*this);
  std::copy_n(text.begin(), std::min<size_t>(text.size(), capacity), positions.begin());
}

void clearField(InputField& field) { std::fill_n(field.positions.begin(), field.capacity, 0); }

void drawField(frame::Screen& screen, const InputField& field) {
  const console::CursorPosition origin = screen.getCursor();
  screen.writeCell(' ', BlankFieldAttribute, field.capacity);
  for (int k = 0; k < field.capacity; ++k) {
    const uint8_t b = field.positions[k];
    if (b == 0 || b == '\r') break;
    screen.setCursor(origin.row, static_cast<uint8_t>(origin.column + k));
    screen.writeCell(b, FieldTextAttribute, 1);
  }
  screen.setCursor(origin.row, origin.column);
}

uint8_t editField(frame::Screen& screen, console::Console& keyboard, InputField& field, uint8_t& insertMode) {
  const console::CursorPosition origin = screen.getCursor();
  drawField(screen, field);
  int index = 0;
  auto& pos = field.positions;
  const int capacity = field.capacity;
  auto placeCursor = [&] { screen.setCursor(origin.row, static_cast<uint8_t>(origin.column + index)); };
  auto redraw = [&] {
    // drawField takes the current cursor as the field's start, so the cursor must be back at the
    // origin first.
    screen.setCursor(origin.row, origin.column);
    drawField(screen, field);
    placeCursor();
  };
  auto deleteAtIndex = [&] {
    if (index < capacity) {
      // With index 1, abcd becomes acd, and the last position of the field is then emptied.
      std::copy(pos.begin() + index + 1, pos.begin() + capacity, pos.begin() + index);
      pos[capacity - 1] = 0;
    }
    redraw();
  };
  // Past the last position there is no byte: it reads as empty.
  auto at = [&](int k) -> uint8_t { return k < capacity ? pos[k] : 0; };

  for (;;) {
    const console::KeyEvent key = keyboard.readKey();
    if (key.character == vocab::character::Esc) {
      clearField(field);
      return vocab::character::Esc;
    }
    if (key.character == vocab::character::Enter) return vocab::character::Enter;
    switch (key.scan) {
      case scan::Del: deleteAtIndex(); continue;
      case scan::Left:
        if (index == 0) continue;
        if (at(index) == 0 && pos[index - 1] == ' ') pos[index - 1] = 0;  // sheds trailing spaces
        --index;
        placeCursor();
        continue;
      case scan::Right:
        if (index == capacity) continue;
        // An empty position would end the text here and cut off what is typed after it, so
        // stepping over it makes it a space.
        if (pos[index] == 0) pos[index] = ' ';
        ++index;
        placeCursor();
        continue;
      case scan::Ins: insertMode ^= 1; continue;
      case scan::Home:
      case scan::End:
        clearField(field);
        redraw();
        continue;
      default: break;
    }
    if (key.character == vocab::character::Backspace) {
      if (index == 0) continue;
      --index;
      placeCursor();
      deleteAtIndex();
      continue;
    }
    // Takes 0x1C-0xFF: an accented letter typed as its code page 437 byte (Ü, é, ½) is text too.
    if (index >= capacity || key.character <= 0x1B) continue;
    if (insertMode) {
      // Moves the tail one place right, from its end because the ranges overlap; the byte in the
      // last position is lost. Typing c at index 2 of abd gives abdd here, then abcd below.
      std::copy_backward(pos.begin() + index, pos.begin() + capacity - 1, pos.begin() + capacity);
      redraw();
    }
    pos[index] = key.character;
    screen.writeCell(key.character, BlankFieldAttribute, 1);
    ++index;
    placeCursor();
  }
}

}  // namespace input
