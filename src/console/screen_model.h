// The PC text screen as a plain framebuffer: 80x25 cells and the hardware cursor.
// Every screen operation of a console changes this model and nothing else; a terminal
// console shows the model, the virtual console lets tests read it.
#pragma once

#include <array>
#include <cstdint>

#include "console/console.h"

namespace console {

struct Cell {
  uint8_t character = ' ';
  uint8_t attribute = 0x07;
  friend bool operator==(const Cell&, const Cell&) = default;
};

struct ScreenModel {
  std::array<std::array<Cell, Columns>, Rows> cells{};
  CursorPosition cursor{};
  uint32_t dirtyRows = (1u << Rows) - 1;  // rows changed since the display last showed them

  void writeCells(uint8_t character, uint8_t attribute, uint16_t count);
  // Returns true for BEL, which the console sounds; nothing is written for it.
  bool teletype(uint8_t character);
  void scroll(bool up, uint8_t lines, uint8_t fill, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right);
  void store(uint8_t row, uint8_t column, Cell cell) {
    if (row >= Rows || column >= Columns) return;
    cells[row][column] = cell;
    markDirty(row);
  }
  void markDirty(int row) {
    if (!(dirtyRows & (1u << row))) dirtyRows |= 1u << row;  // mostly already set: no store then
  }
};

// The screen operations of a console, done on its model; keys, ticks and the rest are left to it.
class ModelConsole : public Console {
 public:
  void setCursor(uint8_t row, uint8_t column) override;
  CursorPosition getCursor() override { return model_.cursor; }
  void writeCell(uint8_t character, uint8_t attribute, uint16_t count) override;
  void writeTeletype(uint8_t character) override;
  void scrollWindowUp(uint8_t lines, uint8_t fill, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right) override;
  void scrollWindowDown(uint8_t lines, uint8_t fill, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right) override;
  void printDosString(std::string_view bytes) override;
  void storeCell(uint8_t row, uint8_t column, uint8_t character, uint8_t attribute) override;

  const ScreenModel& model() const { return model_; }
  ScreenModel* framebuffer() override { return &model_; }

 protected:
  virtual void bell() = 0;
  ScreenModel model_;
};

}  // namespace console
