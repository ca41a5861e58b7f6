// The frame writer: a pure function of the frame the terminal shows, the next frame and the
// terminal's capabilities. It finds a body scroll by comparing rows (as mosh's display does),
// keeps the scroll region it set, writes each changed row by the cheapest of a few plans and
// parks the cursor; rows whose stamps match are known equal without a comparison.
#include "terminal/frame_diff.h"

#include <term.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#include <utility>

#include "charset/utf8.h"

#undef bell
#undef lines
#undef columns

namespace terminal {

namespace {

constexpr char Esc = '\x1b';

std::string expand(const std::string& cap, int a, int b = 0) {
  if (cap.empty()) return {};
  const char* s = tiparm(cap.c_str(), a, b);
  return s ? std::string(s) : std::string();
}

// The parameters of a plain SGR (ESC [ params m), or false.
bool sgrParams(const std::string& s, std::string& params) {
  if (s.size() < 3 || s[0] != Esc || s[1] != '[' || s.back() != 'm') return false;
  params = s.substr(2, s.size() - 3);
  return params.find_first_not_of("0123456789;") == std::string::npos && !params.empty();
}

// The plain shape read straight from the string, where its only codes are %i, %% and %pN%d with
// the parameters in order: nearly every entry's moves are so, and each tiparm call costs about
// 2,400 instructions at start-up. Anything else is left to the expansions.
bool readPlain(const std::string& cap, int params, Numbered& form) {
  int next = 1;                        // the parameter expected next
  auto part = [&]() -> std::string& {  // the text between the parameters read so far
    return next == 1 ? form.prefix : next == 2 && params == 2 ? form.middle : form.suffix;
  };
  for (size_t i = 0; i < cap.size(); ++i) {
    if (cap[i] != '%') {
      part() += cap[i];
      continue;
    }
    const std::string_view code = std::string_view(cap).substr(i + 1);
    if (code.starts_with("%")) {
      part() += '%';
      i += 1;
    } else if (code.starts_with("i") && next == 1 && form.offset == 0) {
      form.offset = 1;
      i += 1;
    } else if (next <= params && code.size() >= 4 && code[0] == 'p' && code[1] == '0' + next && code[2] == '%' &&
               code[3] == 'd') {
      ++next;
      i += 4;
    } else {
      return false;
    }
  }
  return next == params + 1;
}

}  // namespace

// ---- Sequences ----

Sequences::Sequences(const Capabilities& caps) : caps_(caps) {
  const int colours = std::min(caps.colors, 16);
  merged_ = true;
  // The colour strings of the xterm family, which most entries share, are known without tiparm.
  const bool xtermColours = caps.setaf == "\x1b[%?%p1%{8}%<%t3%p1%d%e%p1%{16}%<%t9%p1%{8}%-%d%e38;5;%p1%d%;m" &&
                            caps.setab == "\x1b[%?%p1%{8}%<%t4%p1%d%e%p1%{16}%<%t10%p1%{8}%-%d%e48;5;%p1%d%;m";
  Numbered fg, bg;  // or of the plain shape, as the 8-colour entries' \E[3%p1%dm
  const bool plainColours = !xtermColours && readPlain(caps.setaf, 1, fg) && readPlain(caps.setab, 1, bg);
  for (int i = 0; i < colours; ++i) {
    if (xtermColours) {
      fgString_[i] = "\x1b[" + (i < 8 ? "3" + std::to_string(i) : "9" + std::to_string(i - 8)) + "m";
      bgString_[i] = "\x1b[" + (i < 8 ? "4" + std::to_string(i) : "10" + std::to_string(i - 8)) + "m";
    } else if (plainColours) {
      Short f, b;
      fg.append(f, i);
      bg.append(b, i);
      fgString_[i] = f.view();
      bgString_[i] = b.view();
    } else {
      fgString_[i] = expand(caps.setaf, i);
      bgString_[i] = expand(caps.setab, i);
    }
    merged_ = merged_ && sgrParams(fgString_[i], fgParam_[i]) && sgrParams(bgString_[i], bgParam_[i]);
  }
  for (auto [cap, param] : {std::pair{&caps.bold, &boldParam_}, std::pair{&caps.blink, &blinkParam_},
                            std::pair{&caps.rev, &revParam_}, std::pair{&caps.smul, &ulParam_}})
    merged_ = merged_ && (cap->empty() || sgrParams(*cap, *param));
  for (size_t i = 0; i + 1 < caps.acsc.size(); i += 2)
    acs_[static_cast<uint8_t>(caps.acsc[i]) & 0x7F] = caps.acsc[i + 1];
  cup_ = Numbered::of(caps.cup, 2);
  for (auto [form, cap] : {std::pair{&hpa_, &caps.hpa}, std::pair{&vpa_, &caps.vpa}, std::pair{&cub_, &caps.cub},
                           std::pair{&cuf_, &caps.cuf}, std::pair{&cuu_, &caps.cuu}, std::pair{&cud_, &caps.cud},
                           std::pair{&indn_, &caps.indn}, std::pair{&rin_, &caps.rin}})
    *form = Numbered::of(*cap, 1);
  size_t shortest = caps.cuf1.empty() ? SIZE_MAX : caps.cuf1.size();
  bool known = true;
  for (auto [form, cap] : {std::pair{&cup_, &caps.cup}, std::pair{&hpa_, &caps.hpa}, std::pair{&cuf_, &caps.cuf}}) {
    if (cap->empty()) continue;
    known = known && form->plain;
    Short least;  // the fewest digits
    form->append(least, 0, 0);
    shortest = std::min(shortest, least.size());
  }
  shortestForward_ = known && shortest != SIZE_MAX ? shortest : 0;
}

void Short::addNumber(int n) {
  char digits[12];
  size_t k = sizeof digits;
  unsigned v = n < 0 ? 0u : static_cast<unsigned>(n);
  do {
    digits[--k] = static_cast<char>('0' + v % 10);
    v /= 10;
  } while (v);
  add(std::string_view(digits + k, sizeof digits - k));
}

Numbered Numbered::of(const std::string& cap, int params) {
  Numbered form;
  form.params = params;
  if (cap.empty()) return form;
  if (Numbered read = form; readPlain(cap, params, read)) {
    read.plain = true;
    return read;
  }
  // A sample whose two numbers tell the parameters apart, then values where the digit count changes.
  static constexpr int probes[][2] = {{0, 9}, {99, 0}};
  const std::string sample = expand(cap, 7, 13);
  for (int offset : {0, 1}) {
    const std::string first = std::to_string(7 + offset), second = std::to_string(13 + offset);
    const size_t at = sample.find(first);
    if (at == std::string::npos) continue;
    form.offset = offset;
    form.prefix = sample.substr(0, at);
    if (params == 2) {
      const size_t at2 = sample.find(second, at + first.size());
      if (at2 == std::string::npos) continue;
      form.middle = sample.substr(at + first.size(), at2 - at - first.size());
      form.suffix = sample.substr(at2 + second.size());
    } else {
      form.suffix = sample.substr(at + first.size());
    }
    bool same = true;
    for (const auto& p : probes) {
      Short mine;
      form.append(mine, p[0], p[1]);
      same = same && mine.view() == expand(cap, p[0], params == 2 ? p[1] : 0);
    }
    if (same) {
      form.plain = true;
      return form;
    }
  }
  Numbered none;
  none.params = params;
  return none;
}

void Sequences::expandTo(Short& out, const Numbered& form, const std::string& cap, int a, int b) const {
  if (a < 0) a = 0;
  if (form.plain)
    form.append(out, a, b);
  else if (!cap.empty())
    out.add(expand(cap, a, b));
}

std::string Sequences::cup(int row, int column) const {
  Short s;
  cup(s, row, column);
  return s.size() == SIZE_MAX ? expand(caps_.cup, std::max(row, 0), column) : std::string(s.view());
}

std::string Sequences::csr(int top, int bottom) const { return expand(caps_.csr, top, bottom); }

bool Sequences::pen(std::string& out, Pen from, bool known, Pen to) const {
  from.attrs &= 0x0F;
  to.attrs &= 0x0F;
  if (known && from == to) return false;
  const bool reset = !known || (from.attrs & ~to.attrs) || (to.fg == DefaultColour && from.fg != DefaultColour) ||
                     (to.bg == DefaultColour && from.bg != DefaultColour);
  const uint8_t add = reset ? to.attrs : static_cast<uint8_t>(to.attrs & ~from.attrs);
  const bool fg = to.fg != DefaultColour && (reset || to.fg != from.fg);
  const bool bg = to.bg != DefaultColour && (reset || to.bg != from.bg);
  if (merged_) {
    const size_t start = out.size();
    out += Esc;
    out += '[';
    auto param = [&](const std::string& p) {
      if (out.size() > start + 2) out += ';';
      out += p;
    };
    if (reset && (add || fg || bg)) param("0");
    if (add & attr::Bold) param(boldParam_);
    if (add & attr::Blink) param(blinkParam_);
    if (add & attr::Reverse) param(revParam_);
    if (add & attr::Underline) param(ulParam_);
    if (fg) param(fgParam_[to.fg & 15]);
    if (bg) param(bgParam_[to.bg & 15]);
    out += 'm';
    return false;
  }
  if (reset) out += caps_.sgr0;
  if (add & attr::Bold) out += caps_.bold;
  if (add & attr::Blink) out += caps_.blink;
  if (add & attr::Reverse) out += caps_.rev;
  if (add & attr::Underline) out += caps_.smul;
  if (fg) out += fgString_[to.fg & 15];
  if (bg) out += bgString_[to.bg & 15];
  return reset;
}

// ---- The writer ----

namespace {

// Where the terminal's cursor and rendition stand while a frame is written.
struct State {
  int row = -1, column = -1;  // column -1 with a row: at the right edge, a wrap pending
  Pen pen;
  bool penKnown = false;
  bool lineDrawing = false;
};

class Writer {
 public:
  Writer(Shown& shown, Sequences& seq) : s_(shown), seq_(seq), caps_(seq.caps()) {}

