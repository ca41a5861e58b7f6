// The PC text screen the viewer draws on and the fixed sizes every part of it agrees on.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vocab {

inline constexpr int Columns = 80;
inline constexpr int Rows = 25;

inline constexpr uint8_t HeaderRow = 0;
inline constexpr uint8_t FirstBodyRow = 1;
inline constexpr uint8_t LastBodyRow = 23;
inline constexpr uint8_t StatusRow = 24;
inline constexpr int BodyRows = LastBodyRow - FirstBodyRow + 1;

inline constexpr uint8_t FrameAttribute = 0x70;          // header and status rows
inline constexpr uint8_t ExitStatusAttribute = 0x17;     // the status row cleared at exit
inline constexpr uint8_t DefaultTextAttribute = 0x1F;    // document text until a colour code
inline constexpr uint8_t CommandScreenAttribute = 0x1F;  // the screen cleared before a command

// The status row keeps the key help in columns 0-62 and the Row/Col fields in 63-78.
inline constexpr int KeyHelpWidth = 63;
inline constexpr int HeaderWidth = Columns;  // bytes of the header buffer that row 0 shows

// The Left and Right keys pan every line by this many bytes, Right no further than MaxPan.
inline constexpr int PanStep = 20;
inline constexpr int MaxPan = 1020;

// The three prompt fields and the longest command a directive may carry.
inline constexpr uint8_t SearchFieldCapacity = 63;
inline constexpr uint8_t LineNumberFieldCapacity = 4;
inline constexpr uint8_t OutputNameFieldCapacity = 64;
inline constexpr size_t CommandCapacity = 128;

}  // namespace vocab
