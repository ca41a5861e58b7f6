// A console for tests and exports: the screen model, a queue of keys with arrival ticks,
// and a tick clock that a wait advances at once. When the program waits for a key that
// will never come, or for a tick past the budget (for an export, for any tick once the keys
// are spent), the run ends with ConsoleExhausted.
#pragma once

#include <deque>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "console/screen_model.h"

namespace console {

struct ConsoleExhausted : std::exception {
  const char* what() const noexcept override { return "the virtual console has no more keys or ticks"; }
};

class VirtualConsole : public ModelConsole {
 public:
  explicit VirtualConsole(uint8_t videoMode = mode::Colour80) : videoMode_(videoMode) {}

  // A key that arrives at `tick`, or at once (it is taken in queue order either way).
  void pushKey(KeyEvent key, uint32_t tick = 0) { keys_.push_back({key, tick}); }
  void setTicks(uint32_t now) { now_ = now; }
  void setTickBudget(uint32_t lastTick) { budget_ = lastTick; }
  void setVideoMode(uint8_t videoMode) { videoMode_ = videoMode; }
  // How the queued keys come. TypedAhead: each at its tick whether the program asks or not, as
  // a keyboard's buffer holds them, so a wait directive discards those that came before it.
  // AsAsked: as someone watching the screen presses them, each when the program next waits or
  // looks for a key (not before its tick), so none is ever typed ahead and none is discarded.
  enum class Arrival { TypedAhead, AsAsked };
  void setArrival(Arrival arrival) { arrival_ = arrival; }
  // Once the keys are spent, a wait for time ends the run as a wait for a key does: an export
  // shows the screen its keys lead to, not one a clock would reach later.
  void setEndWhenKeysSpent(bool on) { endWhenKeysSpent_ = on; }
  // Window scrolls and cursor placements allowed between two looks at the keyboard or the
  // clock; past them the program is taken to be busy for ever, and the run ends.
  void setOperationBudget(uint64_t operations) { operationBudget_ = operationsLeft_ = operations; }

  uint8_t getVideoMode() override { return videoMode_; }
  KeyEvent readKey() override;
  std::optional<KeyEvent> peekKey() override;
  void discardTypedAhead() override;
  uint32_t readTicks() override { return now_ % TicksPerDay; }
  void printDosString(std::string_view bytes) override;
  void terminate(int exitCode) override;
  void waitForTick(uint32_t tick) override;
  void waitForKey() override;
  void releaseForChild() override { ++childRuns_; }
  void setCursor(uint8_t row, uint8_t column) override {
    spend();
    ModelConsole::setCursor(row, column);
  }
  void scrollWindowUp(uint8_t lines, uint8_t fill, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right) override {
    spend();
    ModelConsole::scrollWindowUp(lines, fill, top, left, bottom, right);
  }
  void scrollWindowDown(uint8_t lines, uint8_t fill, uint8_t top, uint8_t left, uint8_t bottom,
                        uint8_t right) override {
    spend();
    ModelConsole::scrollWindowDown(lines, fill, top, left, bottom, right);
  }
  void reclaimFromChild() override {}
  void repaint() override { ++repaints_; }

  // Called before each key is handed out, with the number of keys read so far, so a test can
  // mark the screen and see whether the next command draws over the mark.
  std::function<void(int keysRead)> beforeKey;
  // For readKeyOrWake: true when the wake source has fired before key read number `keysRead`.
  std::function<bool(int keysRead)> wakeBefore;
  std::optional<KeyEvent> readKeyOrWake() override;

  // What a test looks at.
  Cell cell(int row, int column) const { return model_.cells[row][column]; }
  std::string rowText(int row) const;  // the row's characters as bytes
  uint32_t now() const { return now_; }
  size_t keysLeft() const { return keys_.size(); }
  const std::string& dosOutput() const { return dosOutput_; }
  int bells() const { return bells_; }
  bool terminated() const { return terminated_; }
  int exitCode() const { return exitCode_; }
  int childRuns() const { return childRuns_; }
  int repaints() const { return repaints_; }
  int keyReads() const { return keyReads_; }
  bool spun() const { return spun_; }              // the run ended on the operation budget
  bool outOfTicks() const { return outOfTicks_; }  // the run ended on the tick budget

  static constexpr uint32_t TicksPerDay = 0x1800B0;

 protected:
  void bell() override { ++bells_; }

 private:
  struct QueuedKey {
    KeyEvent key;
    uint32_t tick;
  };
  uint8_t videoMode_;
  std::deque<QueuedKey> keys_;
  uint32_t now_ = 0;
  uint32_t budget_ = 0xFFFFFFFF;
  Arrival arrival_ = Arrival::TypedAhead;
  bool endWhenKeysSpent_ = false;
  std::string dosOutput_;
  int bells_ = 0;
  bool terminated_ = false;
  int exitCode_ = -1;
  int childRuns_ = 0;
  int repaints_ = 0;
  int keyReads_ = 0;
  uint64_t operationBudget_ = 2'000'000;
  uint64_t operationsLeft_ = operationBudget_;
  bool spun_ = false;
  bool outOfTicks_ = false;

  void spend() {
    if (operationsLeft_ == 0 || --operationsLeft_ == 0) {
      spun_ = true;
      throw ConsoleExhausted{};
    }
  }
  void consulted() { operationsLeft_ = operationBudget_; }
};

}  // namespace console
