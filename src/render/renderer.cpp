#include "render/renderer.h"

#include <algorithm>
#include <limits>

namespace render {

namespace {
constexpr uint8_t CR = 0x0D;
constexpr uint8_t LF = 0x0A;
constexpr size_t Unbounded = std::numeric_limits<size_t>::max();

uint8_t hexValue(uint8_t b) { return b <= '9' ? b - '0' : (b | 0x20) - 'a' + 10; }
}  // namespace

bool isHexDigit(uint8_t b) { return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'F') || (b >= 'a' && b <= 'f'); }

void Renderer::parseColourCode(uint32_t& position) {
  const uint8_t first = doc_.byteAt(position), second = doc_.byteAt(position + 1);
  if (!isHexDigit(first) || !isHexDigit(second)) return;
  position += 2;
  view_.textAttribute = static_cast<uint8_t>(hexValue(first) * 16 + hexValue(second));
}

void Renderer::applyInitialColour() {
  if (doc_.byteAt(0) != '~') return;
  uint32_t position = 1;
  parseColourCode(position);
}

vocab::Drawing Renderer::drawPage() {
  view_.drawRow = vocab::FirstBodyRow;
  for (int k = 0; k < vocab::BodyRows; ++k, ++view_.drawRow) {
    const int16_t line = static_cast<int16_t>(view_.topLine + k);
    if (static_cast<int16_t>(line + 1) >= static_cast<int16_t>(doc_.lineCount)) break;
    if (line < 0) continue;
    uint32_t position = doc_.lineStart(line);
    bool shorterThanOffset = false;  // the skipped bytes are counted raw, markup included
    for (uint16_t skipped = 0; skipped < view_.columnOffset && !shorterThanOffset; ++skipped) {
      const uint8_t b = nextTextByte(position);
      shorterThanOffset = b == CR || b == LF;
    }
    if (shorterThanOffset) continue;
    if (vocab::Drawing abandoned = drawLine(position)) return abandoned;
  }
  return std::nullopt;
}

vocab::Drawing Renderer::drawLine(uint32_t position) {
  if (view_.quitRequested) return std::nullopt;
  const uint8_t row = static_cast<uint8_t>(view_.drawRow);
  // Each cell is placed and then written. Only a directive and the end of the line can see where
  // the write position stands, so it is placed for those and the cells are written in one step.
  uint32_t shared;  // the markup parsers get a copy of the position, which keeps this one in a register
  // Cell stores are byte stores, which the compiler must assume may change any byte: the text,
  // the colour and the hide flag are held here and read again after markup that may change them.
  const uint8_t* const text = text_;
  const size_t size = textSize_;
  uint8_t attribute = view_.textAttribute;
  bool hidden = view_.displayOff != 0;
  for (uint8_t column = 0; column < vocab::Columns; ++column) {
    uint8_t shown;
    for (;;) {  // markup takes no cell: read on until a byte to show
      shown = position < size ? text[position++] : CR;
      if (shown == CR || shown == LF) {
        screen_.putCursor(row, column);
        return std::nullopt;
      }
      if (shown != '~') break;
      const uint8_t next = position < size ? text[position] : CR;
      if (next == '~') {  // a doubled '~' shows one
        ++position;
        break;
      }
      if (next == '{') continue;  // the '~' is dropped and the '{' shown
      if (next == '/') {
        screen_.putCursor(row, column);
        shared = position;
        vocab::Drawing abandoned = runDirective(shared);
        position = shared;
        if (abandoned) return abandoned;
        attribute = view_.textAttribute;
        hidden = view_.displayOff != 0;
        continue;  // the header and footer directives drew on other rows: this cell is placed again
      }
      if (next == '#') {  // a hidden anchor: '#' and its digit are skipped unseen
        position += 2;
        continue;
      }
      if (isHexDigit(next)) {  // a colour code; with one hex digit only, that digit is shown next
        shared = position;
        parseColourCode(shared);
        position = shared;
        attribute = view_.textAttribute;
        continue;
      }
      break;  // an ordinary '~'
    }
    if (!hidden) screen_.putCellAt(row, column, shown, attribute);
  }
  screen_.putCursor(row, vocab::Columns - 1);
  return std::nullopt;
}

