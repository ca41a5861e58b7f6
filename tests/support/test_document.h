// What behaviour tests stand on: a small document built from text through the converter and
// the reader, the virtual console with queued keys, and the real viewer code.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "console/virtual_console.h"
#include "document/image.h"
#include "viewer/viewer.h"

namespace testing_support {

// A document from text with LF (or CR LF) line ends, packed and read back as a shipped image is.
document::DocumentImage makeDocument(std::string_view text, std::string_view title = "Test");

// Lines "line 1" ... "line n", each with its number, joined with LF.
std::string numberedLines(int n);

// n lines "line i" (i from 0), with the lines in `marked` holding what it gives them instead.
std::string linesWith(int n, const std::map<int, std::string>& marked);

// A folder of its own for a test's files, removed with everything in it at the end.
struct Scratch {
  Scratch();
  ~Scratch();
  std::string path(const std::string& name) const { return (dir / name).string(); }
  std::filesystem::path dir;
};

std::string readAll(const std::string& path);

namespace keys {
using console::KeyEvent;
inline constexpr KeyEvent Esc{0x1B, 0x01}, Enter{0x0D, 0x1C}, Backspace{0x08, 0x0E}, Space{0x20, 0x39};
inline constexpr KeyEvent Up{0, 0x48}, Down{0, 0x50}, Left{0, 0x4B}, Right{0, 0x4D};
inline constexpr KeyEvent Home{0, 0x47}, End{0, 0x4F}, PgUp{0, 0x49}, PgDn{0, 0x51};
inline constexpr KeyEvent Ins{0, 0x52}, Del{0, 0x53};
// Ctrl+C as a terminal delivers it: Esc (the key decoder maps it so, as a Linux reader expects).
inline constexpr KeyEvent CtrlC{0x1B, 0x01};
inline constexpr KeyEvent CtrlS{0x13, 0x1F}, AltS{0, 0x1F}, CtrlU{0x15, 0x16}, AltU{0, 0x16};
inline constexpr KeyEvent ShiftF1{0, 0x54};
constexpr KeyEvent F(int n) { return {0, static_cast<uint8_t>(0x3B + n - 1)}; }
KeyEvent typed(char c);  // the key that types c on a US keyboard
}  // namespace keys

// The viewer on the virtual console, ready for keys.
struct Session {
  explicit Session(std::string_view text, viewer::Options options = {}, uint8_t videoMode = 3);
  explicit Session(document::DocumentImage doc, viewer::Options options = {}, uint8_t videoMode = 3);

  Session& press(console::KeyEvent key, uint32_t tick = 0);
  Session& press(std::initializer_list<console::KeyEvent> keys);
  Session& type(std::string_view text);

  // Runs from program start until the viewer ends or the console runs out of keys or ticks.
  void run();

  std::string row(int r) const { return console.rowText(r); }
  std::string rowStart(int r, size_t n) const { return row(r).substr(0, n); }
  uint8_t attribute(int r, int c) const { return console.cell(r, c).attribute; }
  console::CursorPosition cursor() const { return console.model().cursor; }

  console::VirtualConsole console;
  viewer::Viewer viewer;
  bool ended = false;  // the viewer ended by itself rather than running out of input
};

}  // namespace testing_support
