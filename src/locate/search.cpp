#include "locate/search.h"

#include <algorithm>
#include <array>
#include <string>

#include "charset/ascii_case.h"

namespace locate {

namespace {

constexpr int LongestString = 63;  // the search field's capacity

// The search string matched bit-parallel: bit k of `state` says the last k + 1 bytes read,
// upper-cased, are the string's first k + 1 bytes. Each byte costs one table look-up and a shift,
// so a line of repeated near-matches costs no more than any other (a scan that restarts after
// every partial match is quadratic in the string's length).
class Matcher {
 public:
  explicit Matcher(const SearchContext& search)
      // A length of 0 or 1 both match on the first byte.
      : length_(std::clamp<int>(search.searchLength, 1, LongestString)) {
    const uint8_t* pattern = search.searchField.positions.data();
    masks_.fill(0);
    // The string's bytes stand as they are, so a lower-case letter in it never matches; a CR
    // ends every line, so a string holding one is found nowhere.
    for (int k = 0; k < length_; ++k)
      if (pattern[k] != '\r') masks_[pattern[k]] |= uint64_t{1} << k;
    for (int b = 'a'; b <= 'z'; ++b) masks_[b] = masks_[b - 0x20];
    found_ = uint64_t{1} << (length_ - 1);
  }

  // Whether the string occurs in the line's bytes from `start` to its first CR.
  bool inLine(const document::DocumentImage& doc, int line, uint32_t start) const {
    if (doc.lineLength(line) <= start) return false;
    const uint8_t* p = doc.text.data() + doc.lineStart(line) + start;
    for (uint64_t state = 0;; ++p) {
      const uint8_t b = *p;
      if (b == '\r') return false;
      state = (state << 1 | 1) & masks_[b];
      if (state & found_) return true;
    }
  }

 private:
  int length_;
  uint64_t found_;
  std::array<uint64_t, 256> masks_;
};

void sweep(const SearchContext& search, int start, uint32_t startByte) {
  const Matcher matcher(search);
  const int last = search.doc.lastLine();
  auto found = [&](int line) {
    search.view.topLine = static_cast<int16_t>(line);
    search.view.columnOffset = 0;
  };
  if (start >= 0 && start <= last && matcher.inLine(search.doc, start, startByte)) return found(start);
  for (int line = start + 1; line <= last; ++line)
    if (matcher.inLine(search.doc, line, 0)) return found(line);
  for (int line = 1; line <= start && line <= last; ++line)  // line 0 is never part of the wrap
    if (matcher.inLine(search.doc, line, 0)) return found(line);
}

}  // namespace

bool matchInLine(const SearchContext& search, int line, uint32_t start) {
  return Matcher(search).inLine(search.doc, line, start);
}

void searchFrom(const SearchContext& search) {
  auto& field = search.searchField.positions;
  const auto end = field.begin() + search.searchField.capacity;
  const auto firstEmpty = std::find(field.begin(), end, 0);
  if (firstEmpty == end) return;  // a string that fills every position is never searched
  search.searchLength = static_cast<uint16_t>(firstEmpty - field.begin());
  if (search.searchLength == 0) return;
  std::transform(field.begin(), firstEmpty, field.begin(), charset::asciiUpper);
  sweep(search, search.view.topLine, search.view.columnOffset + 1u);
}

void continueSearch(const SearchContext& search) {
  if (search.searchField.empty()) return;
  sweep(search, search.view.topLine + 1, 0);
}

void findString(frame::Screen& screen, console::Console& keyboard, const SearchContext& search, uint8_t& insertMode) {
  screen.showPrompt("Enter string:", 15);
  if (input::editField(screen, keyboard, search.searchField, insertMode) == vocab::character::Esc) return;
  if (search.searchField.empty()) return;
  searchFrom(search);
}

}  // namespace locate
