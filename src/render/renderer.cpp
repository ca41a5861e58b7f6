#include "render/renderer.h"

#include <algorithm>

namespace render {

namespace {
constexpr uint8_t CR = markup::CR;
constexpr uint8_t LF = markup::LF;
}  // namespace

void Renderer::parseColourCode(uint32_t& position) {
  const int attribute = markup::colourAt({text_, textSize_}, position);
  if (attribute < 0) return;
  position += 2;
  view_.textAttribute = static_cast<uint8_t>(attribute);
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
  markup::Reader reader({text_, textSize_}, position);
  // Cell stores are byte stores, which the compiler must assume may change any byte: the colour
  // and the hide flag are held here and read again after markup that may change them.
  uint8_t attribute = view_.textAttribute;
  bool hidden = view_.displayOff != 0;
  for (uint8_t column = 0; column < vocab::Columns; ++column) {
    markup::Token token;
    for (;;) {  // markup takes no cell: read on until a byte to show
      token = reader.next();
      if (token.shows()) break;
      if (token.kind == markup::Kind::lineEnd) {
        screen_.putCursor(row, column);
        return std::nullopt;
      }
      if (token.kind == markup::Kind::colour) {
        view_.textAttribute = attribute = token.value;
      } else if (token.kind == markup::Kind::directive) {
        screen_.putCursor(row, column);
        const markup::Directive directive = reader.directive();  // a copy: the reader stays in registers
        if (vocab::Drawing abandoned = runDirective(directive)) return abandoned;
        // The header and footer directives drew on other rows: this cell is placed again.
        attribute = view_.textAttribute;
        hidden = view_.displayOff != 0;
      }
    }
    if (!hidden) screen_.putCellAt(row, column, token.value, attribute);
  }
  screen_.putCursor(row, vocab::Columns - 1);
  return std::nullopt;
}

std::string Renderer::argument(const markup::Directive& d, size_t limit) const {
  return {reinterpret_cast<const char*>(text_) + d.argument, std::min<size_t>(d.length, limit)};
}

vocab::Drawing Renderer::runDirective(const markup::Directive& d) {
  switch (d.selector) {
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
      if (!d.braced) break;
      const std::string text = argument(d);  // past the buffer it is consumed unseen
      std::copy_n(text.begin(), std::min(text.size(), doc_.headerBuffer.size()), doc_.headerBuffer.begin());
      screen_.drawHeaderRow();
      break;
    }
    case 'F': {
      auto& status = screen_.state().statusBuffer;
      std::fill_n(status.begin(), vocab::KeyHelpWidth, ' ');
      if (!d.braced) break;
      const std::string text = argument(d);  // the Row/Col fields stay untouched
      std::copy_n(text.begin(), std::min<size_t>(text.size(), vocab::KeyHelpWidth), status.begin());
      screen_.drawStatusRow();
      break;
    }
    case 'X': {
      const bool runs = commandsAllowed && !movesHeld;
      if (!d.braced) {
        if (runs) return vocab::documentTurn(vocab::Entry::goHome);
        break;
      }
      std::string command = argument(d);
      // A command the tail cannot carry whole, or one a NUL would cut short, would run as
      // something other than what the document shows: it is consumed and not run.
      const bool whole = command.size() <= vocab::CommandCapacity && command.find('\0') == std::string::npos;
      if (runs && whole) return vocab::documentTurn(vocab::Entry::runCommand, std::move(command));
      if (!commandsAllowed && !movesHeld && whole) skippedCommands_.insert(d.argument);
      break;
    }
    case '{':
      // The page is abandoned after the search: what lies past its 63 bytes is never drawn.
      if (!movesHeld) return vocab::documentTurn(vocab::Entry::search, argument(d, vocab::SearchFieldCapacity));
      break;
    default:
      if (markup::isAnchorDigit(d.selector) && !movesHeld) view_.pendingAnchor = d.selector;
      break;  // a selector without a meaning is consumed and ignored
  }
  return std::nullopt;
}

}  // namespace render
