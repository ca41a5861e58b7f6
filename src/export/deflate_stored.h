// What the PNG and the web page's gzip members share: deflate's stored blocks and the CRC-32,
// written here so that neither needs a compression library to make a valid file.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace exports {

// The CRC-32 of ISO 3309 (PNG chunks, gzip trailers), continued from `crc` (0 to start).
uint32_t crc32(std::span<const uint8_t> bytes, uint32_t crc = 0);

// `bytes` as stored deflate blocks of at most 65,535 bytes, the last one final (one, empty,
// for no bytes), appended to `out`.
void appendStoredBlocks(std::vector<uint8_t>& out, std::span<const uint8_t> bytes);

}  // namespace exports
