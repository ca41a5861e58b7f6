// The frame writer: the bytes that take a terminal from the frame it shows to the next one,
// with scrolls found by comparing rows, one SGR per change of rendition and the cheapest moves.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "terminal/capabilities.h"
#include "terminal/frame.h"

namespace terminal {

// A few bytes of control sequence on the stack, so that moves are weighed without allocating.
// A candidate that would not fit is never the shortest.
class Short {
 public:
  void add(std::string_view s) {
    if (s.size() > sizeof bytes_ - size_) {
      full_ = true;
      return;
    }
    std::memcpy(bytes_ + size_, s.data(), s.size());
    size_ += s.size();
  }
  void addNumber(int n);
  size_t size() const { return full_ ? SIZE_MAX : size_; }
  bool empty() const { return size_ == 0 && !full_; }
  std::string_view view() const { return {bytes_, size_}; }

 private:
  char bytes_[48];
  size_t size_ = 0;
  bool full_ = false;
};

// A parameterised string of the common shape prefix, number, [middle, number,] suffix, as
// expanding it at a few values shows, so that a frame needs no terminfo call for it.
struct Numbered {
  bool plain = false;
  int params = 1, offset = 0;  // offset: 1 where the string counts from 1 (%i)
  std::string prefix, middle, suffix;
  static Numbered of(const std::string& cap, int params);
  void append(Short& out, int a, int b = 0) const {
    out.add(prefix);
    out.addNumber(a + offset);
    if (params == 2) {
      out.add(middle);
      out.addNumber(b + offset);
    }
    out.add(suffix);
  }
};

// The capabilities with their parameterised strings understood once, so that a frame costs no
// terminfo parsing for the moves it weighs.
class Sequences {
 public:
  explicit Sequences(const Capabilities& caps);
  const Capabilities& caps() const { return caps_; }

  // Each appends the expanded string to `out` (nothing when the terminal lacks it).
  void cup(Short& out, int row, int column) const { expandTo(out, cup_, caps_.cup, row, column); }
  void hpa(Short& out, int column) const { expandTo(out, hpa_, caps_.hpa, column); }
  void vpa(Short& out, int row) const { expandTo(out, vpa_, caps_.vpa, row); }
  void cub(Short& out, int n) const { expandTo(out, cub_, caps_.cub, n); }
  void cuf(Short& out, int n) const { expandTo(out, cuf_, caps_.cuf, n); }
  void cuu(Short& out, int n) const { expandTo(out, cuu_, caps_.cuu, n); }
  void cud(Short& out, int n) const { expandTo(out, cud_, caps_.cud, n); }
  void indn(Short& out, int n) const { expandTo(out, indn_, caps_.indn, n); }
  void rin(Short& out, int n) const { expandTo(out, rin_, caps_.rin, n); }
  std::string cup(int row, int column) const;
  std::string csr(int top, int bottom) const;
  // The SGR that takes the terminal from pen `from` (unknown when !known) to `to`; true when it
  // is the terminal's own sgr0, which on many terminals also leaves the line-drawing set.
  bool pen(std::string& out, Pen from, bool known, Pen to) const;
  // The fewest bytes a move to the right along a row can take (0: not known), so that writing
  // over a gap that costs no more needs no move weighed.
  size_t shortestForward() const { return shortestForward_; }
  // The terminal's byte for a line-drawing letter (q for a horizontal line), or 0 when it has none.
  char lineDrawing(char letter) const { return acs_[static_cast<uint8_t>(letter) & 0x7F]; }
  // Moves already weighed, by a key of their ends and the scroll region they met: frames weigh
  // the same few moves again and again.
  const Short* knownMove(uint64_t key) const {
    const MoveMemo& m = moves_[slot(key)];
    return m.key == key + 1 ? &m.move : nullptr;
  }
  void learnMove(uint64_t key, const Short& move) { moves_[slot(key)] = {key + 1, move}; }

 private:
  void expandTo(Short& out, const Numbered& form, const std::string& cap, int a, int b = 0) const;
  Capabilities caps_;
  Numbered cup_, hpa_, vpa_, cub_, cuf_, cuu_, cud_, indn_, rin_;
  size_t shortestForward_ = 0;
  // SGR parameters when every rendition string is a plain CSI ... m, so changes merge into one.
  bool merged_ = false;
  std::string fgParam_[16], bgParam_[16], boldParam_, blinkParam_, revParam_, ulParam_;
  std::string fgString_[16], bgString_[16];
  char acs_[128] = {};
  struct MoveMemo {
    uint64_t key = 0;  // the move's key + 1; 0: empty
    Short move;
  };
  static size_t slot(uint64_t key) { return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 56); }
  std::array<MoveMemo, 256> moves_{};
};

// Appends to `out` the bytes that take the terminal from `shown` to `next`, and makes `shown`
// what the terminal then shows and is in. The terminal is shown.terminalRows x terminalColumns.
void diff(Shown& shown, const TermFrame& next, Sequences& seq, std::string& out);

// The same, for tests: a fresh Sequences from the capabilities.
std::string diff(Shown& shown, const TermFrame& next, const Capabilities& caps);

}  // namespace terminal
