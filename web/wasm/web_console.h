// The console of the web page: a screen model the page draws, keys the page delivers and the
// page's clock. waitForKey and waitForTick are the only calls that hand control to the browser.
#pragma once

#include <deque>

#include "console/screen_model.h"

namespace web {

class WebConsole : public console::ModelConsole {
 public:
  // A key that arrives at `tick` (0: at once), taken in queue order either way. A key `asAsked`
  // is pressed as someone watching the screen presses it, when the viewer waits or looks for
  // one, so the wait directive never discards it as typed ahead: the keys of `--keys`.
  void pushKey(console::KeyEvent key, uint32_t tick, bool asAsked) { keys_.push_back({key, tick, asAsked}); }
  bool ended() const { return ended_; }

  uint8_t getVideoMode() override { return console::mode::Colour80; }
  console::KeyEvent readKey() override;
  std::optional<console::KeyEvent> peekKey() override;
  void discardTypedAhead() override;
  uint32_t readTicks() override;
  void terminate(int exitCode) override;
  void waitForTick(uint32_t tick) override;
  void waitForKey() override;
  // A page runs no programs.
  void releaseForChild() override {}
  void reclaimFromChild() override {}

 protected:
  void bell() override;

 private:
  struct QueuedKey {
    console::KeyEvent key;
    uint32_t tick;
    bool asAsked;
  };
  bool keyArrived();
  std::deque<QueuedKey> keys_;
  bool ended_ = false;
};

}  // namespace web
