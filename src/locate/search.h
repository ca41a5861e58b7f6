// Finding a string: Find (F), Cont (C), and the search core the search directive enters too.
#pragma once

#include <cstdint>

#include "console/console.h"
#include "document/image.h"
#include "input/field_editor.h"
#include "vocabulary/view_state.h"

namespace locate {

struct SearchContext {
  const document::DocumentImage& doc;
  vocab::ViewState& view;
  input::InputField& searchField;
  uint16_t& searchLength;  // as the last search that measured the field left it
};

// Whether the search string occurs in `line` at or after byte `start`.
bool matchInLine(const SearchContext& search, int line, uint32_t start);

// Measures and upper-cases the field, then sweeps from line topLine at byte columnOffset + 1.
void searchFrom(const SearchContext& search);

// Sweeps from the line after the top line with the stored length; nothing when the field is empty.
void continueSearch(const SearchContext& search);

// The F command: "Enter string:" over the status row, the field editor, then searchFrom.
void findString(frame::Screen& screen, console::Console& keyboard, const SearchContext& search, uint8_t& insertMode);

}  // namespace locate
