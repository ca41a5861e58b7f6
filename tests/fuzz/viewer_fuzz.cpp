// The whole viewer on the virtual console. The input makes a document rich in markup and a
// key sequence with arrival ticks; the run must end within bounds of operations and ticks,
// keep every placement on the screen, and never be busy without looking at keys or the clock.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "console/virtual_console.h"
#include "output/file_layer.h"
#include "support/test_document.h"
#include "viewer/viewer.h"

namespace {

// The console with every placement checked.
class CheckedConsole : public console::VirtualConsole {
 public:
  void setCursor(uint8_t row, uint8_t column) override {
    if (row >= vocab::Rows || column >= vocab::Columns) std::abort();
    VirtualConsole::setCursor(row, column);
  }
};

constexpr char alphabet[] = "~~~~//##{}}0123456789ABCDEFabcdefUDTSBZQONWXHFPR x\n\n\n";

console::KeyEvent keyFrom(uint8_t b) {
  static constexpr console::KeyEvent keys[] = {
      {0, 0x51},   {0, 0x49},   {0, 0x48},    {0, 0x50},    {0, 0x4B},    {0, 0x4D},    {0, 0x47},
      {0, 0x4F},   {0, 0x3B},   {0, 0x3D},    {0, 0x44},    {0x13, 0x1F}, {0x15, 0x16}, {0, 0x52},
      {0, 0x53},   {' ', 0x39}, {'s', 0x1F},  {'f', 0x21},  {'c', 0x2E},  {'n', 0x31},  {'t', 0x14},
      {'a', 0x1E}, {'1', 0x02}, {0x0D, 0x1C}, {0x08, 0x0E}, {0x1B, 0x01},
  };
  return keys[b % (sizeof keys / sizeof keys[0])];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const size_t textBytes = std::min<size_t>(size / 2 + data[0] % 64, size);
  std::string text;
  for (size_t i = 1; i < textBytes; ++i) {
    const uint8_t b = data[i];
    text += b < 200 ? alphabet[b % (sizeof alphabet - 1)] : static_cast<char>(b);
  }
  text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
  if (text.size() > 20000) text.resize(20000);

  document::DocumentImage doc;
  try {
    doc = testing_support::makeDocument(text);
  } catch (const std::exception&) {
    return 0;
  }
  CheckedConsole console;
  console.setTickBudget(50000);
  uint32_t tick = 0;
  for (size_t i = textBytes; i + 1 < size; i += 2) {
    tick += data[i + 1] % 32;
    console.pushKey(keyFrom(data[i]), tick);
  }
  output::NoFiles files;  // a fuzzed T writes nowhere
  viewer::Viewer viewer(console, std::move(doc), {.commandsAllowed = false});
  viewer.files = &files;
  try {
    viewer.run();
  } catch (const console::ConsoleExhausted&) {
  }
  if (console.spun()) std::abort();  // busy without ever looking at the keyboard or the clock
  if (!console.terminated() && console.keysLeft() > 0 && !console.outOfTicks()) std::abort();  // keys left unread
  return 0;
}
