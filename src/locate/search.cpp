#include "locate/search.h"

#include <algorithm>
#include <string>

namespace locate {

namespace {

uint8_t upper(uint8_t b) { return b >= 'a' && b <= 'z' ? static_cast<uint8_t>(b - 0x20) : b; }

void sweep(const SearchContext& search, int start, uint32_t startByte) {
  const int last = search.doc.lastLine();
  auto found = [&](int line) {
    search.view.topLine = static_cast<int16_t>(line);
    search.view.columnOffset = 0;
  };
  if (start >= 0 && start <= last && matchInLine(search, start, startByte)) return found(start);
  for (int line = start + 1; line <= last; ++line)
    if (matchInLine(search, line, 0)) return found(line);
  for (int line = 1; line <= start && line <= last; ++line)  // line 0 is never part of the wrap
    if (matchInLine(search, line, 0)) return found(line);
}

}  // namespace

bool matchInLine(const SearchContext& search, int line, uint32_t start) {
  if (search.doc.lineLength(line) <= start) return false;
  const uint8_t* field = search.searchField.positions.data();
  const uint8_t* text = search.doc.text.data();
  for (uint32_t p = search.doc.lineStart(line) + start;; ++p) {
    const uint8_t b = text[p];
    if (b == '\r') return false;
    if (upper(b) != field[0]) continue;
    if (search.searchLength <= 1) return true;
    for (uint32_t k = 1;; ++k) {
      const uint8_t c = text[p + k];
      if (c == '\r') return false;  // no later candidate in the line could complete
      if (upper(c) != field[k]) break;
      if (k + 1 == search.searchLength) return true;
    }
  }
}

void searchFrom(const SearchContext& search) {
  auto& field = search.searchField.positions;
  const auto end = field.begin() + search.searchField.capacity;
  const auto firstEmpty = std::find(field.begin(), end, 0);
  if (firstEmpty == end) return;  // a string that fills every position is never searched
  search.searchLength = static_cast<uint16_t>(firstEmpty - field.begin());
  if (search.searchLength == 0) return;
  std::transform(field.begin(), firstEmpty, field.begin(), upper);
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
