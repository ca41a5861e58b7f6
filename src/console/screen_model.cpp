/*
 * Carries out a console's screen operations on a grid of cells in memory. ModelConsole passes its
 * calls to the model, which marks the rows whose cells it writes in dirtyRows; moving the cursor
 * alone marks nothing. Strings pass byte by byte through writeTeletype, and a line feed on the
 * last row makes teletype scroll the whole screen.
 */
#include "console/screen_model.h"

#include <algorithm>

namespace console {

void ScreenModel::writeCells(uint8_t character, uint8_t attribute, uint16_t count) {
  if (cursor.row >= Rows) return;
  auto& row = cells[cursor.row];
  // Clipped at the right edge, never wrapped: from column 78 a count of 5 fills columns 78 and 79.
  for (int c = cursor.column; c < Columns && count > 0; ++c, --count) row[c] = {character, attribute};
  markDirty(cursor.row);
}

bool ScreenModel::teletype(uint8_t character) {
  switch (character) {
    case '\a': return true;
    case '\r': cursor.column = 0; return false;
    case '\n':
      if (cursor.row + 1 < Rows) {
        ++cursor.row;
      } else {
        // The freed row takes the attribute of the cell under the cursor, read before the scroll
        // moves it. The cursor stays on its row.
        scroll(true, 1, cells[Rows - 1][cursor.column].attribute, 0, 0, Rows - 1, Columns - 1);
      }
      return false;
    case '\b':
      if (cursor.column > 0) --cursor.column;
      return false;
    default: break;
  }
  if (cursor.row < Rows && cursor.column < Columns) {
    cells[cursor.row][cursor.column].character = character;  // the cell keeps its attribute
    markDirty(cursor.row);
  }
  if (++cursor.column >= Columns) {
    cursor.column = 0;
    // The column is already 0, so this only moves down or scrolls; the line feed case returns
    // without coming back here.
    teletype('\n');
  }
  return false;
}

void ScreenModel::scroll(bool up, uint8_t lines, uint8_t fill, uint8_t top, uint8_t left, uint8_t bottom,
                         uint8_t right) {
  bottom = std::min<uint8_t>(bottom, Rows - 1);
  right = std::min<uint8_t>(right, Columns - 1);
  if (top > bottom || left > right) return;
  const int height = bottom - top + 1;
  // With a shift of the full height no source row lies inside the window, so every row is filled
  // with blanks.
  const int shift = lines == 0 || lines >= height ? height : lines;
  for (int step = 0; step < height; ++step) {
    // Rows are visited starting at the edge the text moves towards, so each source is read before
    // it is overwritten. Up by 1 over rows 1 to 23, row 1 takes row 2 first and row 23 is blanked
    // last.
    const int row = up ? top + step : bottom - step;
    const int from = up ? row + shift : row - shift;
    const bool fromInside = up ? from <= bottom : from >= top;
    if (fromInside)
      std::copy(cells[from].begin() + left, cells[from].begin() + right + 1, cells[row].begin() + left);
    else
      std::fill(cells[row].begin() + left, cells[row].begin() + right + 1, Cell{' ', fill});
    markDirty(row);
  }
}

void ModelConsole::setCursor(uint8_t row, uint8_t column) { model_.cursor = {row, column}; }

void ModelConsole::writeCell(uint8_t character, uint8_t attribute, uint16_t count) {
  model_.writeCells(character, attribute, count);
}

void ModelConsole::writeTeletype(uint8_t character) {
  // The model only reports BEL; the derived console makes the sound.
  if (model_.teletype(character)) bell();
}

void ModelConsole::scrollWindowUp(uint8_t lines, uint8_t fill, uint8_t top, uint8_t left, uint8_t bottom,
                                  uint8_t right) {
  model_.scroll(true, lines, fill, top, left, bottom, right);
}

void ModelConsole::scrollWindowDown(uint8_t lines, uint8_t fill, uint8_t top, uint8_t left, uint8_t bottom,
                                    uint8_t right) {
  model_.scroll(false, lines, fill, top, left, bottom, right);
}

void ModelConsole::printDosString(std::string_view bytes) {
  for (char c : bytes) {
    // The '$' is not printed; without one, all the bytes are.
    if (c == '$') break;
    writeTeletype(static_cast<uint8_t>(c));
  }
}

void ModelConsole::storeCell(uint8_t row, uint8_t column, uint8_t character, uint8_t attribute) {
  // A position off the screen is ignored by store, and the cursor is not involved.
  model_.store(row, column, {character, attribute});
}

}  // namespace console
