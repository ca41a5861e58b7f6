// gzip members: zlib's deflate through dlopen, or stored blocks with their own CRC-32.
#include "gzip.h"

#include <dlfcn.h>
#include <zlib.h>  // the types and constants; the functions come from dlopen

#include <algorithm>
#include <array>

namespace web {

namespace {

// The functions of zlib a member needs, looked up once; null where the system has no zlib.
struct Zlib {
  decltype(&deflateInit2_) init = nullptr;
  decltype(&deflateBound) bound = nullptr;
  decltype(&deflate) run = nullptr;
  decltype(&deflateEnd) end = nullptr;
};

const Zlib& zlib() {
  static const Zlib z = [] {
    Zlib found;
    void* lib = dlopen("libz.so.1", RTLD_NOW | RTLD_LOCAL);  // kept open: the functions are used later
    if (!lib) return found;
    found.init = reinterpret_cast<decltype(found.init)>(dlsym(lib, "deflateInit2_"));
    found.bound = reinterpret_cast<decltype(found.bound)>(dlsym(lib, "deflateBound"));
    found.run = reinterpret_cast<decltype(found.run)>(dlsym(lib, "deflate"));
    found.end = reinterpret_cast<decltype(found.end)>(dlsym(lib, "deflateEnd"));
    if (!found.init || !found.bound || !found.run || !found.end) found = {};
    return found;
  }();
  return z;
}

uint32_t crc32Of(std::span<const uint8_t> bytes) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  uint32_t c = 0xFFFFFFFFu;
  for (uint8_t b : bytes) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

void putLittle(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

}  // namespace

std::vector<uint8_t> gzipStored(std::span<const uint8_t> bytes) {
  std::vector<uint8_t> out = {0x1F, 0x8B, 8, 0, 0, 0, 0, 0, 0, 0xFF};  // deflate, no name, no time, unknown OS
  size_t at = 0;
  do {  // blocks of at most 65,535 bytes; an empty input still takes one, the final one
    const size_t n = std::min<size_t>(bytes.size() - at, 0xFFFF);
    out.push_back(at + n == bytes.size() ? 1 : 0);  // BFINAL, and BTYPE 00: stored
    putLittle(out, static_cast<uint32_t>(n), 2);
    putLittle(out, static_cast<uint32_t>(~n & 0xFFFF), 2);
    out.insert(out.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at),
               bytes.begin() + static_cast<std::ptrdiff_t>(at + n));
    at += n;
  } while (at < bytes.size());
  putLittle(out, crc32Of(bytes), 4);
  putLittle(out, static_cast<uint32_t>(bytes.size()), 4);
  return out;
}

std::vector<uint8_t> gzip(std::span<const uint8_t> bytes) {
  const Zlib& z = zlib();
  if (!z.init) return gzipStored(bytes);
  z_stream stream{};
  if (z.init(&stream, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY, ZLIB_VERSION,
             static_cast<int>(sizeof(z_stream))) != Z_OK)
    return gzipStored(bytes);
  std::vector<uint8_t> out(z.bound(&stream, bytes.size()));
  stream.next_in = const_cast<uint8_t*>(bytes.data());
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = z.run(&stream, Z_FINISH);
  out.resize(stream.total_out);
  z.end(&stream);
  return result == Z_STREAM_END ? out : gzipStored(bytes);
}

}  // namespace web
