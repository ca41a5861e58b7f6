// The viewer's own screen layer: the video-mode check, the cell writer that goes through the
// BIOS or straight into video memory, body clears and scrolls, and the header and status rows.
#pragma once

#include <array>
#include <cstdint>

#include "console/console.h"
#include "console/screen_model.h"
#include "document/image.h"

namespace console {

inline constexpr uint8_t HeaderRow = 0;
inline constexpr uint8_t FirstBodyRow = 1;
inline constexpr uint8_t LastBodyRow = 23;
inline constexpr uint8_t StatusRow = 24;
inline constexpr int BodyRows = 23;

inline constexpr uint8_t FrameAttribute = 0x70;       // header and status rows
inline constexpr uint8_t ExitStatusAttribute = 0x17;  // the status row cleared at exit

// The status row keeps the key help in columns 0-62 and the Row/Col fields in 63-78.
inline constexpr int KeyHelpWidth = 63;
using StatusBuffer = std::array<uint8_t, Columns>;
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
  Screen(Console& console, ScreenState& state, document::HeaderBuffer& headerBuffer)
      : console_(console), state_(state), header_(headerBuffer), cells_(console.framebuffer()) {}

  // False when the mode is refused: the message is printed and the program ended.
  bool checkVideoMode();

  // Every document cell goes through these two, so they stay inline and, on a console with a
  // framebuffer, do the BIOS call's work themselves: the same cells, the same cursor.
  void putCursor(uint8_t row, uint8_t column) {
    if (state_.directVideo)
      state_.cursorOffset = static_cast<uint16_t>((row * Columns + column) * 2);
    else if (cells_ && row < Rows && column < Columns)
      cells_->cursor = {row, column};
    else
      console_.setCursor(row, column);
  }
  // This platform has no CRT status register to wait on: the direct store goes into the model at once.
  void putCell(uint8_t character, uint8_t attribute) {
    if (state_.directVideo) {
      const int cell = state_.cursorOffset / 2;
      const auto row = static_cast<uint8_t>(cell / Columns), column = static_cast<uint8_t>(cell % Columns);
      if (cells_ && row < Rows)
        cells_->store(row, column, {character, attribute});
      else
        console_.storeCell(row, column, character, attribute);
    } else if (cells_ && cells_->cursor.row < Rows && cells_->cursor.column < Columns) {
      cells_->store(cells_->cursor.row, cells_->cursor.column, {character, attribute});
    } else {
      console_.writeCell(character, attribute, 1);
    }
  }

  // One cell at (row, column), as putCursor and putCell would write it, except that on a
  // console with a framebuffer the cursor is left for the caller to place where it must end up.
  void putCellAt(uint8_t row, uint8_t column, uint8_t character, uint8_t attribute) {
    if (cells_ && row < Rows && column < Columns) {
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

  Console& console() { return console_; }
  ScreenState& state() { return state_; }

 private:
  Console& console_;
  ScreenState& state_;
  document::HeaderBuffer& header_;
  ScreenModel* cells_;
};

}  // namespace console
