// The PC's sixteen text colours as the ANSI colour numbers name them.
#pragma once

#include <cstdint>

namespace vocab {

// The ANSI number of PC colour `pc` (0-7): the PC orders its colours blue = 1, red = 4; ANSI
// orders them red = 1, blue = 4. The bright half (8-15) keeps the same order, 8 higher.
constexpr uint8_t ansiColour(int pc) {
  constexpr uint8_t order[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return order[pc & 7];
}

}  // namespace vocab
