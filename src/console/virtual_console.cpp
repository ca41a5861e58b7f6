/*
 * Plays a scripted session: keys wait in a queue with arrival ticks, and time moves only when told
 * to. A wait jumps the clock straight to its target, and one that cannot be met throws
 * ConsoleExhausted through the caller. Peeks and waits first refill the operation budget through
 * consulted().
 */
#include "console/virtual_console.h"

#include <algorithm>

namespace console {

KeyEvent VirtualConsole::readKey() {
  // Throws on an empty queue, so front() below has a key even on the last read.
  waitForKey();
  if (beforeKey) beforeKey(keyReads_);
  const KeyEvent key = keys_.front().key;
  keys_.pop_front();
  ++keyReads_;
  return key;
}

std::optional<KeyEvent> VirtualConsole::readKeyOrWake() {
  if (wakeBefore && wakeBefore(keyReads_)) return std::nullopt;
  return readKey();
}

std::optional<KeyEvent> VirtualConsole::peekKey() {
  consulted();
  // A key due at tick 50 stays hidden while now_ is 49.
  if (keys_.empty() || keys_.front().tick > now_) return std::nullopt;
  return keys_.front().key;
}

void VirtualConsole::discardTypedAhead() {
  if (arrival_ == Arrival::TypedAhead) ModelConsole::discardTypedAhead();
}

void VirtualConsole::printDosString(std::string_view bytes) {
  dosOutput_.append(bytes.substr(0, bytes.find('$')));
  ModelConsole::printDosString(bytes);
}

void VirtualConsole::terminate(int exitCode) {
  terminated_ = true;
  exitCode_ = exitCode;
}

void VirtualConsole::waitForTick(uint32_t tick) {
  consulted();
  if (endWhenKeysSpent_ && keys_.empty()) throw ConsoleExhausted{};
  if (tick > budget_) {
    outOfTicks_ = true;
    throw ConsoleExhausted{};
  }
  // A tick already past leaves the clock alone; it never runs backwards.
  now_ = std::max(now_, tick);
}

void VirtualConsole::waitForKey() {
  consulted();
  if (keys_.empty()) throw ConsoleExhausted{};
  now_ = std::max(now_, keys_.front().tick);
}

std::string VirtualConsole::rowText(int row) const {
  std::string text;
  for (const Cell& c : model_.cells[row]) text.push_back(static_cast<char>(c.character));
  return text;
}

}  // namespace console