  void write(const TermFrame& next, std::string& out);

 private:
  // Vertical relative moves stop at the scroll region's margins, and a line feed at the
  // bottom margin scrolls: they are used only where they cannot meet a margin.
  bool canMoveDown(int from, int to) const {
    return s_.regionTop >= 0 && !(from <= s_.regionBottom && to > s_.regionBottom);
  }
  bool canMoveUp(int from, int to) const { return s_.regionTop >= 0 && !(from >= s_.regionTop && to < s_.regionTop); }

  bool vertical(Short& out, int from, int to) const;
  bool horizontal(Short& out, int from, int to) const;
  void move(std::string& out, State& st, int row, int column) {
    if (st.row != row || st.column != column) moveFrom(out, st, row, column);
  }
  // The cheapest move from where `st` has the cursor.
  Short moveSequence(const State& st, int row, int column) const;
  void moveFrom(std::string& out, State& st, int row, int column) {
    const Short best = moveSequence(st, row, column);
    if (best.size() == SIZE_MAX)  // only a cursor string too long for the buffer: as terminfo has it
      out += seq_.cup(row, column);
    else
      out += best.view();
    st.row = row;
    st.column = column;
  }
  // Where a cell may go out as its one byte: the cursor there already, in a known pen outside
  // the line-drawing set.
  static bool ready(const State& st, int row, int column) {
    return st.row == row && st.column == column && st.penKnown && !st.lineDrawing;
  }
  void put(std::string& out, State& st, int row, int column, const TermCell& cell) {
    // The common case inline: a plain character in that pen, short of the last column.
    if (ready(st, row, column) && !(cell.pen.attrs & attr::LineDrawing) && st.pen.fg == cell.pen.fg &&
        st.pen.bg == cell.pen.bg && st.pen.attrs == cell.pen.attrs && cell.glyph < 0x80 &&
        column + 1 < s_.terminalColumns) {
      out += static_cast<char>(cell.glyph);
      st.column = column + 1;
      return;
    }
    putSlow(out, st, row, column, cell);
  }
  void putSlow(std::string& out, State& st, int row, int column, const TermCell& cell);
  // The changed cells from `c` on that put would write as they are, appended at once (a row of
  // new text, mostly); the first cell it leaves.
  int putRun(std::string& out, State& st, int row, int c, int last, const TermCell* want, TermCell* cells) {
    if (!ready(st, row, c)) return c;
    char run[MaxColumns];
    int n = 0;
    // put's test for each cell, its last column taken out once (the pen the terminal has never
    // holds the line-drawing flag, so an equal pen excludes it).
    const int end = std::min(last, s_.terminalColumns - 1);
    while (c < end && !(cells[c] == want[c]) && want[c].glyph < 0x80 && want[c].pen.fg == st.pen.fg &&
           want[c].pen.bg == st.pen.bg && want[c].pen.attrs == st.pen.attrs) {
      run[n++] = static_cast<char>(want[c].glyph);
      cells[c] = want[c];
      ++c;
    }
    out.append(run, static_cast<size_t>(n));
    st.column = c;
    return c;
  }
  // To (row, column) and, given one, into `pen`: by a move and an SGR, or through the saved
  // cursor (rc) where that is shorter; the saved cursor holds the pen it was saved in.
  void goTo(std::string& out, State& st, int row, int column, const Pen* pen);
  size_t penCost(const State& st, Pen pen) {
    if (st.penKnown && (st.pen.attrs & 0x0F) == (pen.attrs & 0x0F) && st.pen.fg == pen.fg && st.pen.bg == pen.bg)
      return 0;
    scratch_.clear();
    seq_.pen(scratch_, st.pen, st.penKnown, pen);
    return scratch_.size();
  }
  void saveCursor(std::string& out, const State& st);
  void setPen(std::string& out, State& st, Pen pen) {
    if (st.penKnown && (st.pen.attrs & 0x0F) == (pen.attrs & 0x0F) && st.pen.fg == pen.fg && st.pen.bg == pen.bg)
      return;
    const bool sgr0 = seq_.pen(out, st.pen, st.penKnown, pen);
    if (sgr0 && !caps_.rmacs.empty() && caps_.sgr0.find(caps_.rmacs) != std::string::npos) st.lineDrawing = false;
    st.pen = {pen.fg, pen.bg, static_cast<uint8_t>(pen.attrs & 0x0F)};
    st.penKnown = true;
  }
  // The pen whose erase gives this cell, when an erase can give it.
  bool erasable(const TermCell& cell, Pen& pen) const {
    if (cell.glyph != U' ' || (cell.pen.attrs & 0x1F)) return false;
    if (!caps_.bce && !(cell.pen.fg == DefaultColour && cell.pen.bg == DefaultColour)) return false;
    pen = cell.pen;
    return true;
  }
  TermCell erasedBy(Pen pen) const { return caps_.bce ? erased(pen) : erased(Pen{}); }
  void clearScreen(const TermFrame& next, std::string& out);
  bool scroll(const TermFrame& next, std::string& out);
  void writeRow(const TermFrame& next, int row, std::string& out);
  // One plan for a row whose cells before `from` stand right: from column `elAt` on (if >= 0)
  // the tail is erased in `elPen`, first or (!elFirst) last.
  void planRow(const TermFrame& next, int row, int from, State& st, TermCell* cells, int elAt, Pen elPen, bool elFirst,
               std::string& out);

