// Stored deflate blocks and the CRC-32 with its table made once at compile time.
#include "export/deflate_stored.h"

#include <algorithm>
#include <array>

namespace exports {

namespace {

// Entry n is the remainder of byte n after eight shifts, low bit first. Entry 0x80 reaches 1 after
// seven shifts, and the eighth makes it 0xEDB88320.
constexpr std::array<uint32_t, 256> crcTable = [] {
  std::array<uint32_t, 256> t{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    t[n] = c;
  }
  return t;
}();

}  // namespace

uint32_t crc32(std::span<const uint8_t> bytes, uint32_t crc) {
  // Undoes the inversion that ended an earlier call, so data can be summed in pieces by passing
  // the last result back in.
  crc ^= 0xFFFFFFFFu;
  for (uint8_t b : bytes) crc = crcTable[(crc ^ b) & 0xFF] ^ (crc >> 8);
  return crc ^ 0xFFFFFFFFu;
}

void appendStoredBlocks(std::vector<uint8_t>& out, std::span<const uint8_t> bytes) {
  size_t at = 0;
  // 70,000 bytes become blocks of 65,535 and 4,465.
  do {
    const size_t n = std::min<size_t>(bytes.size() - at, 0xFFFF);
    out.push_back(at + n == bytes.size() ? 1 : 0);  // BFINAL on the last, BTYPE 00: stored
    out.push_back(static_cast<uint8_t>(n));
    out.push_back(static_cast<uint8_t>(n >> 8));
    // The length is repeated with its bits inverted: 5 is written as 05 00 FA FF.
    out.push_back(static_cast<uint8_t>(~n));
    out.push_back(static_cast<uint8_t>(~n >> 8));
    out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
               bytes.begin() + static_cast<std::ptrdiff_t>(at + n));
    at += n;
  } while (at < bytes.size());
}

}  // namespace exports
