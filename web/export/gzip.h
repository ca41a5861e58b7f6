// A gzip member (no name, no time) of some bytes, as the page's DecompressionStream("gzip")
// takes it: deflated by zlib where the system has it (export/zlib_deflate.h), else in stored
// deflate blocks.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace web {

// Compressed by zlib where the system has it (libz.so.1), else stored.
std::vector<uint8_t> gzip(std::span<const uint8_t> bytes);

// Stored deflate blocks: always a valid member, no smaller than the bytes.
std::vector<uint8_t> gzipStored(std::span<const uint8_t> bytes);

}  // namespace web
