// The web console's keys and waits; the screen operations are the model console's.
#include "web_console.h"

#include "imports.h"

namespace web {

bool WebConsole::keyArrived() { return !keys_.empty() && keys_.front().tick <= readTicks(); }

console::KeyEvent WebConsole::readKey() {
  waitForKey();
  const console::KeyEvent key = keys_.front().key;
  keys_.pop_front();
  return key;
}

std::optional<console::KeyEvent> WebConsole::peekKey() {
  if (!keyArrived()) return std::nullopt;
  return keys_.front().key;
}

// The browser's keys typed ahead, up to the first key of the script, which is never early.
void WebConsole::discardTypedAhead() {
  while (keyArrived() && !keys_.front().asAsked) keys_.pop_front();
}

uint32_t WebConsole::readTicks() { return pageTicks(); }

void WebConsole::terminate(int) {
  ended_ = true;
  pageEnded();
}

void WebConsole::waitForKey() {
  while (!keyArrived()) pageWaitKey(keys_.empty() ? -1 : static_cast<int32_t>(keys_.front().tick));
}

void WebConsole::waitForTick(uint32_t tick) {
  // The page may wake early; the count restarting at midnight ends the wait as on the PC.
  const uint32_t start = readTicks();
  for (uint32_t now = start; now < tick && now >= start; now = readTicks()) pageWaitTick(tick);
}

void WebConsole::bell() { pageBell(); }

}  // namespace web
