// gzip members: zlib's deflate through dlopen, or stored blocks.
#include "gzip.h"

#include <dlfcn.h>
#include <zlib.h>  // the types and constants; the functions come from dlopen

#include "export/deflate_stored.h"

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

void putLittle(std::vector<uint8_t>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Deflated with zlib's header (windowBits 15) or gzip's (15 + 16); empty when zlib cannot.
std::vector<uint8_t> deflated(std::span<const uint8_t> bytes, int windowBits, int level) {
  const Zlib& z = zlib();
  if (!z.init) return {};
  z_stream stream{};
  if (z.init(&stream, level, Z_DEFLATED, windowBits, 9, Z_DEFAULT_STRATEGY, ZLIB_VERSION,
             static_cast<int>(sizeof(z_stream))) != Z_OK)
    return {};
  std::vector<uint8_t> out(z.bound(&stream, bytes.size()));
  stream.next_in = const_cast<uint8_t*>(bytes.data());
  stream.avail_in = static_cast<uInt>(bytes.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  const int result = z.run(&stream, Z_FINISH);
  out.resize(stream.total_out);
  z.end(&stream);
  return result == Z_STREAM_END ? out : std::vector<uint8_t>();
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
  std::vector<uint8_t> out = deflated(bytes, 15 + 16, Level);
  return out.empty() ? gzipStored(bytes) : out;
}

std::vector<uint8_t> zlibStream(std::span<const uint8_t> bytes, int level) { return deflated(bytes, 15, level); }

}  // namespace web
