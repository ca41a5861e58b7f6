// The view and the requests that directives leave for the main loop.
#pragma once

#include <cstdint>

#include "vocabulary/geometry.h"

namespace vocab {

namespace request {  // values of autoScrollRequest
inline constexpr uint8_t None = 0;
inline constexpr uint8_t ScrollDown = 1;
inline constexpr uint8_t ScrollUp = 0xFF;
inline constexpr uint8_t GoHome = 0xFE;
}  // namespace request

struct ViewState {
  int16_t topLine = 0;        // the line on body row 1
  uint16_t columnOffset = 0;  // raw bytes skipped at the start of every line a page draws
  uint8_t textAttribute = DefaultTextAttribute;
  uint16_t drawRow = 0;  // the row drawLine writes to
  uint8_t quitRequested = 0;
  uint8_t pendingAnchor = 0;  // 0 or the anchor digit character
  uint8_t autoScrollRequest = request::None;
  uint8_t displayOff = 0;
  uint8_t keyLock = 0;
};

}  // namespace vocab
