// The console on a real terminal, through ncursesw: the PC screen is kept as a cell model and
// shown whenever the program is about to wait; keys are decoded from the terminal's bytes.
#pragma once

#include <chrono>
#include <deque>
#include <string>

#include "console/screen_model.h"

namespace console {

class TerminalConsole : public ModelConsole {
 public:
  TerminalConsole();
  ~TerminalConsole() override;
  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;

  uint8_t getVideoMode() override;
  void setCursor(uint8_t row, uint8_t column) override;
  void writeCell(uint8_t character, uint8_t attribute, uint16_t count) override;
  void writeTeletype(uint8_t character) override;
  void scrollWindowUp(uint8_t lines, uint8_t fill, uint8_t top, uint8_t left, uint8_t bottom,
                      uint8_t right) override;
  void scrollWindowDown(uint8_t lines, uint8_t fill, uint8_t top, uint8_t left, uint8_t bottom,
                        uint8_t right) override;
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

 protected:
  void bell() override;

 private:
  void start();
  void flush();
  void readInput(int timeoutMs);
  bool decodePending(bool complete);
  void leaveTerminal();
  void enterTerminal();

  uint8_t mode_ = mode::Unusable;
  bool started_ = false;
  bool ended_ = false;
  bool childOwnsScreen_ = false;  // after a command: its output stays until the key prompt is answered
  bool monochrome_ = false;
  bool brightColours_ = false;  // 16 colours: bright foregrounds as colours, not bold
  bool extraPair_ = false;      // pair numbers start at 1, else pair 0 is black on black
  std::string pending_;         // input bytes not yet decoded
  std::chrono::steady_clock::time_point pendingSince_{};
  std::deque<KeyEvent> keys_;
};

}  // namespace console
