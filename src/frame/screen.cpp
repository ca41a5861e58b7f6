/*
 * Draws the header and status rows, blanks and scrolls the body between them, and sets the screen
 * up for prompts, commands and the exit. Frame cells follow the directVideo mode held in the
 * shared ScreenState, while window clears, scrolls and prompts call the console directly. The
 * status text lives in that state too, so updateStatusNumbers changes its digits in place before
 * drawStatusRow copies the row out.
 */
#include "frame/screen.h"

#include <cstring>

namespace frame {

StatusBuffer initialStatusBuffer() {
  static constexpr char help[] =
      "Esc=Quit,T=Write,F=Find,C=Cont,Keys=\x18,\x19,\x1A,\x1B,PgUp,PgDn,Home,End,Row=0000,Col=000 ";
  static_assert(sizeof help - 1 == vocab::Columns);
  static_assert(sizeof "Esc=Quit,T=Write,F=Find,C=Cont,Keys=\x18,\x19,\x1A,\x1B,PgUp,PgDn,Home,End," - 1 ==
                vocab::KeyHelpWidth);
  StatusBuffer buffer;
  std::memcpy(buffer.data(), help, vocab::Columns);
  return buffer;
}

bool Screen::checkVideoMode() {
  const uint8_t videoMode = console_.getVideoMode();
  // Monochrome keeps the ScreenState defaults, 0xB000 and 0x3BA; the assignments below replace
  // them for the other modes.
  if (videoMode == console::mode::Monochrome) return true;
  state_.videoSegment = 0xB800;
  state_.crtStatusPort = 0x3DA;
  if (videoMode == 2 || videoMode == console::mode::Colour80) return true;
  console_.printDosString(document::wrongVideoModeText);
  console_.terminate(0);
  return false;
}

void Screen::clearBody(uint8_t textAttribute) {
  // A count of 0 blanks the whole window, as in the BIOS scroll call, instead of moving it.
  console_.scrollWindowDown(0, textAttribute, vocab::FirstBodyRow, 0, vocab::LastBodyRow, vocab::Columns - 1);
  drawHeaderRow();
}

void Screen::scrollBodyUp(uint8_t textAttribute) {
  console_.scrollWindowUp(1, textAttribute, vocab::FirstBodyRow, 0, vocab::LastBodyRow, vocab::Columns - 1);
}

void Screen::scrollBodyDown(uint8_t textAttribute) {
  console_.scrollWindowDown(1, textAttribute, vocab::FirstBodyRow, 0, vocab::LastBodyRow, vocab::Columns - 1);
}

void Screen::drawHeaderRow() {
  for (uint8_t c = 0; c < vocab::Columns; ++c) {
    // putCell does not advance the write position, so it is set anew for each cell.
    putCursor(vocab::HeaderRow, c);
    putCell(header_[c], vocab::FrameAttribute);
  }
}

void Screen::updateStatusNumbers(int16_t topLine, uint16_t columnOffset) {
  // Fills from the units digit leftwards with leading zeros: topLine 41 shows as 0042 in positions
  // 67 to 70. Higher digits are dropped, so 12345 would show as 2345.
  auto digits = [&](uint16_t value, int units, int count) {
    for (int i = 0; i < count; ++i, value /= 10)
      state_.statusBuffer[units - i] = static_cast<uint8_t>('0' + value % 10);
  };
  digits(static_cast<uint16_t>(topLine + 1), 70, 4);
  digits(static_cast<uint16_t>(columnOffset + 1), 78, 3);
  drawStatusRow();
}

void Screen::drawStatusRow() {
  console_.setCursor(vocab::LastBodyRow, 0);  // always the BIOS, whatever the cell writer's mode
  if (cells_) {  // in one pass: the cells and the write position the loop below leaves, on every key
    auto& row = cells_->cells[vocab::StatusRow];
    for (size_t c = 0; c < vocab::Columns; ++c) row[c] = {state_.statusBuffer[c], vocab::FrameAttribute};
    cells_->markDirty(vocab::StatusRow);
    // In direct mode this moves only cursorOffset, and the console's cursor stays at the start of
    // LastBodyRow.
    putCursor(vocab::StatusRow, vocab::Columns - 1);
    return;
  }
  for (uint8_t c = 0; c < vocab::Columns; ++c) {
    putCursor(vocab::StatusRow, c);
    putCell(state_.statusBuffer[c], vocab::FrameAttribute);
  }
}

void Screen::showPrompt(std::string_view text, uint8_t fieldColumn) {
  setCursor(vocab::StatusRow, 0);
  writeTeletype('\r');
  // Stops one short of the last column, because a teletype write there on the bottom row would
  // scroll the screen; longer text is cut.
  for (size_t i = 0; i < vocab::Columns - 1; ++i) writeTeletype(i < text.size() ? static_cast<uint8_t>(text[i]) : ' ');
  setCursor(vocab::StatusRow, fieldColumn);
}

void Screen::clearForCommand() {
  console_.scrollWindowDown(0, vocab::CommandScreenAttribute, 0, 0, vocab::Rows - 1, vocab::Columns - 1);
  putCursor(0, 0);
}

void Screen::clearForExit() {
  console_.scrollWindowDown(0, vocab::ExitStatusAttribute, vocab::StatusRow, 0, vocab::StatusRow, vocab::Columns - 1);
  putCursor(vocab::LastBodyRow, 0);
}

}  // namespace frame
