// The PNG reader of the tests: chunks walked and their CRCs checked with zlib's crc32, the IDAT
// inflated to its end, and the picture decoded to RGB by libpng.
#include "support/png_check.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>

namespace testing_support {

namespace {

uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

// The whole zlib stream inflated, or a fault when it ends early, goes on, or has bytes after it.
std::string inflated(const std::vector<uint8_t>& stream, std::vector<uint8_t>& out) {
  z_stream z{};
  if (inflateInit(&z) != Z_OK) return "inflateInit failed";
  out.resize(1 << 20);  // more than any 640x400 picture's rows
  z.next_in = const_cast<uint8_t*>(stream.data());
  z.avail_in = static_cast<uInt>(stream.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  const int result = inflate(&z, Z_FINISH);
  out.resize(z.total_out);
  const uInt left = z.avail_in;
  inflateEnd(&z);
  if (result != Z_STREAM_END) return "the pixels' zlib stream does not end (" + std::to_string(result) + ")";
  return left ? std::to_string(left) + " bytes after the pixels' zlib stream" : "";
}

}  // namespace

ReadPng readPng(std::span<const uint8_t> file) {
  ReadPng png;
  static constexpr uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (file.size() < 8 || !std::equal(signature, signature + 8, file.begin()))
    return png.fault = "no PNG signature", png;
  std::vector<uint8_t> idat;
  for (size_t at = 8; at < file.size();) {
    if (file.size() - at < 12 || be32(&file[at]) > file.size() - at - 12) return png.fault = "a cut chunk", png;
    const uint32_t length = be32(&file[at]);
    const std::string type(file.begin() + static_cast<long>(at) + 4, file.begin() + static_cast<long>(at) + 8);
    const uint8_t* data = &file[at + 8];
    if (crc32(0, &file[at + 4], length + 4) != be32(data + length)) return png.fault = type + ": a wrong CRC", png;
    if (type == "IHDR" && length >= 8) png.width = be32(data), png.height = be32(data + 4);
    if (type == "IDAT") idat.insert(idat.end(), data, data + length);
    at += 12 + length;
  }
  png.pixelBytes = idat.size();
  if (std::string fault = inflated(idat, png.scanlines); !fault.empty()) return png.fault = fault, png;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return png.fault = image.message, png;
  image.format = PNG_FORMAT_RGB;
  png.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, png.rgb.data(), 0, nullptr)) return png.fault = image.message, png;
  return png;
}

}  // namespace testing_support
