// The one writer of the screen: the video-mode check, the cell writer that goes through the
// BIOS or straight into video memory, body clears and scrolls, the header and status rows, and
// the BIOS writes of prompts, the field editor, the command runner and the exit. Nothing else
// changes what the console shows.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "console/console.h"
#include "console/screen_model.h"
#include "document/image.h"
#include "vocabulary/geometry.h"

namespace frame {

using StatusBuffer = std::array<uint8_t, vocab::Columns>;
StatusBuffer initialStatusBuffer();

struct ScreenState {
  uint16_t videoSegment = 0xB000;
  uint16_t crtStatusPort = 0x3BA;
  uint16_t cursorOffset = 0;  // direct-mode write position, (row * 80 + column) * 2
  uint8_t directVideo = 0;    // 0: the cell writer uses the BIOS; 1: video memory
  StatusBuffer statusBuffer = initialStatusBuffer();
};

class Screen {
 public:
  Screen(console::Console& console, ScreenState& state, document::HeaderBuffer& headerBuffer)
      : console_(console), state_(state), header_(headerBuffer), cells_(console.framebuffer()) {}

  // False when the mode is refused: the message is printed and the program ended.
  bool checkVideoMode();

  // Every document cell goes through these two, so they stay inline and, on a console with a
  // framebuffer, do the BIOS call's work themselves: the same cells, the same cursor.
  void putCursor(uint8_t row, uint8_t column) {
    if (state_.directVideo)
      state_.cursorOffset = static_cast<uint16_t>((row * vocab::Columns + column) * 2);
    else if (cells_ && row < vocab::Rows && column < vocab::Columns)
      cells_->cursor = {row, column};
    else
      console_.setCursor(row, column);
  }
  // This platform has no CRT status register to wait on: the direct store goes into the model at once.
  void putCell(uint8_t character, uint8_t attribute) {
    if (state_.directVideo) {
      const int cell = state_.cursorOffset / 2;
      const auto row = static_cast<uint8_t>(cell / vocab::Columns);
      const auto column = static_cast<uint8_t>(cell % vocab::Columns);
      if (cells_ && row < vocab::Rows)
        cells_->store(row, column, {character, attribute});
      else
        console_.storeCell(row, column, character, attribute);
    } else if (cells_ && cells_->cursor.row < vocab::Rows && cells_->cursor.column < vocab::Columns) {
      cells_->store(cells_->cursor.row, cells_->cursor.column, {character, attribute});
    } else {
      console_.writeCell(character, attribute, 1);
    }
  }

  // One cell at (row, column), as putCursor and putCell would write it, except that on a
  // console with a framebuffer the cursor is left for the caller to place where it must end up.
  void putCellAt(uint8_t row, uint8_t column, uint8_t character, uint8_t attribute) {
    if (cells_ && row < vocab::Rows && column < vocab::Columns) {
      cells_->cells[row][column] = {character, attribute};
      cells_->markDirty(row);
    } else {
      putCursor(row, column);
      putCell(character, attribute);
    }
  }

  void clearBody(uint8_t textAttribute);
  void scrollBodyUp(uint8_t textAttribute);
  void scrollBodyDown(uint8_t textAttribute);
  void drawHeaderRow();
  void updateStatusNumbers(int16_t topLine, uint16_t columnOffset);
  void drawStatusRow();

  // What always goes through the BIOS, whatever the cell writer's mode: prompts, the field
  // editor, DOS messages and the clears around a command and at the exit.
  void setCursor(uint8_t row, uint8_t column) { console_.setCursor(row, column); }
  console::CursorPosition getCursor() { return console_.getCursor(); }
  void writeCell(uint8_t character, uint8_t attribute, uint16_t count) {
    console_.writeCell(character, attribute, count);
  }
  void writeTeletype(uint8_t character) { console_.writeTeletype(character); }
  void printDosString(std::string_view bytes) { console_.printDosString(bytes); }
  void bell() { console_.writeTeletype('\a'); }
  // A prompt over row 24 by teletype (a CR, the text, spaces to 79 characters; the cells keep
  // the status row's attribute), the cursor then where the field begins.
  void showPrompt(std::string_view text, uint8_t fieldColumn);
  // The whole screen cleared to the command screen's colour, the write position at the top.
  void clearForCommand();
  // The status row cleared to the exit colour, the write position at the start of row 23.
  void clearForExit();

  ScreenState& state() { return state_; }

 private:
  console::Console& console_;
  ScreenState& state_;
  document::HeaderBuffer& header_;
  console::ScreenModel* cells_;
};

}  // namespace frame
