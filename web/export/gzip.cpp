// gzip members: zlib's deflate where the system has it, or stored blocks.
#include "gzip.h"

#include "export/deflate_stored.h"
#include "export/zlib_deflate.h"

namespace web {

namespace {

void putLittle(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

}  // namespace

std::vector<uint8_t> gzipStored(std::span<const uint8_t> bytes) {
  std::vector<uint8_t> out = {0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 0, 0xFF};  // deflate, no name, no time, unknown OS
  exports::appendStoredBlocks(out, bytes);
  putLittle(out, exports::crc32(bytes), 4);
  putLittle(out, static_cast<uint32_t>(bytes.size()), 4);
  return out;
}

// zlib's default level: on prose within 0.3% of level 9's size in 70% of its time (a 58 KB text
// 30.2 KB against 30.1 KB, 3.5 ms against 4.9), which a collection's site feels in every page.
constexpr int Level = 6;

std::vector<uint8_t> gzip(std::span<const uint8_t> bytes) {
  std::vector<uint8_t> out = exports::zlibDeflate(bytes, Level, exports::GzipWindow);
  return out.empty() ? gzipStored(bytes) : out;
}

}  // namespace web
