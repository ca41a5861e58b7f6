#include "viewer/viewer.h"

#include <algorithm>

#include "locate/anchors.h"
#include "locate/go_to_line.h"
#include "output/run_command.h"
#include "output/write_document.h"

namespace viewer {

using vocab::Entry;

const std::array<Viewer::Handler, 17> Viewer::handlers = {
    &Viewer::anchorKey,       &Viewer::panLeft,        &Viewer::panRight,
    &Viewer::homeKey,         &Viewer::goEnd,          &Viewer::escKey,
    &Viewer::pageUp,          &Viewer::pageDown,       &Viewer::lineDownKey,
    &Viewer::lineUpKey,       &Viewer::writeKey,       &Viewer::findKey,
    &Viewer::continueKey,     &Viewer::lineNumberKey,  &Viewer::autoScrollDownKey,
    &Viewer::autoScrollUpKey, &Viewer::reloadDocument,
};

Viewer::Viewer(console::Console& c, document::DocumentImage d, Options options)
    : console(c),
      doc(std::move(d)),
      files(&output::systemFiles()),
      commands(&output::systemCommands()),
      screen(console, screenState, doc.headerBuffer),
      renderer(console, screen, doc, view) {
  renderer.commandsAllowed = options.commandsAllowed;
  linuxKeys_ = options.linuxKeys;
  if (options.shownFile) untouchable_.push_back(*options.shownFile);
  reload_ = std::move(options.reload);
}

int Viewer::run() {
  if (!screen.checkVideoMode()) return 0;
  view.topLine = 0;
  renderer.applyInitialColour();
  for (Turn next{Entry::redrawTurn}; next.entry != Entry::exit;) next = step(next);
  return 0;
}

Turn Viewer::step(const Turn& turn) {
  switch (turn.entry) {
    case Entry::goHome: return goHome(turn.byDocument);
    case Entry::redrawTurn: return redrawTurn(turn.byDocument);
    case Entry::statusTurn: return statusTurn();
    case Entry::requestTurn: return requestTurn();
    case Entry::quitViewer: return quitViewer();
    case Entry::lineUp: return lineScrollDirective(true);
    case Entry::lineDown: return lineScrollDirective(false);
    case Entry::search: return searchDirective(turn.argument);
    case Entry::runCommand: return commandDirective(turn.argument);
    case Entry::exit: break;
  }
  return turn;
}

// ---- The turn entry points ----

Turn Viewer::goHome(bool byDocument) {
  view.columnOffset = 0;
  view.topLine = 0;
  renderer.applyInitialColour();
  return redrawTurn(byDocument);
}

Turn Viewer::redrawTurn(bool byDocument) {
  // A turn the document started that would draw a view already drawn since the last key: draw
  // it once more with the directives that move, search or run held, so the viewer reaches a key.
  if (byDocument && drawn_.contains(view)) {
    view.pendingAnchor = 0;
    if (view.autoScrollRequest == vocab::request::GoHome) view.autoScrollRequest = vocab::request::None;
    renderer.movesHeld = true;
  }
  drawn_.add(view);
  drawn_.redrawn();
  screen.clearBody(view.textAttribute);
  vocab::Drawing abandoned = renderer.drawPage();
  renderer.movesHeld = false;
  noteWaitKeys();
  if (abandoned) return *abandoned;
  return {Entry::statusTurn};
}

Turn Viewer::statusTurn() {
  screen.updateStatusNumbers(view.topLine, view.columnOffset);
  return {Entry::requestTurn};
}

Turn Viewer::requestTurn() {
  if (view.quitRequested) return quitViewer();
  if (view.pendingAnchor) {
    const uint8_t digit = view.pendingAnchor;
    view.pendingAnchor = 0;
    view.autoScrollRequest = vocab::request::None;  // an anchor jump drops a scroll or go-to-top request
    locate::jumpToAnchor(doc, view, digit);
    return vocab::documentTurn(Entry::redrawTurn);
  }
  switch (view.autoScrollRequest) {
    case vocab::request::ScrollDown: return autoScroll(0);
    case vocab::request::ScrollUp: return autoScroll(1);
    case vocab::request::GoHome:
      view.autoScrollRequest = vocab::request::None;
      return vocab::documentTurn(Entry::goHome);
    default: break;
  }
  for (;;) {
    const KeyCommand key = readCommandKey();
    if (key.command != command::LineUp) view.displayOff = 0;  // every command but Up shows text again, dropped ones too
    if (view.keyLock && key.command != command::Anchor && key.command != command::Esc && key.command != command::Reload)
      continue;
    if (key.command != command::Reload) clampedByReload_.reset();  // the reader has moved on
    anchorDigit_ = key.digit;
    return (this->*handlers[key.command])();
  }
}

Turn Viewer::quitViewer() {
  screen.clearForExit();
  console.terminate(0);
  return {Entry::exit};
}

KeyCommand Viewer::readCommandKey() {
  for (;;) {
    const std::optional<console::KeyEvent> read = reload_ ? console.readKeyOrWake() : console.readKey();
    keyboardConsulted();
    if (!read) return {command::Reload, 0};
    const console::KeyEvent key = *read;
    if (key.character == 'S' || key.character == 's') {  // the cell writer toggle, even under the key lock
      screenState.directVideo ^= 1;
      continue;
    }
    if (linuxKeys_ && key == CtrlL) {  // a disturbed display shown again from its cells, even under the key lock
      console.repaint();
      continue;
    }
    const auto it = std::find(scanTable.begin(), scanTable.end(), key.scan);
    if (it != scanTable.end()) return {static_cast<uint8_t>(it - scanTable.begin() + 1), 0};
    if (key.scan >= scan::F1 && key.scan <= scan::F10) {
      const uint8_t digit = static_cast<uint8_t>(key.scan - 0x0A);
      return {0, static_cast<uint8_t>(digit == 0x3A ? '0' : digit)};
    }
    // The keys of less and man, whose scan codes the table does not hold; by character code, so
    // g and G (one scan code) go different ways. They stand for commands, so the key lock sees them.
    if (!linuxKeys_) continue;
    switch (key.character) {
      case 'q':
      case 'Q': return {command::Esc, 0};
      case ' ': return {command::PageDown, 0};
      case 'b':
      case 'B': return {command::PageUp, 0};
      case 'g': return {command::Home, 0};
      case 'G': return {command::End, 0};
      case '/': return {command::Find, 0};
      default: break;
    }
  }
}

void Viewer::clampTopLine() {
  const int16_t lineCount = static_cast<int16_t>(doc.lineCount);
  if (view.topLine < 0) {
    view.topLine = 0;
  } else if (lineCount <= vocab::BodyRows) {
    view.topLine = 0;
  } else if (view.topLine > lineCount - lastPageSpan) {
    view.topLine = static_cast<int16_t>(lineCount - lastPageSpan);
  }
}

// ---- What directives hand over ----

Turn Viewer::lineScrollDirective(bool up) {
  const bool moves = up ? view.topLine >= 1 : canLineDown();
  if (!moves) return redrawTurn(true);
  vocab::ViewState target = view;
  target.topLine = static_cast<int16_t>(view.topLine + (up ? -1 : 1));
  if (drawn_.contains(target)) {  // the scroll would come back to a view already drawn: draw it held
    view.topLine = target.topLine;
    return redrawTurn(true);
  }
  // The scroll and the redraw after it are one drawing of that view.
  vocab::Drawing abandoned = up ? lineUp() : lineDown();
  noteWaitKeys();
  if (abandoned) return *abandoned;
  return redrawTurn(false);
}

Turn Viewer::searchDirective(const std::string& text) {
  auto& field = fields.searchField;
  std::copy(text.begin(), text.end(), field.positions.begin());
  for (size_t k = text.size(); k < text.size() + 2 && k < field.capacity; ++k) field.positions[k] = 0;
  view.topLine = static_cast<int16_t>(view.topLine + 1);
  locate::searchFrom(searchContext());
  return redrawTurn(true);
}

Turn Viewer::commandDirective(const std::string& command) {
  output::runCommand(screen, console, command, *commands);
  return goHome(true);
}

// ---- Key handlers ----

Turn Viewer::anchorKey() {
  locate::jumpToAnchor(doc, view, anchorDigit_);
  return {Entry::redrawTurn};
}

Turn Viewer::panLeft() {
  view.columnOffset = static_cast<uint16_t>(view.columnOffset - vocab::PanStep);
  if (static_cast<int16_t>(view.columnOffset) < 0) view.columnOffset = 0;
  return {Entry::redrawTurn};
}

Turn Viewer::panRight() {
  view.columnOffset = static_cast<uint16_t>(view.columnOffset + vocab::PanStep);
  if (!(static_cast<int16_t>(view.columnOffset) < vocab::MaxPan)) view.columnOffset = vocab::MaxPan;
  return {Entry::redrawTurn};
}

Turn Viewer::homeKey() { return {Entry::goHome}; }

Turn Viewer::goEnd() {
  view.columnOffset = 0;
  view.topLine = static_cast<int16_t>(doc.lineCount - lastPageSpan);
  clampTopLine();
  return {Entry::redrawTurn};
}

Turn Viewer::escKey() { return {Entry::quitViewer}; }

Turn Viewer::pageUp() {
  if (view.topLine == 0) return {Entry::requestTurn};
  view.topLine = static_cast<int16_t>(view.topLine - vocab::BodyRows);
  clampTopLine();
  return {Entry::redrawTurn};
}

Turn Viewer::pageDown() {
  view.topLine = static_cast<int16_t>(view.topLine + vocab::BodyRows);
  clampTopLine();
  return {Entry::redrawTurn};
}

Turn Viewer::writeKey() {
  output::writeDocument(screen, console, doc, view.textAttribute, fields.outputNameField, fields.insertMode, *files,
                        untouchable_);
  return {Entry::redrawTurn};
}

Turn Viewer::findKey() {
  locate::findString(screen, console, searchContext(), fields.insertMode);
  return {Entry::redrawTurn};
}

Turn Viewer::continueKey() {
  locate::continueSearch(searchContext());
  return {Entry::redrawTurn};
}

Turn Viewer::lineNumberKey() {
  locate::goToLine(screen, console, doc, view, fields.lineNumberField, fields.insertMode);
  return {Entry::redrawTurn};
}

// The watched file changed: the new text at the same top line and column, clamped to its length,
// with the prompts' fields as they were; a text that cannot be shown leaves the page as it is
// and says why on the status row until a good one comes.
Turn Viewer::reloadDocument() {
  Reloaded reloaded = reload_();
  if (!reloaded.doc) {
    if (!reloaded.error.empty()) showReloadError(reloaded.error);
    return {Entry::requestTurn};
  }
  if (keyHelpBeforeError_) {
    screenState.statusBuffer = *keyHelpBeforeError_;
    keyHelpBeforeError_.reset();
    screen.drawStatusRow();
  }
  doc = std::move(*reloaded.doc);
  renderer.textReplaced();
  // T must not replace the file the text now comes from either (a save may have made it anew).
  if (reloaded.shownFile &&
      std::find(untouchable_.begin(), untouchable_.end(), *reloaded.shownFile) == untouchable_.end())
    untouchable_.push_back(*reloaded.shownFile);
  if (clampedByReload_ && view.topLine == clampedByReload_->got) view.topLine = clampedByReload_->wanted;
  clampedByReload_.reset();
  const int16_t wanted = view.topLine;
  clampTopLine();
  if (view.topLine != wanted) clampedByReload_ = Clamped{wanted, view.topLine};
  if (view.topLine == 0) renderer.applyInitialColour();  // the top page in the colour it starts with
  return {Entry::redrawTurn};
}

void Viewer::showReloadError(const std::string& error) {
  if (!keyHelpBeforeError_) keyHelpBeforeError_ = screenState.statusBuffer;
  for (size_t i = 0; i < vocab::KeyHelpWidth; ++i)
    screenState.statusBuffer[i] = i < error.size() ? static_cast<uint8_t>(error[i]) : ' ';
  screen.drawStatusRow();
}

// ---- The guard's bookkeeping ----

void Viewer::keyboardConsulted() { drawn_.clear(); }

// A wait directive asked the user for a key: the span starts again with the view being drawn.
void Viewer::noteWaitKeys() {
  if (renderer.waitKeys == waitKeysSeen_) return;
  waitKeysSeen_ = renderer.waitKeys;
  drawn_.clear();
  drawn_.add(view);
}

}  // namespace viewer
