// A gzip member (no name, no time) of some bytes, as the page's DecompressionStream("gzip")
// takes it. zlib is opened when a page is made rather than linked, so that the viewer's start
// maps no library only this export needs; without it the bytes go in stored deflate blocks.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace web {

// Compressed by zlib where the system has it (libz.so.1), else stored.
std::vector<uint8_t> gzip(std::span<const uint8_t> bytes);

// A zlib stream (RFC 1950), as a PNG's pixels are kept, at zlib's `level` (1 fastest, 9 smallest);
// empty where the system has no zlib.
std::vector<uint8_t> zlibStream(std::span<const uint8_t> bytes, int level);

// Stored deflate blocks: always a valid member, no smaller than the bytes.
std::vector<uint8_t> gzipStored(std::span<const uint8_t> bytes);

}  // namespace web
