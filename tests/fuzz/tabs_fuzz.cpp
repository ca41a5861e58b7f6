// Tab expansion on arbitrary text and stops: no tab is left, every other byte stays in order,
// and each tab becomes the 1 to `stops` spaces that reach the next stop of its line.
#include <cstdlib>

#include "image_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const int stops = data[0] % 16 + 1;
  const std::span<const uint8_t> input(data + 1, size - 1);
  const std::vector<uint8_t> out = pack::expandTabs(input, stops);
  size_t o = 0, column = 0;
  for (uint8_t b : input) {
    if (b == '\t') {
      const size_t spaces = stops - column % stops;
      for (size_t k = 0; k < spaces; ++k, ++o)
        if (o >= out.size() || out[o] != ' ') std::abort();
      column += spaces;
      continue;
    }
    if (o >= out.size() || out[o] != b) std::abort();
    ++o;
    column = b == '\n' ? 0 : column + 1;
  }
  if (o != out.size()) std::abort();
  return 0;
}
