// The screen exports on arbitrary screens and titles: every one is valid UTF-8 and holds no
// control byte outside the format's own sequences (line ends; SGR sequences in ANSI).
#include <cstdio>
#include <cstdlib>
#include <string>

#include "export/screen_export.h"
#include "support/export_check.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const size_t titleLength = size ? data[0] % 82 : 0;
  if (size < 1 + titleLength) return 0;
  const std::string title(reinterpret_cast<const char*>(data + 1), titleLength);
  console::ScreenModel screen;
  // The cells from the rest, two bytes a cell (character, attribute), repeated to fill the screen.
  const uint8_t* cells = data + 1 + titleLength;
  const size_t cellBytes = (size - 1 - titleLength) & ~size_t{1};
  for (size_t k = 0; cellBytes && k < vocab::Rows * vocab::Columns; ++k) {
    const size_t at = (2 * k) % cellBytes;
    screen.cells[k / vocab::Columns][k % vocab::Columns] = {cells[at], cells[at + 1]};
  }
  for (const auto& [format, bytes] : {std::pair<const char*, std::string>{"txt", exports::exportText(screen)},
                                      {"ansi", exports::exportAnsi(screen)},
                                      {"html", exports::exportHtml(screen, title)}}) {
    const std::string fault = testing_support::exportFault(format, bytes);
    if (!fault.empty()) {
      std::fprintf(stderr, "%s export: %s\n", format, fault.c_str());
      std::abort();
    }
  }
  return 0;
}
