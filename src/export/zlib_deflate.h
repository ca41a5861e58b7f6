// zlib's deflate, opened when an export first compresses rather than linked, so that the
// viewer's start maps no library only the exports need (the PNG picture, the web page's gzip).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace exports {

// The zlib header's window (RFC 1950, as a PNG keeps its pixels), and gzip's (RFC 1952).
inline constexpr int ZlibWindow = 15, GzipWindow = 15 + 16;

// `bytes` deflated by the system's zlib (libz.so.1) at `level` (1 fastest, 9 smallest), with the
// header and trailer `window` names; empty where the system has no zlib or it fails.
std::vector<uint8_t> zlibDeflate(std::span<const uint8_t> bytes, int level, int window = ZlibWindow);

}  // namespace exports
