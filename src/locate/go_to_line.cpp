/*
 * Asks for a line number on the status row and makes that line the top of the view. Esc, an empty
 * field, text that is no number and a number above lineCount leave the view as it was.
 */
#include "locate/go_to_line.h"

namespace locate {

std::optional<int> readLineNumber(const input::InputField& field) {
  const auto& p = field.positions;
  const int size = field.capacity;
  auto digit = [](uint8_t b) { return b >= '0' && b <= '9'; };
  int i = 0;
  while (i < size && p[i] == ' ') ++i;
  if (i == size || !digit(p[i])) return std::nullopt;
  int n = 0;
  for (; i < size && digit(p[i]); ++i) n = n * 10 + (p[i] - '0');
  // The digits must end at a space, an empty position or the field's end: "12 x" gives 12, "12x"
  // gives nothing.
  if (i < size && p[i] != ' ' && p[i] != 0) return std::nullopt;
  return n;
}

void goToLine(frame::Screen& screen, console::Console& keyboard, const document::DocumentImage& doc,
              vocab::ViewState& view, input::InputField& lineNumberField, uint8_t& insertMode) {
  screen.showPrompt("Enter line number:", 19);
  if (input::editField(screen, keyboard, lineNumberField, insertMode) == vocab::character::Esc) return;
  if (lineNumberField.empty()) return;
  const std::optional<int> n = readLineNumber(lineNumberField);
  if (!n || *n > doc.lineCount) return;
  // Typed numbers count from 1 and topLine from 0, so 42 gives 41, while 0 and 1 both give the
  // first line.
  view.topLine = static_cast<int16_t>(*n == 0 ? 0 : *n - 1);  // no clamp: the last lines may stand alone
}

}  // namespace locate