  static uint64_t cellWord(const TermCell& cell) {
    uint64_t w;
    std::memcpy(&w, &cell, sizeof w);
    return w;
  }

  // A fingerprint of a row from all its cells: rows that differ in a few cells between the
  // sampled ones (a line number) would all collide, and every collision costs a whole compare
  // at every shift weighed. Four lanes, so that the multiplications overlap.
  uint64_t hashRow(const TermCell* row) const {
    constexpr uint64_t Prime = 1099511628211ull;
    uint64_t h[4] = {1469598103934665603ull, 0x9E3779B97F4A7C15ull, 0xC2B2AE3D27D4EB4Full, 0x165667B19E3779F9ull};
    auto word = [&](int c) { return cellWord(row[c]); };
    int c = 0;
    for (; c + 4 <= width_; c += 4)
      for (int k = 0; k < 4; ++k) h[k] = (h[k] ^ word(c + k)) * Prime;
    for (; c < width_; ++c) h[0] = (h[0] ^ word(c)) * Prime;
    return ((h[0] * Prime ^ h[1]) * Prime ^ h[2]) * Prime ^ h[3];
  }

  // Rows whose stamps say they hold the same cells; the writer compares every other pair.
  bool sameStamp(const TermFrame& next, int nextRow, int shownRow) const {
    const uint64_t stamp = next.stamp(nextRow);
    return !s_.compareAll && stamp != 0 && stamp == s_.frame.stamp(shownRow);
  }
  // The shown row with the stamp of the next frame's row r, looked for near r first; -1: none.
  int shownWithStamp(const TermFrame& next, int r) const;
  // The span of cells where the next frame's row r and the shown row r differ, as found for
  // their stamps in an earlier frame: after a line scroll all the rows but one meet the row
  // they met the frame before.
  Shown::Compared* comparedSlot(const TermFrame& next, int r) const {
    const uint64_t a = next.stamp(r), b = s_.frame.stamp(r);
    if (s_.compareAll || a == 0 || b == 0) return nullptr;
    return &s_.compared[static_cast<size_t>(((a * 0x9E3779B97F4A7C15ull) ^ b) * 0xC2B2AE3D27D4EB4Full >> 58)];
  }
  const Shown::Compared* comparedBefore(const TermFrame& next, int r) const {
    const Shown::Compared* c = comparedSlot(next, r);
    return c && c->next == next.stamp(r) && c->shown == s_.frame.stamp(r) ? c : nullptr;
  }
  void remember(const TermFrame& next, int r, int span) const {
    if (Shown::Compared* c = comparedSlot(next, r)) *c = {next.stamp(r), s_.frame.stamp(r), span};
  }

