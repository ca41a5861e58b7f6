// The console on a real terminal, through ncursesw: the PC screen is kept as a cell model and
// shown whenever the program is about to wait; keys are decoded from the terminal's bytes.
// It also lives as a terminal program should: it follows resizes, suspends on Ctrl+Z, and
// leaves the terminal in its normal modes however the process ends.
#pragma once

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <deque>
#include <functional>
#include <string>

#include "console/screen_model.h"

typedef struct screen SCREEN;

namespace console {

struct TerminalIo {
  int input = STDIN_FILENO;
  int output = STDOUT_FILENO;
};

class TerminalConsole : public ModelConsole {
 public:
  explicit TerminalConsole(TerminalIo io = {});
  ~TerminalConsole() override;
  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;

  uint8_t getVideoMode() override;
  void setCursor(uint8_t row, uint8_t column) override;
  void writeCell(uint8_t character, uint8_t attribute, uint16_t count) override;
  void writeTeletype(uint8_t character) override;
  void scrollWindowUp(uint8_t lines, uint8_t fill, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right) override;
  void scrollWindowDown(uint8_t lines, uint8_t fill, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right) override;
  void printDosString(std::string_view bytes) override;
  void storeCell(uint8_t row, uint8_t column, uint8_t character, uint8_t attribute) override;
  KeyEvent readKey() override;
  std::optional<KeyEvent> peekKey() override;
  uint32_t readTicks() override;
  void terminate(int exitCode) override;
  void waitForTick(uint32_t tick) override;
  void waitForKey() override;
  void releaseForChild() override;
  void reclaimFromChild() override;

  // Called each time the terminal has been brought up to date, just before the console waits.
  std::function<void()> onShown;

 protected:
  void bell() override;
  void scrolled(bool up, uint8_t top, uint8_t bottom, uint8_t left, uint8_t right) override;

 private:
  void start();
  void flush();
  void showCell(int row, int column, Cell cell);
  void leaveTerminal();
  void enterTerminal();
  void probeAmbiguousWidth();
  // Waits up to timeoutMs (-1: no limit) for input or a signal; reads what came.
  void waitForInput(int timeoutMs);
  void serviceSignals();
  void suspend();
  void resize();
  bool decodePending(bool complete);

  TerminalIo io_;
  FILE* out_ = nullptr;
  FILE* in_ = nullptr;
  SCREEN* screen_ = nullptr;
  uint8_t mode_ = mode::Unusable;
  bool started_ = false;
  bool ended_ = false;
  bool childOwnsScreen_ = false;  // after a command: its output stays until the key prompt is answered
  bool monochrome_ = false;
  bool brightColours_ = false;  // 16 colours: bright foregrounds as colours, not bold
  bool extraPair_ = false;      // a pair for every combination the terminal can show, numbered from 1
  bool utf8Locale_ = true;
  bool unicodeGlyphs_ = true;  // a UTF-8 locale on a terminal that draws every glyph one column wide
  std::string pending_;        // input bytes not yet decoded
  std::chrono::steady_clock::time_point pendingSince_{};
  std::deque<KeyEvent> keys_;
  // What curses has been given for each cell, so a flush hands it only the cells that changed;
  // rows outside `shownRows_` are not known and are given whole.
  ScreenModel shown_;
  uint32_t shownRows_ = 0;
};

}  // namespace console
