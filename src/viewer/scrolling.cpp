// One-line scrolls, and the timed scrolling that repeats them at a pace taken from the tick.
#include "viewer/viewer.h"

namespace viewer {

using vocab::Entry;

bool Viewer::canLineDown() const {
  const int16_t lineCount = static_cast<int16_t>(doc.lineCount);
  return lineCount > vocab::BodyRows && view.topLine < lineCount - lastPageSpan;
}

// Precondition: topLine >= 1. The new line is drawn from its first byte, whatever columnOffset is.
vocab::Drawing Viewer::lineUp() {
  view.topLine = static_cast<int16_t>(view.topLine - 1);
  drawn_.add(view);  // a one-line scroll is a drawing of the view it moves to
  screen.scrollBodyDown(view.textAttribute);
  view.drawRow = vocab::FirstBodyRow;
  return renderer.drawLine(doc.lineStart(view.topLine));
}

vocab::Drawing Viewer::lineDown() {
  if (!canLineDown()) return std::nullopt;
  view.topLine = static_cast<int16_t>(view.topLine + 1);
  drawn_.add(view);
  screen.scrollBodyUp(view.textAttribute);
  view.drawRow = vocab::LastBodyRow;
  return renderer.drawLine(doc.lineStart(view.topLine + vocab::BodyRows - 1));
}

Turn Viewer::lineUpKey() {
  if (view.topLine == 0) return {Entry::requestTurn};
  if (vocab::Drawing abandoned = lineUp()) return *abandoned;
  return {Entry::statusTurn};
}

Turn Viewer::lineDownKey() {
  if (vocab::Drawing abandoned = lineDown()) return *abandoned;
  return {Entry::statusTurn};
}

Turn Viewer::autoScrollDownKey() { return autoScroll(0); }
Turn Viewer::autoScrollUpKey() { return autoScroll(1); }

// Sleeps until the running tick count reaches the next multiple of the period (or restarts at
// midnight). With the Linux keys the keyboard is looked at once a tick, for Esc only: false when
// it came, which ends the viewer at once; every other key waits for the step.
bool Viewer::waitForStep() {
  const uint32_t start = console.readTicks();
  const uint32_t high = start >> 16, low = start & tickMask;
  const uint32_t period = 0x10000u - tickMask;
  for (;;) {
    const uint32_t now = console.readTicks();
    if (now >> 16 != high || (now & tickMask) != low) return true;
    if (!linuxKeys_) {  // the PC's way: asleep until the step is due
      console.waitForTick((now & ~(period - 1)) + period);
      continue;
    }
    const std::optional<console::KeyEvent> key = console.peekKey();
    keyboardConsulted();
    if (key && key->character == vocab::character::Esc) return false;
    console.waitForTick(now + 1);
  }
}

Turn Viewer::autoScroll(uint8_t direction) {
  tickMask = 0xFFF8;
  auto endOnKey = [&]() -> Turn {
    view.autoScrollRequest = vocab::request::None;
    return {Entry::statusTurn};  // the key that ended the run is still waiting: it is the next command
  };
  for (;;) {
    bool waitNow = false;
    while (!waitNow) {
      const std::optional<console::KeyEvent> key = console.peekKey();
      keyboardConsulted();
      if (!key) break;
      if (key->scan == scan::Ins) {
        console.readKey();
        if (tickMask != 0xFFFF) tickMask = static_cast<uint16_t>(tickMask >> 1 | 0x8000);
      } else if (key->scan == scan::Del) {
        console.readKey();
        if (tickMask != 0xFF00) tickMask = static_cast<uint16_t>(tickMask << 1);
      } else if (key->character == ' ') {
        console.readKey();
        console.waitForKey();  // paused until a key comes
        if (console.peekKey()->character != ' ') return endOnKey();
        console.readKey();
        waitNow = true;  // the key check is not repeated before this wait
      } else {
        return endOnKey();
      }
    }
    if (!waitForStep()) return {Entry::quitViewer};  // without the step that was due
    if (direction == 0) {
      if (vocab::Drawing abandoned = lineDown()) return *abandoned;
      noteWaitKeys();
      if (view.autoScrollRequest != vocab::request::None && view.autoScrollRequest != vocab::request::ScrollDown)
        return {Entry::statusTurn};
    } else {
      if (view.topLine == 0) return {Entry::requestTurn};
      if (vocab::Drawing abandoned = lineUp()) return *abandoned;
      noteWaitKeys();
      if (view.autoScrollRequest != vocab::request::None && view.autoScrollRequest != vocab::request::ScrollUp)
        return {Entry::statusTurn};
    }
  }
}

}  // namespace viewer
