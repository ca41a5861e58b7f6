// zlib's deflate through dlopen: the functions looked up once, the stream run in one call.
#include "export/zlib_deflate.h"

#include <dlfcn.h>
#include <zlib.h>  // the types and constants; the functions come from dlopen

namespace exports {

namespace {

// The functions of zlib a stream needs; null where the system has no zlib.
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

}  // namespace

std::vector<uint8_t> zlibDeflate(std::span<const uint8_t> bytes, int level, int window) {
  const Zlib& z = zlib();
  if (!z.init) return {};
  z_stream stream{};
  if (z.init(&stream, level, Z_DEFLATED, window, 9, Z_DEFAULT_STRATEGY, ZLIB_VERSION,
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

}  // namespace exports