std::string Renderer::readArgument(uint32_t& position, size_t limit) {
  std::string argument;
  while (argument.size() < limit) {
    const uint8_t b = nextTextByte(position);
    if (b == '}' || b == CR) break;
    argument.push_back(static_cast<char>(b));
  }
  return argument;
}

vocab::Drawing Renderer::runDirective(uint32_t& position) {
  ++position;  // the '/'
  const uint8_t selector = nextTextByte(position);
  switch (selector) {
    case 'U':
      if (!movesHeld) return vocab::documentTurn(vocab::Entry::lineUp);
      break;
    case 'D':
      if (!movesHeld) return vocab::documentTurn(vocab::Entry::lineDown);
      break;
    case 'T':
      if (!movesHeld) return vocab::documentTurn(vocab::Entry::goHome);
      break;
    case 'S': view_.autoScrollRequest = vocab::request::ScrollDown; break;
    case 'B': view_.autoScrollRequest = vocab::request::ScrollUp; break;
    case 'Z':
      if (!movesHeld) view_.autoScrollRequest = vocab::request::GoHome;
      break;
    case 'Q': view_.quitRequested = 0xFF; break;
    case 'O': view_.displayOff = 0xFF; break;
    case 'N': view_.displayOff = 0; break;
    case 'P': view_.keyLock = 1; break;
    case 'R': view_.keyLock = 0; break;
    case 'W': {
      console_.discardTypedAhead();
      const console::KeyEvent key = console_.readKey();
      ++waitKeys;
      if (key.character == vocab::character::Esc) return vocab::documentTurn(vocab::Entry::quitViewer);
      break;
    }
    case 'H': {
      doc_.headerBuffer.fill(' ');
      if (nextTextByte(position) != '{') break;
      const std::string text = readArgument(position, Unbounded);  // past the buffer it is consumed unseen
      std::copy_n(text.begin(), std::min(text.size(), doc_.headerBuffer.size()), doc_.headerBuffer.begin());
      screen_.drawHeaderRow();
      break;
    }
    case 'F': {
      auto& status = screen_.state().statusBuffer;
      std::fill_n(status.begin(), vocab::KeyHelpWidth, ' ');
      if (nextTextByte(position) != '{') break;
      const std::string text = readArgument(position, Unbounded);  // the Row/Col fields stay untouched
      std::copy_n(text.begin(), std::min<size_t>(text.size(), vocab::KeyHelpWidth), status.begin());
      screen_.drawStatusRow();
      break;
    }
    case 'X': {
      const bool runs = commandsAllowed && !movesHeld;
      if (nextTextByte(position) != '{') {
        if (runs) return vocab::documentTurn(vocab::Entry::goHome);
        break;
      }
      const uint32_t at = position;
      std::string command = readArgument(position, Unbounded);
      // A command the tail cannot carry whole, or one a NUL would cut short, would run as
      // something other than what the document shows: it is consumed and not run.
      const bool whole = command.size() <= vocab::CommandCapacity && command.find('\0') == std::string::npos;
      if (runs && whole) return vocab::documentTurn(vocab::Entry::runCommand, std::move(command));
      if (!commandsAllowed && !movesHeld && whole) skippedCommands_.insert(at);
      break;
    }
    case '{': {
      std::string text = readArgument(position, movesHeld ? Unbounded : vocab::SearchFieldCapacity);
      if (!movesHeld) return vocab::documentTurn(vocab::Entry::search, std::move(text));
      break;
    }
    default:
      if (selector >= '0' && selector <= '9' && !movesHeld) view_.pendingAnchor = selector;
      break;  // a selector without a meaning is consumed and ignored
  }
  return std::nullopt;
}

}  // namespace render
