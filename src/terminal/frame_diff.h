// The frame writer: the bytes that take a terminal from the frame it shows to the next one,
// with scrolls found by comparing rows, one SGR per change of rendition and the cheapest moves.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "terminal/capabilities.h"
#include "terminal/frame.h"

namespace terminal {

// The capabilities with their parameterised strings expanded once and kept, so that a frame
// costs no terminfo parsing for the moves it weighs.
class Sequences {
 public:
  explicit Sequences(const Capabilities& caps);
  const Capabilities& caps() const { return caps_; }

  const std::string& cup(int row, int column);
  const std::string& hpa(int column) { return cached(hpa_, caps_.hpa, column); }
  const std::string& vpa(int row) { return cached(vpa_, caps_.vpa, row); }
  const std::string& cub(int n) { return cached(cub_, caps_.cub, n); }
  const std::string& cuf(int n) { return cached(cuf_, caps_.cuf, n); }
  const std::string& cuu(int n) { return cached(cuu_, caps_.cuu, n); }
  const std::string& cud(int n) { return cached(cud_, caps_.cud, n); }
  const std::string& indn(int n) { return cached(indn_, caps_.indn, n); }
  const std::string& rin(int n) { return cached(rin_, caps_.rin, n); }
  std::string csr(int top, int bottom) const;
  // The SGR that takes the terminal from pen `from` (unknown when !known) to `to`; true when it
  // is the terminal's own sgr0, which on many terminals also leaves the line-drawing set.
  bool pen(std::string& out, Pen from, bool known, Pen to) const;
  // The terminal's byte for a line-drawing letter (q for a horizontal line), or 0 when it has none.
  char lineDrawing(char letter) const { return acs_[static_cast<uint8_t>(letter) & 0x7F]; }

 private:
  const std::string& cached(std::vector<std::string>& cache, const std::string& cap, int n);
  Capabilities caps_;
  std::unordered_map<int, std::string> cup_;  // only the few places a session moves to
  std::vector<std::string> hpa_, vpa_, cub_, cuf_, cuu_, cud_, indn_, rin_;
  // SGR parameters when every rendition string is a plain CSI ... m, so changes merge into one.
  bool merged_ = false;
  std::string fgParam_[16], bgParam_[16], boldParam_, blinkParam_, revParam_, ulParam_;
  std::string fgString_[16], bgString_[16];
  char acs_[128] = {};
};

// Appends to `out` the bytes that take the terminal from `shown` to `next`, and makes `shown`
// what the terminal then shows and is in. The terminal is shown.terminalRows x terminalColumns.
void diff(Shown& shown, const Frame& next, Sequences& seq, std::string& out);

// The same, for tests: a fresh Sequences from the capabilities.
std::string diff(Shown& shown, const Frame& next, const Capabilities& caps);

// The UTF-8 (or, below 0x80, ASCII) bytes of a glyph.
void appendUtf8(std::string& out, char32_t c);

}  // namespace terminal
