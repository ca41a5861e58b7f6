// The N command: a line number typed over the status row brings that line to the top.
#pragma once

#include <cstdint>
#include <optional>

#include "console/console.h"
#include "document/image.h"
#include "input/field_editor.h"
#include "vocabulary/view_state.h"

namespace locate {

// 0-3 spaces, 1-4 digits, then nothing more or a space and anything: the number; else nothing.
std::optional<int> readLineNumber(const input::InputField& field);

void goToLine(frame::Screen& screen, console::Console& keyboard, const document::DocumentImage& doc,
              vocab::ViewState& view, input::InputField& lineNumberField, uint8_t& insertMode);

}  // namespace locate
