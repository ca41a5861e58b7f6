#include "locate/anchors.h"

namespace locate {

AnchorScan findAnchorInLine(const document::DocumentImage& doc, uint32_t position, uint8_t digit) {
  enum class State { looking, afterTilde, afterHash } state = State::looking;
  for (;;) {
    const uint8_t b = doc.byteAt(position++);
    if (b == '\r') return {};
    switch (state) {
      case State::looking: state = b == '~' ? State::afterTilde : State::looking; break;
      case State::afterTilde:
        state = b == '#' ? State::afterHash : State::looking;  // "~~" is a literal tilde
        break;
      case State::afterHash:
        if (b == digit) return {true, position};
        state = b == '~' ? State::afterTilde : State::looking;
        break;
    }
  }
}

void jumpToAnchor(const document::DocumentImage& doc, vocab::ViewState& view, uint8_t digit) {
  const int start = view.topLine;
  const int last = doc.lastLine();
  auto found = [&](int line, uint32_t from) {
    const AnchorScan scan = findAnchorInLine(doc, doc.lineStart(line) + from, digit);
    if (!scan.found) return false;
    view.topLine = static_cast<int16_t>(line);
    view.columnOffset = static_cast<uint16_t>(scan.position - 3 - doc.lineStart(line));
    return true;
  };
  // One byte past the left edge, so a repeated jump moves on from the anchor shown there.
  const uint32_t from = view.columnOffset + 1u;
  if (start >= 0 && start <= last && doc.lineLength(start) > from && found(start, from)) return;
  for (int line = start + 1; line <= last; ++line)
    if (found(line, 0)) return;
  for (int line = 1; line <= start && line <= last; ++line)  // line 0 is never part of the wrap
    if (found(line, 0)) return;
}

}  // namespace locate
