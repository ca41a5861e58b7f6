// Drawing document lines into body rows, and the inline markup and directives met on the way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <unordered_set>

#include "document/image.h"
#include "frame/screen.h"
#include "markup/markup.h"
#include "vocabulary/keys.h"
#include "vocabulary/turn.h"
#include "vocabulary/view_state.h"

namespace render {

class Renderer {
 public:
  Renderer(console::Console& console, frame::Screen& screen, document::DocumentImage& doc, vocab::ViewState& view)
      : console_(console),
        screen_(screen),
        doc_(doc),
        view_(view),
        text_(doc.text.data()),
        textSize_(doc.text.size()) {}

  // The one reader over the text: drawing, colour codes and directives share its position.
  uint8_t nextTextByte(uint32_t& position) const { return position < textSize_ ? text_[position++] : '\r'; }
  void parseColourCode(uint32_t& position);
  void applyInitialColour();

  vocab::Drawing drawPage();
  vocab::Drawing drawLine(uint32_t position);

  // Set by the viewer: while held, directives that move the view, search or run a command
  // are consumed and do nothing (a drawing that would otherwise meet itself again).
  bool movesHeld = false;
  // Off for documents opened from a file: a command directive is then consumed and ignored.
  bool commandsAllowed = true;
  // Counts the keys the wait directive has taken, so the viewer knows the user was asked.
  uint32_t waitKeys = 0;
  // The commands that were not run because commands are off, each counted once however often
  // its page was drawn.
  size_t skippedCommands() const { return skippedCommands_.size(); }
  // The document was read again (a watched file saved): its new bytes are read from now on.
  void textReplaced() {
    text_ = doc_.text.data();
    textSize_ = doc_.text.size();
  }

 private:
  vocab::Drawing runDirective(const markup::Directive& directive);
  // A directive's argument, at most `limit` bytes of it.
  std::string argument(const markup::Directive& directive, size_t limit = std::string::npos) const;

  console::Console& console_;
  frame::Screen& screen_;
  document::DocumentImage& doc_;
  vocab::ViewState& view_;
  // The text changes only through textReplaced: its bytes are read through these, with the CR LF
  // guard after them.
  const uint8_t* text_;
  size_t textSize_;
  std::unordered_set<uint32_t> skippedCommands_;  // by where each command's text starts
};

}  // namespace render
