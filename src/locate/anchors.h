// Hidden anchors "~#d" and the jump that F1-F10 and the anchor directive make to them.
#pragma once

#include <cstdint>

#include "document/image.h"
#include "vocabulary/view_state.h"

namespace locate {

struct AnchorScan {
  bool found = false;
  uint32_t position = 0;  // just past the digit
};

// Scans from `position` to the end of its line for '~', '#', `digit`.
AnchorScan findAnchorInLine(const document::DocumentImage& doc, uint32_t position, uint8_t digit);

// Puts the next anchor with `digit` at the top left of the view; leaves the view when there is none.
void jumpToAnchor(const document::DocumentImage& doc, vocab::ViewState& view, uint8_t digit);

}  // namespace locate
