/*
 * Draws the header and status rows and clears or scrolls the body between them. The two rows go
 * cell by cell through putCursor and putCell and so follow directVideo, while body operations go
 * to the console as windows. Status text lives in the shared state: new numbers change its digits,
 * then the whole row is redrawn.
 */
#include "console/screen.h"

#include <cstring>

namespace console {

StatusBuffer initialStatusBuffer() {
  static constexpr char help[] =
      "Esc=Quit,T=Write,F=Find,C=Cont,Keys=\x18,\x19,\x1A,\x1B,PgUp,PgDn,Home,End,Row=0000,Col=000 ";
  // The copy below takes exactly one row, without the terminating null.
  static_assert(sizeof help - 1 == Columns);
  StatusBuffer buffer;
  std::memcpy(buffer.data(), help, Columns);
  return buffer;
}

bool Screen::checkVideoMode() {
  const uint8_t videoMode = console_.getVideoMode();
  // Returns before the colour values are set, leaving the segment and port as the state holds
  // them.
  if (videoMode == mode::Monochrome) return true;
  state_.videoSegment = 0xB800;
  state_.crtStatusPort = 0x3DA;
  if (videoMode == 2 || videoMode == mode::Colour80) return true;
  console_.printDosString(document::wrongVideoModeText);
  console_.terminate(0);
  return false;
}

void Screen::clearBody(uint8_t textAttribute) {
  console_.scrollWindowDown(0, textAttribute, FirstBodyRow, 0, LastBodyRow, Columns - 1);
  drawHeaderRow();
}

void Screen::scrollBodyUp(uint8_t textAttribute) {
  console_.scrollWindowUp(1, textAttribute, FirstBodyRow, 0, LastBodyRow, Columns - 1);
}

void Screen::scrollBodyDown(uint8_t textAttribute) {
  console_.scrollWindowDown(1, textAttribute, FirstBodyRow, 0, LastBodyRow, Columns - 1);
}

void Screen::drawHeaderRow() {
  for (uint8_t c = 0; c < Columns; ++c) {
    putCursor(HeaderRow, c);
    putCell(header_[c], FrameAttribute);
  }
}

void Screen::updateStatusNumbers(int16_t topLine, uint16_t columnOffset) {
  auto digits = [&](uint16_t value, int units, int count) {
    for (int i = 0; i < count; ++i, value /= 10)
      state_.statusBuffer[units - i] = static_cast<uint8_t>('0' + value % 10);
  };
  // Digits are written from the units column leftwards: topLine 41 puts 0042 in columns 67 to 70.
  // Higher digits are dropped, so columnOffset 1000 shows as 001.
  digits(static_cast<uint16_t>(topLine + 1), 70, 4);
  digits(static_cast<uint16_t>(columnOffset + 1), 78, 3);
  drawStatusRow();
}

void Screen::drawStatusRow() {
  console_.setCursor(LastBodyRow, 0);  // always the BIOS, whatever the cell writer's mode
  for (uint8_t c = 0; c < Columns; ++c) {
    // In direct mode this moves only cursorOffset, so the visible cursor stays where setCursor put
    // it.
    putCursor(StatusRow, c);
    putCell(state_.statusBuffer[c], FrameAttribute);
  }
}

}  // namespace console
