// The console on a real terminal, through terminfo alone: the PC screen is kept as a cell
// model and, whenever the program is about to wait, the frame writer takes the terminal from
// the frame it shows to the model's in one write; keys are decoded from the terminal's bytes.
// It also lives as a terminal program should: it follows resizes, suspends on Ctrl+Z, and
// leaves the terminal in its normal modes however the process ends.
#pragma once

#include <unistd.h>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "console/screen_model.h"
#include "terminal/capabilities.h"
#include "terminal/cell_style.h"
#include "terminal/frame.h"
#include "terminal/frame_diff.h"
#include "terminal/key_strings.h"
#include "terminal/system.h"
#include "terminal/trace.h"

namespace terminal {

using console::CursorPosition;
using console::KeyEvent;

struct TerminalOptions {
  bool mouse = true;  // report the wheel; false leaves the mouse to the terminal
  int input = STDIN_FILENO;
  int output = STDOUT_FILENO;
  const charset::CodePage* page = &charset::cp437Page();  // the document's: the glyphs shown and typed
};

class TerminalConsole : public console::ModelConsole {
 public:
  explicit TerminalConsole(TerminalOptions options = {});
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
  void repaint() override;
  void setWakeSource(int fd) override { wakeFd_ = fd; }
  std::optional<KeyEvent> readKeyOrWake() override;

  // Why getVideoMode refused the terminal, for the line on standard error; empty when it did not.
  const std::string& refusal() const { return refusal_; }

  // Called each time the terminal has been brought up to date, just before the console waits.
  std::function<void()> onShown;

 protected:
  void bell() override;

 private:
  struct Armed;  // the signal handlers and the restore buffer, while the screen is the viewer's
  // Who gets the terminal: the shell at the exit or a suspend, a command, or a shell after a signal.
  enum class Leaving { exit, suspend, command, signal };

  void start();
  void flush();
  void buildFrame();
  void styledScroll(bool up, uint8_t lines, uint32_t dirtyBefore, uint8_t top, uint8_t left, uint8_t bottom,
                    uint8_t right);
  void enterTerminal();
  void leaveTerminal(Leaving leaving);
  std::string leaveSequence(Leaving leaving);
  std::string afterCommand() const;
  void programModes();
  void armRestore();
  void writeAll(const std::string& bytes);
  void readSize();
  void showTitle();
  // Waits up to timeoutMs (-1: no limit) for input, a signal or the wake source; reads what came.
  void waitForInput(int timeoutMs);
  // Waits for a key; with `wake`, returns false instead when the wake source has fired.
  bool waitForKeyOrWake(bool wake);
  void serviceSignals();
  void suspend();
  bool stopUntilContinued();
  void resize();
  bool decodePending(bool complete);
  void settleProbe();

  TerminalOptions options_;
  UniqueFd tty_;  // /dev/tty, when standard input or output is not the terminal
  int in_ = -1, out_ = -1;
  std::string refusal_;
  Capabilities caps_;
  KeyStrings keyStrings_;  // the entry's key strings, tried before the built-in sequences
  Trace trace_;            // VIEWER_TRACE's file, when it names one
  std::unique_ptr<Sequences> seq_;
  CellStyle style_;
  StyleOptions styleOptions_;
  std::unique_ptr<SavedModes> shellModes_;
  std::unique_ptr<Armed> armed_;
  uint8_t mode_ = console::mode::Unusable;
  bool started_ = false;
  bool ended_ = false;
  bool childOwnsScreen_ = false;  // after a command: its output stays until the key prompt is answered
  bool mouse_ = false;            // wheel reports are asked for
  bool titleStack_ = false;       // the old window title was pushed, to be popped at exit
  int wakeFd_ = -1;               // the outside event source, or -1
  bool woken_ = false;            // it became readable and no readKeyOrWake has reported it yet
  bool restyle_ = true;           // every row of the frame is styled again at the next flush
  int probeRow_ = 0;              // the row (1-based) of a cursor report still unanswered, or 0
  bool synchronized_ = false;     // the terminal said it has synchronized output: frames are bracketed
  int terminalRows_ = 0, terminalColumns_ = 0;
  std::string title_;          // the window title last set
  std::string pendingOutput_;  // a bell, the probe: written with the next frame
  std::string childText_;      // what was written over a command's output: the key prompt
  std::string pending_;        // input bytes not yet decoded
  std::chrono::steady_clock::time_point pendingSince_{};
  std::deque<KeyEvent> keys_;
  TermFrame next_;
  CursorPosition shownCursor_{};
  Shown shown_;
  std::string out_buffer_;
};

}  // namespace terminal