  Shown& s_;
  Sequences& seq_;
  const Capabilities& caps_;
  int width_ = 0;  // columns of the frame
  uint64_t nextHash_[MaxRows] = {};
  uint32_t nextHashKnown_ = 0;
  std::string best_, plan_, scratch_;
  uint32_t asNext_ = 0;  // rows the shown frame now has as the next frame has them
};

// The rows as two plans of a row's writing leave them, kept from frame to frame rather than made
// each time: they are written before they are read.
thread_local std::array<TermCell, MaxColumns> planCells[2];

// Where two rows first differ from `from` on (`end` where they do not), and last differ down to
// `first` (`first` where they do not), four cells at a time where they are all equal, as most are.
uint64_t cellBits(const TermCell& a, const TermCell& b) {
  uint64_t x, y;
  std::memcpy(&x, &a, sizeof x);
  std::memcpy(&y, &b, sizeof y);
  return x ^ y;
}
bool fourEqual(const TermCell* a, const TermCell* b, int c) {
  return (cellBits(a[c], b[c]) | cellBits(a[c + 1], b[c + 1]) | cellBits(a[c + 2], b[c + 2]) |
          cellBits(a[c + 3], b[c + 3])) == 0;
}
int firstDifference(const TermCell* a, const TermCell* b, int from, int end) {
  while (from + 4 <= end && fourEqual(a, b, from)) from += 4;
  while (from < end && a[from] == b[from]) ++from;
  return from;
}
int lastDifference(const TermCell* a, const TermCell* b, int first, int last) {
  while (last - 3 > first && fourEqual(a, b, last - 3)) last -= 4;
  while (last > first && a[last] == b[last]) --last;
  return last;
}

// Of two candidate sequences the shorter; an empty one is none.
void keepShorter(Short& best, const Short& candidate) {
  if (!candidate.empty() && (best.empty() || candidate.size() < best.size())) best = candidate;
}

// `n` copies of a one-step move, where there are few enough to compete.
Short repeated(const std::string& step, int n) {
  Short s;
  if (!step.empty())
    for (int i = 0; i < n; ++i) s.add(step);
  return s;
}

// A counted move (cud, cub, ...) and, for up to `mostSteps`, its one-step form repeated.
void weigh(Short& best, const Sequences& seq, void (Sequences::*counted)(Short&, int) const, const std::string& step,
           int n, int mostSteps) {
  Short c;
  (seq.*counted)(c, n);
  keepShorter(best, c);
  if (n <= mostSteps) keepShorter(best, repeated(step, n));
}

bool Writer::vertical(Short& out, int from, int to) const {
  if (from == to) return true;
  Short best;
  seq_.vpa(best, to);
  const int n = std::abs(to - from);
  if (to > from && canMoveDown(from, to))
    weigh(best, seq_, &Sequences::cud, caps_.cud1, n, 4);
  else if (to < from && canMoveUp(from, to))
    weigh(best, seq_, &Sequences::cuu, caps_.cuu1, n, 4);
  if (best.empty()) return false;
  out.add(best.view());
  return true;
}

bool Writer::horizontal(Short& out, int from, int to) const {
  if (from == to) return true;
  Short best;
  seq_.hpa(best, to);
  if (to == 0 && !caps_.cr.empty()) keepShorter(best, repeated(caps_.cr, 1));
  if (to < from) {
    weigh(best, seq_, &Sequences::cub, caps_.cub1, from - to, 4);
    if (!caps_.cr.empty() && !caps_.cuf.empty() && to > 0) {
      Short back = repeated(caps_.cr, 1);
      seq_.cuf(back, to);
      keepShorter(best, back);
    }
  } else {
    weigh(best, seq_, &Sequences::cuf, caps_.cuf1, to - from, 2);
  }
  if (best.empty()) return false;
  out.add(best.view());
  return true;
}

Short Writer::moveSequence(const State& st, int row, int column) const {
  // The cheapest move is a function of its ends and the scroll region alone, so it is looked up
  // first among those weighed before.
  const bool small = row >= 0 && row < 255 && column >= 0 && column < 255 && st.row < 254 && st.column < 254 &&
                     s_.regionTop < 65534 && s_.regionBottom < 65534;
  const uint64_t key =
      !small ? 0
             : (static_cast<uint64_t>(st.row + 1) | static_cast<uint64_t>(st.column + 1) << 8 |
                static_cast<uint64_t>(row) << 16 | static_cast<uint64_t>(column) << 24 |
                static_cast<uint64_t>(s_.regionTop + 1) << 32 | static_cast<uint64_t>(s_.regionBottom + 1) << 48);
  if (small)
    if (const Short* known = seq_.knownMove(key)) return *known;
  Short best;
  seq_.cup(best, row, column);
  if (row == 0 && column == 0) keepShorter(best, repeated(caps_.home, 1));
  // From where the cursor is: a wrap pending at the right edge is put right by a carriage return.
  if (st.row >= 0 && (st.column >= 0 || !caps_.cr.empty())) {
    Short relative = st.column >= 0 ? Short() : repeated(caps_.cr, 1);
    if (vertical(relative, st.row, row) && horizontal(relative, std::max(st.column, 0), column))
      keepShorter(best, relative);
  }
  if (small) seq_.learnMove(key, best);
  return best;
}

void Writer::goTo(std::string& out, State& st, int row, int column, const Pen* pen) {
  // The saved cursor is taken only outside the line-drawing set, in which it was saved: whether
  // rc restores the set too then makes no difference. Some terminals (libvterm) restore the
  // cursor's visibility with it as well. Nor with a wrap pending at the right edge: libvterm
  // keeps it through rc, and the next glyph would go to the next row.
  const bool there = st.row == row && st.column == column;
  if (s_.savedRow >= 0 && st.column >= 0 && !st.lineDrawing && s_.cursorVisible == s_.savedCursorVisible &&
      !(there && (!pen || penCost(st, *pen) == 0))) {
    const State saved{s_.savedRow, s_.savedColumn, s_.savedPen, true, false};
    auto cost = [&](const State& from) {
      const size_t moving = from.row == row && from.column == column ? 0 : moveSequence(from, row, column).size();
      return std::min<size_t>(moving, 1000) + (pen ? penCost(from, *pen) : 0);
    };
    const size_t direct = cost(st);
    if (direct > caps_.rc.size() && caps_.rc.size() + cost(saved) < direct) {
      out += caps_.rc;
      st = saved;
    }
  }
  move(out, st, row, column);
  if (pen) setPen(out, st, *pen);
}

// The cursor saved where the frame parks it: at once when nothing is saved (the first frame
// rests after the status row, in its colours), elsewhere only once it parks there twice in a
// row, so that a cursor that moves from frame to frame, as in a field being typed, is not saved
// again each time.
void Writer::saveCursor(std::string& out, const State& st) {
  const bool parkedAgain = st.row == s_.parkedRow && st.column == s_.parkedColumn;
  s_.parkedRow = st.row;
  s_.parkedColumn = st.column;
  if (!caps_.restoresPen || caps_.sc.empty() || caps_.rc.empty() || !(parkedAgain || s_.savedRow < 0) || st.row < 0 ||
      st.column < 0 || !st.penKnown || st.lineDrawing || (s_.savedRow == st.row && s_.savedColumn == st.column))
    return;
  out += caps_.sc;
  s_.savedRow = st.row;
  s_.savedColumn = st.column;
  s_.savedPen = st.pen;
  s_.savedCursorVisible = s_.cursorVisible;
}

void Writer::putSlow(std::string& out, State& st, int row, int column, const TermCell& cell) {
  goTo(out, st, row, column, &cell.pen);
  const bool drawing = cell.pen.attrs & attr::LineDrawing;
  if (drawing != st.lineDrawing) {
    out += drawing ? caps_.smacs : caps_.rmacs;
    st.lineDrawing = drawing;
  }
  if (drawing) {
    const char c = seq_.lineDrawing(static_cast<char>(cell.glyph));
    out += c ? c : static_cast<char>(cell.glyph);
  } else {
    charset::appendUtf8(out, cell.glyph);
  }
  if (column + 1 >= s_.terminalColumns) {
    st.column = -1;  // at the right edge: where the next character goes depends on the terminal
    if (!caps_.xenl) st.row = -1;
  } else {
    st.column = column + 1;
  }
}

void Writer::planRow(const TermFrame& next, int row, int from, State& st, TermCell* cells, int elAt, Pen elPen,
                     bool elFirst, std::string& out) {
  const TermCell* want = &next.at(row, 0);
  int last = width_;  // cells from here on are left to the erase
  if (elAt >= 0) {
    if (elFirst) {
      goTo(out, st, row, elAt, &elPen);
      if (st.lineDrawing && !caps_.rmacs.empty()) {  // the erase is the same either way; keep the set simple
        out += caps_.rmacs;
        st.lineDrawing = false;
      }
      out += caps_.el;
      for (int c = elAt; c < width_; ++c) cells[c] = erasedBy(elPen);
    } else {
      last = elAt;
    }
  }
  const bool skipCorner = caps_.am && !caps_.xenl && row == s_.terminalRows - 1 && width_ == s_.terminalColumns;
  int c = from;  // the cells before stand as they should, whatever the plan
  while (c < last) {
    if (cells[c] == want[c] || (skipCorner && c == width_ - 1)) {
      ++c;
      continue;
    }
    // A changed cell: write it, then decide for the unchanged cells up to the next change
    // whether writing them again costs less than moving over them.
    put(out, st, row, c, want[c]);
    cells[c] = want[c];
    c = putRun(out, st, row, c + 1, last, want, cells);
    if (c < last && !(cells[c] == want[c])) continue;  // a change the run could not take: a new pen
    const int gap = firstDifference(cells, want, c, last);
    c = c - 1;                                                              // the last cell written
    if (gap < last && gap > c + 1 && gap - c <= 8 && st.column == c + 1) {  // past 8 cells a move is shorter
      const size_t before = out.size();
      State through = st;
      for (int g = c + 1; g < gap; ++g) put(out, through, row, g, want[g]);
      const size_t over = out.size() - before;
      if (over <= seq_.shortestForward() || over <= moveSequence(st, row, gap).size())
        st = through;
      else
        out.resize(before);
    }
    c = gap;
  }
  if (elAt >= 0 && !elFirst) {
    bool needed = false;
    for (int k = elAt; k < width_; ++k) needed = needed || !(cells[k] == want[k]);
    if (needed) {
      goTo(out, st, row, elAt, &elPen);
      out += caps_.el;
      for (int k = elAt; k < width_; ++k) cells[k] = erasedBy(elPen);
    }
  }
}

int Writer::shownWithStamp(const TermFrame& next, int r) const {
  if (s_.compareAll || next.stamp(r) == 0) return -1;
  for (int k : {r + 1, r - 1})
    if (k >= 0 && k < next.rows && sameStamp(next, r, k)) return k;
  for (int k = 0; k < next.rows; ++k)
    if (sameStamp(next, r, k)) return k;
  return -1;
}

void Writer::writeRow(const TermFrame& next, int row, std::string& out) {
  const TermCell* shownRow = s_.frame.row(row);
  const TermCell* want = next.row(row);
  if (sameStamp(next, row, row) || std::memcmp(shownRow, want, sizeof(TermCell) * static_cast<size_t>(width_)) == 0) {
    asNext_ |= 1u << row;
    s_.frame.holds(row, next, row);
    return;
  }
  s_.hashKnown &= ~(1u << row);
  const int first = firstDifference(shownRow, want, 0, width_);
  // Written, the row is the next frame's, but for a bottom right corner that cannot be written.
  if (!(caps_.am && !caps_.xenl && row == s_.terminalRows - 1 && width_ == s_.terminalColumns)) asNext_ |= 1u << row;

  State base{s_.cursorRow, s_.cursorColumn, s_.pen, s_.penKnown, s_.lineDrawing};
  // The erasable tail: the cells at the end of the row that an erase to the end of the line gives.
  int tail = width_;
  Pen tailPen{};
  if (!caps_.el.empty() && erasable(want[width_ - 1], tailPen)) {
    if (width_ == s_.terminalColumns || (tailPen.fg == DefaultColour && tailPen.bg == DefaultColour)) {
      tail = width_ - 1;
      while (tail > 0 && want[tail - 1] == want[width_ - 1]) --tail;
    }
  }

  // The plans are made in two buffers kept from row to row: the best so far and the next try.
  std::string& best = best_;
  State bestState;
  auto& cells = planCells;  // the row as the best plan and the next try leave it
  int bestCells = 1;
  bool have = false;
  auto attempt = [&](int elAt, bool elFirst) {
    plan_.clear();
    State st = base;
    const int mine = 1 - bestCells;
    std::copy(shownRow, shownRow + width_, cells[mine].begin());
    planRow(next, row, first, st, cells[mine].data(), elAt, tailPen, elFirst, plan_);
    if (!have || plan_.size() < best.size()) {
      std::swap(best, plan_);
      bestState = st;
      bestCells = mine;
      have = true;
    }
  };
  const int firstTailChange = firstDifference(shownRow, want, std::max(tail, first), width_);
  // Blanks written one by one to the end of the row never beat an erase once there are a few.
  if (firstTailChange == width_ || tail >= width_ - 3) attempt(-1, false);
  if (tail < width_) {
    if (firstTailChange < width_) attempt(firstTailChange, false);
    // Erase from the first change, then write what stands before the tail: this can pay only
    // where the erase itself puts some changed cell right.
    bool erasePays = firstTailChange < width_;
    const TermCell blank = erasedBy(tailPen);
    for (int c = first; !erasePays && c < tail; ++c) erasePays = want[c] == blank && !(shownRow[c] == want[c]);
    if (first < tail && erasePays) attempt(first, true);
  } else if (!caps_.el.empty()) {
    // The row ends in something else: erasing first in the row's commonest blank pen can still pay.
    // The pen is the first erasable blank's. Cells are tested as masked words, and counting
    // stops once the count decides: this runs over most of every changed row.
    const uint8_t colours = caps_.bce ? 0 : 0xFF;  // without bce only the default colours erase
    const uint64_t anyBlankMask = cellWord({0xFFFFFFFF, {colours, colours, 0x1F}, 0});
    const uint64_t anyBlank = cellWord({U' ', {colours, colours, 0}, 0});
    auto blank = [&](int k) { return (cellWord(want[k]) & anyBlankMask) == anyBlank; };
    int c = first;
    while (c + 4 <= width_ && !(blank(c) | blank(c + 1) | blank(c + 2) | blank(c + 3))) c += 4;
    while (c < width_ && !blank(c)) ++c;
    Pen p{};
    int count = 0;
    if (c < width_) {
      p = want[c].pen;
      const uint64_t sameMask = cellWord({0xFFFFFFFF, {0xFF, 0xFF, 0xFF}, 0});
      const uint64_t same = cellWord({U' ', p, 0});
      for (; c < width_ && count <= 8; ++c) count += (cellWord(want[c]) & sameMask) == same;
    }
    if (count > 8 && (width_ == s_.terminalColumns || (p.fg == DefaultColour && p.bg == DefaultColour))) {
      tailPen = p;
      attempt(first, true);
    }
  }
  out += best;
  std::copy(cells[bestCells].begin(), cells[bestCells].begin() + width_, s_.frame.rowToWrite(row));
  if (asNext_ >> row & 1) s_.frame.holds(row, next, row);
  s_.cursorRow = bestState.row;
  s_.cursorColumn = bestState.column;
  s_.pen = bestState.pen;
  s_.penKnown = bestState.penKnown;
  s_.lineDrawing = bestState.lineDrawing;
}

void Writer::clearScreen(const TermFrame& next, std::string& out) {
  // Cleared in the frame's commonest blank colours where the terminal erases in the current
  // colours and the frame covers it, so that the blanks of the body cost nothing.
  Pen fill{};
  if (caps_.bce && next.rows == s_.terminalRows && next.columns == s_.terminalColumns) {
    int counts[17][17] = {};
    int best = 0;
    for (int r = 0; r < next.rows; ++r)
      for (int c = 0; c < next.columns; ++c) {
        Pen p;
        if (!erasable(next.at(r, c), p)) continue;
        const int f = p.fg == DefaultColour ? 16 : p.fg & 15, b = p.bg == DefaultColour ? 16 : p.bg & 15;
        if (++counts[f][b] > best) {
          best = counts[f][b];
          fill = {p.fg, p.bg, 0};
        }
      }
  }
  if (!caps_.csr.empty()) {
    out += seq_.csr(0, s_.terminalRows - 1);
    s_.regionTop = 0;
    s_.regionBottom = s_.terminalRows - 1;
  }
  State st{-1, -1, s_.pen, s_.penKnown, s_.lineDrawing};
  if (st.lineDrawing) {
    out += caps_.rmacs;
    st.lineDrawing = false;
  }
  setPen(out, st, fill);
  out += caps_.clear;
  s_.pen = st.pen;
  s_.penKnown = true;
  s_.lineDrawing = st.lineDrawing;
  s_.cursorRow = 0;
  s_.cursorColumn = 0;
  s_.frame.rows = next.rows;
  s_.frame.columns = next.columns;
  s_.hashKnown = 0;
  s_.savedRow = s_.savedColumn = s_.parkedRow = s_.parkedColumn = -1;  // a resize may have moved it
  s_.compared = {};                                                    // spans of rows of another width
  for (int r = 0; r < next.rows; ++r) {
    TermCell* cells = s_.frame.rowToWrite(r);
    std::fill(cells, cells + next.columns, erasedBy(fill));
  }
  s_.known = true;
}

// A scroll of part of the screen, where rows of the next frame stand a few rows up or down in
// the shown one; done with the scroll region when it saves more than it costs.
bool Writer::scroll(const TermFrame& next, std::string& out) {
  if (caps_.csr.empty() || caps_.ind.empty() || caps_.ri.empty() || next.columns > s_.terminalColumns) return false;
  // On a wider terminal the rows scroll their whole width: the columns right of the frame stay
  // blank in the default colours only if the rows come in so.
  const bool wider = next.columns < s_.terminalColumns;
  const int rows = next.rows;
  // Rows are compared by a hash first: a scroll is looked for at every shift. The shown rows'
  // hashes are kept from frame to frame; the next frame's are made for its changed rows only.
  const size_t rowBytes = sizeof(TermCell) * static_cast<size_t>(width_);
  uint64_t shownHashes[MaxRows];
  for (int r = 0; r < rows; ++r) {
    if (!(s_.hashKnown >> r & 1)) {
      s_.rowHash[static_cast<size_t>(r)] = hashRow(s_.frame.row(r));
      s_.hashKnown |= 1u << r;
    }
    shownHashes[r] = s_.rowHash[static_cast<size_t>(r)];
  }
  auto shownHash = [&](int r) { return shownHashes[r]; };
  bool changed[MaxRows];
  int costs[MaxRows];  // -1: not yet weighed
  bool anyChange = false;
  for (int r = 0; r < rows; ++r) {
    const Shown::Compared* known = comparedBefore(next, r);
    // A row that holds the cells of another shown row differs from this one where their hashes
    // do: after a line scroll every row does, and none of them is read.
    const bool same = sameStamp(next, r, r);
    const int k = same ? -1 : shownWithStamp(next, r);
    if (known)
      changed[r] = known->span != 0;
    else if (k >= 0 && shownHashes[k] != shownHashes[r])
      changed[r] = true;
    else
      changed[r] = !same && std::memcmp(next.row(r), s_.frame.row(r), rowBytes) != 0;
    costs[r] = known ? known->span : changed[r] ? -1 : 0;
    anyChange = anyChange || changed[r];
    if (changed[r]) {  // a row the shown frame has elsewhere has its hash
      nextHash_[r] = k >= 0 ? shownHashes[k] : hashRow(next.row(r));
      nextHashKnown_ |= 1u << r;
    }
  }
  if (!anyChange) return false;
  auto nextHash = [&](int r) { return changed[r] ? nextHash_[r] : shownHash(r); };
  // The shifts worth weighing: those that bring some changed row from where the shown frame has it.
  // A small table from fingerprint to the shown rows that have it, so that each changed row
  // finds its matches in one look.
  constexpr int Slots = 64;
  uint64_t slotHash[Slots];
  uint32_t slotRows[Slots] = {};
  for (int k = 0; k < rows; ++k) {
    int slot = static_cast<int>(shownHashes[k] % Slots);
    while (slotRows[slot] && slotHash[slot] != shownHashes[k]) slot = (slot + 1) % Slots;
    slotHash[slot] = shownHashes[k];
    slotRows[slot] |= 1u << k;
  }
  auto withHash = [&](uint64_t h) {  // the shown rows whose hash is h
    int slot = static_cast<int>(h % Slots);
    while (slotRows[slot] && slotHash[slot] != h) slot = (slot + 1) % Slots;
    return slotRows[slot];
  };
  bool shifts[2 * MaxRows] = {};
  bool anyMatch = false;
  for (int r = 0; r < rows; ++r) {
    if (!changed[r]) continue;
    for (uint32_t found = withHash(nextHash_[r]) & ~(1u << r); found; found &= found - 1) {
      shifts[std::countr_zero(found) - r + MaxRows] = true;
      anyMatch = true;
    }
  }
  if (!anyMatch) return false;  // no changed row stands elsewhere in the shown frame
  // Rows of equal cells (blank rows, mostly) form classes named by their first shown row, so
  // that each row is compared whole once, not again at every shift that pairs it with its like.
  int shownClass[MaxRows], nextClass[MaxRows];
  for (int b = 0; b < rows; ++b) {
    shownClass[b] = b;
    for (uint32_t like = withHash(shownHashes[b]) & ((1u << b) - 1); like; like &= like - 1) {
      const int k = std::countr_zero(like);
      if (shownClass[k] == k && std::memcmp(s_.frame.row(k), s_.frame.row(b), rowBytes) == 0) {
        shownClass[b] = k;
        break;
      }
    }
  }
  for (int a = 0; a < rows; ++a) {
    nextClass[a] = changed[a] ? -1 : shownClass[a];
    for (uint32_t like = changed[a] ? withHash(nextHash(a)) : 0; like; like &= like - 1) {
      const int k = std::countr_zero(like);
      if (shownClass[k] == k && (sameStamp(next, a, k) || std::memcmp(next.row(a), s_.frame.row(k), rowBytes) == 0)) {
        nextClass[a] = k;
        break;
      }
    }
  }
  auto rowEqual = [&](int a, int b) { return nextClass[a] >= 0 && nextClass[a] == shownClass[b]; };  // next a, shown b
  // What rewriting a row in place costs, about: the span from its first changed cell to its last,
  // which the row writer sends nearly whole (it writes over short gaps).
  auto cost = [&](int r) {
    if (costs[r] < 0) {
      const TermCell *want = next.row(r), *have = s_.frame.row(r);
      const int first = firstDifference(want, have, 0, width_);
      const int last = lastDifference(want, have, first, width_ - 1);
      costs[r] = first < width_ ? last - first + 1 : 0;
      remember(next, r, costs[r]);
    }
    return costs[r];
  };

  // Each run of next rows that a shift brings from where the shown frame has them is a candidate:
  // shown rows a+shift..b+shift become next rows a..b.
  struct Candidate {
    int shift = 0, a = 0, b = -1;
  };
  auto forEachCandidate = [&](auto&& visit) {
    for (int shift = -(rows - 1); shift <= rows - 1; ++shift) {
      if (shift == 0 || !shifts[shift + MaxRows]) continue;
      int r = 0;
      while (r < rows) {
        const int from = r + shift;
        if (from < 0 || from >= rows || !rowEqual(r, from)) {
          ++r;
          continue;
        }
        const int a = r;
        while (r < rows && r + shift >= 0 && r + shift < rows && rowEqual(r, r + shift)) ++r;
        visit(Candidate{shift, a, r - 1});
      }
    }
  };
  auto region = [](const Candidate& c) {  // the rows it scrolls, top and bottom
    return std::pair{c.shift > 0 ? c.a : c.a + c.shift, c.shift > 0 ? c.b + c.shift : c.b};
  };
  // What a scroll saves: the rows it brings need not be written again; the rows that come in blank
  // cost about half a row more or less; a new region costs, and the one it replaces set again later.
  auto overhead = [&](const Candidate& c) {
    const auto [top, bottom] = region(c);
    const bool regionKept = s_.regionTop == top && s_.regionBottom == bottom;
    return (regionKept ? 0 : 20) + 6 + std::abs(c.shift);
  };
  // What it gains, its rows weighed until the gain passes `enough` (INT_MAX: all of them).
  auto gain = [&](const Candidate& c, int enough) {
    const auto [top, bottom] = region(c);
    int g = -overhead(c);
    for (int k = 0; k < std::abs(c.shift); ++k) g -= width_ / 2 - cost(c.shift > 0 ? bottom - k : top + k) / 2;
    for (int k = c.a; k <= c.b && !(g > 0 && g > enough); ++k) g += cost(k);
    return g;
  };
  // The most a candidate can gain: each row saves at most its width, a blank row costs nothing less.
  auto most = [&](const Candidate& c) { return (c.b - c.a + 1) * width_ - overhead(c); };
  Candidate likely, chosen;
  int likelyMost = INT_MIN, othersMost = INT_MIN;
  forEachCandidate([&](const Candidate& c) {
    const int m = most(c);
    if (m > likelyMost) {
      othersMost = likelyMost;
      likely = c;
      likelyMost = m;
    } else {
      othersMost = std::max(othersMost, m);
    }
  });
  if (likelyMost == INT_MIN) return false;
  // The candidate that can gain most is weighed first, row by row, until it gains more than any
  // other can: after a line scroll that is a row or two, not every row of the region and of the
  // other candidates' blanks. Otherwise each is weighed whole, and the first of the best wins.
  int bestGain = gain(likely, othersMost);
  if (bestGain > 0 && bestGain > othersMost) {
    chosen = likely;
  } else {
    bestGain = 0;
    forEachCandidate([&](const Candidate& c) {
      if (const int g = gain(c, INT_MAX); g > bestGain) {
        bestGain = g;
        chosen = c;
      }
    });
  }
  const auto [bestTop, bestBottom] = region(chosen);
  const int bestShift = chosen.shift;  // > 0: content moves up
  if (bestGain <= 0) return false;

  // The row the cursor rests on, outside the region, is written first, where reaching it costs
  // least: after a line scroll, the status row's digits from where the cursor was left.
  if (s_.cursorRow >= 0 && s_.cursorRow < rows && (s_.cursorRow < bestTop || s_.cursorRow > bestBottom))
    writeRow(next, s_.cursorRow, out);
  State st{s_.cursorRow, s_.cursorColumn, s_.pen, s_.penKnown, s_.lineDrawing};
  if (s_.regionTop != bestTop || s_.regionBottom != bestBottom) {
    out += seq_.csr(bestTop, bestBottom);
    s_.regionTop = bestTop;
    s_.regionBottom = bestBottom;
    st.row = st.column = -1;  // setting the region homes the cursor on some terminals
  }
  const int n = std::abs(bestShift);
  // The rows that come in are erased in the current colours: choose those of the first of them.
  const int firstIn = bestShift > 0 ? bestBottom - n + 1 : bestTop;
  // Emulators differ in what else of the pen a scrolled-in row takes: scroll with colours only.
  // Without bce the terminal erases in its default colours whatever the pen: say so to it too.
  Pen fill = st.penKnown && caps_.bce && !wider ? Pen{st.pen.fg, st.pen.bg, 0} : Pen{};
  if (caps_.bce && !wider && !erasable(next.at(firstIn, width_ - 1), fill)) fill = {fill.fg, fill.bg, 0};
  setPen(out, st, fill);
  const int column = st.column >= 0 ? st.column : 0;
  move(out, st, bestShift > 0 ? bestBottom : bestTop, column);
  Short steps = repeated(bestShift > 0 ? caps_.ind : caps_.ri, n), counted;
  if (bestShift > 0)
    seq_.indn(counted, n);
  else
    seq_.rin(counted, n);
  keepShorter(steps, counted);
  if (steps.size() == SIZE_MAX) {  // more steps than a short sequence holds
    for (int i = 0; i < n; ++i) out += bestShift > 0 ? caps_.ind : caps_.ri;
  } else {
    out += steps.view();
  }
  const TermCell blank = erasedBy(st.pen);
  s_.frame.shiftRows(bestTop, bestBottom, bestShift);  // the rows move as indices, with their stamps
  for (int k = 0; k < n && k <= bestBottom - bestTop; ++k) {
    TermCell* in = s_.frame.rowToWrite(bestShift > 0 ? bestBottom - k : bestTop + k);
    std::fill(in, in + width_, blank);
  }
  for (int step = 0; step <= bestBottom - bestTop; ++step) {
    const int row = bestShift > 0 ? bestTop + step : bestBottom - step;
    const int from = row + bestShift;
    const bool known = from >= bestTop && from <= bestBottom && (s_.hashKnown >> from & 1);
    if (known) s_.rowHash[static_cast<size_t>(row)] = s_.rowHash[static_cast<size_t>(from)];
    s_.hashKnown = known ? s_.hashKnown | 1u << row : s_.hashKnown & ~(1u << row);
  }
  s_.cursorRow = st.row;
  s_.cursorColumn = st.column;
  s_.pen = st.pen;
  s_.penKnown = st.penKnown;
  s_.lineDrawing = st.lineDrawing;
  return true;
}

void Writer::write(const TermFrame& next, std::string& out) {
  width_ = next.columns;
  if (!s_.known || s_.frame.rows != next.rows || s_.frame.columns != next.columns) clearScreen(next, out);
  scroll(next, out);
  for (int r = 0; r < next.rows; ++r) writeRow(next, r, out);
  State st{s_.cursorRow, s_.cursorColumn, s_.pen, s_.penKnown, s_.lineDrawing};
  if (st.lineDrawing) {
    out += caps_.rmacs;
    st.lineDrawing = false;
  }
  const int row = std::clamp(next.cursorRow, 0, std::max(0, next.rows - 1));
  const int column = std::clamp(next.cursorColumn, 0, std::max(0, next.columns - 1));
  goTo(out, st, row, column, nullptr);
  if (next.cursorVisible != s_.cursorVisible) {
    out += next.cursorVisible ? caps_.cnorm : caps_.civis;
    s_.cursorVisible = next.cursorVisible;
  }
  saveCursor(out, st);
  for (int r = 0; r < next.rows; ++r)  // rows now as the next frame has them keep its hashes
    if ((nextHashKnown_ & asNext_) >> r & 1) {
      s_.rowHash[static_cast<size_t>(r)] = nextHash_[r];
      s_.hashKnown |= 1u << r;
    }
  s_.cursorRow = st.row;
  s_.cursorColumn = st.column;
  s_.pen = st.pen;  // a restored cursor brings its pen
  s_.penKnown = st.penKnown;
  s_.lineDrawing = false;
  s_.frame.cursorRow = row;
  s_.frame.cursorColumn = column;
  s_.frame.cursorVisible = next.cursorVisible;
}

}  // namespace

void diff(Shown& shown, const TermFrame& next, Sequences& seq, std::string& out) {
  Writer(shown, seq).write(next, out);
}

std::string diff(Shown& shown, const TermFrame& next, const Capabilities& caps) {
  Sequences seq(caps);
  std::string out;
  diff(shown, next, seq, out);
  return out;
}

}  // namespace terminal
