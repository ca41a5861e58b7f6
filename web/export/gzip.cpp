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

std::vector<uint8_t> gzip(std::span<const uint8_t> bytes) {
  std::vector<uint8_t> out = exports::zlibDeflate(bytes, 9, exports::GzipWindow);
  return out.empty() ? gzipStored(bytes) : out;
}

}  // namespace web
