// The PC console the viewer stands on: the BIOS text screen (page 0), keyboard and tick,
// DOS string output and program end, plus the few services this platform needs.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "vocabulary/geometry.h"

namespace console {

using vocab::Columns;  // the console's cells are the screen's: one geometry for all
using vocab::Rows;

struct ScreenModel;

// A key as the PC keyboard BIOS delivers it.
struct KeyEvent {
  uint8_t character = 0;
  uint8_t scan = 0;
  friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

struct CursorPosition {
  uint8_t row = 0;
  uint8_t column = 0;
  friend bool operator==(const CursorPosition&, const CursorPosition&) = default;
};

namespace mode {
inline constexpr uint8_t Colour80 = 3;
inline constexpr uint8_t Monochrome = 7;
inline constexpr uint8_t Unusable = 0xFF;  // no text screen of 80x25 to show
}  // namespace mode

class Console {
 public:
  virtual ~Console() = default;

  virtual uint8_t getVideoMode() = 0;
  virtual void setCursor(uint8_t row, uint8_t column) = 0;
  virtual CursorPosition getCursor() = 0;
  // `count` cells from the cursor along the row take character and attribute; the cursor stays.
  virtual void writeCell(uint8_t character, uint8_t attribute, uint16_t count) = 0;
  virtual void writeTeletype(uint8_t character) = 0;
  // lines 0 blanks the window; 1 moves it one row, the freed row blank in `fill`.
  virtual void scrollWindowUp(uint8_t lines, uint8_t fill, uint8_t top, uint8_t left, uint8_t bottom,
                              uint8_t right) = 0;
  virtual void scrollWindowDown(uint8_t lines, uint8_t fill, uint8_t top, uint8_t left, uint8_t bottom,
                                uint8_t right) = 0;
  virtual KeyEvent readKey() = 0;
  virtual std::optional<KeyEvent> peekKey() = 0;
  // Drops the keys typed ahead, as the wait directive does before it asks for one. A console
  // whose keys are pressed only when the program asks for them keeps them: none came early.
  virtual void discardTypedAhead() {
    while (peekKey()) readKey();
  }
  virtual uint32_t readTicks() = 0;  // ticks since midnight, about 18.2 a second
  // The bytes before the '$', as by writeTeletype (LF a row down, BEL sounds).
  virtual void printDosString(std::string_view bytes) = 0;
  virtual void terminate(int exitCode) = 0;

  // Text video memory: the cell at (row, column) takes the word, the cursor does not move.
  virtual void storeCell(uint8_t row, uint8_t column, uint8_t character, uint8_t attribute) = 0;
  // Sleep until readTicks() reaches `tick` or the count restarts at midnight.
  virtual void waitForTick(uint32_t tick) = 0;
  // Block until a key waits; it stays queued.
  virtual void waitForKey() = 0;
  // Hand the console to a child program in its normal modes, and take it back afterwards.
  virtual void releaseForChild() = 0;
  virtual void reclaimFromChild() = 0;
  // An outside source of events beside the keyboard (a watched file changed): while `fd` is set,
  // readKeyOrWake also returns when it becomes readable; the owner of `fd` drains it. -1 stops it.
  virtual void setWakeSource(int fd) { (void)fd; }
  // A key, as readKey gives it, or nothing when the wake source woke the wait first. A wake that
  // comes during another wait (a prompt's) is kept for the next call.
  virtual std::optional<KeyEvent> readKeyOrWake() { return readKey(); }
  // Show the screen again from the cells it holds, for a display that may have been disturbed
  // (Ctrl+L); nothing of the document is drawn again.
  virtual void repaint() {}

  // The screen's cells and cursor, for the cell writer's one-cell placements and writes, which
  // then cost no call each; null when the console keeps no such model.
  virtual ScreenModel* framebuffer() { return nullptr; }
};

}  // namespace console
