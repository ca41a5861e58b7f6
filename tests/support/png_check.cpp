// The PNG reader of the tests: chunks walked and their CRCs checked with zlib's crc32, the IDAT
// inflated to its end, and the picture decoded to RGB by libpng.
#include "support/png_check.h"

#include <png.h>
#include <zlib.h>

#include <algorithm>

namespace testing_support {

namespace {

// Reads a PNG strictly, stopping at the first fault and returning what was gathered until then.
// readPng walks the chunks, joins the IDAT data for inflateWhole, then has libpng decode the same
// file independently. be32 reads the big-endian lengths, sizes and CRCs, and needs four readable
// bytes.
uint32_t be32(const uint8_t* p) { return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]; }

}  // namespace

std::string inflateWhole(std::span<const uint8_t> stream, std::vector<uint8_t>& out, int window) {
  z_stream z{};
  if (inflateInit2(&z, window) != Z_OK) return "inflateInit2 failed";
  z.next_in = const_cast<uint8_t*>(stream.data());
  z.avail_in = static_cast<uInt>(stream.size());
  int result = Z_OK;
  // The output grows by 65536 bytes a round, and next_out is set anew because resize may move the
  // buffer. A cut stream also ends the loop: without input inflate returns Z_BUF_ERROR.
  for (out.clear(); result == Z_OK;) {
    out.resize(out.size() + 65536);
    z.next_out = out.data() + z.total_out;
    z.avail_out = static_cast<uInt>(out.size() - z.total_out);
    result = inflate(&z, Z_NO_FLUSH);
  }
  out.resize(z.total_out);
  const uInt left = z.avail_in;
  inflateEnd(&z);
  if (result != Z_STREAM_END) return "the zlib stream does not end (" + std::to_string(result) + ")";
  return left ? std::to_string(left) + " bytes after the zlib stream" : "";
}

ReadPng readPng(std::span<const uint8_t> file) {
  ReadPng png;
  static constexpr uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (file.size() < 8 || !std::equal(signature, signature + 8, file.begin()))
    return png.fault = "no PNG signature", png;
  std::vector<uint8_t> idat;
  for (size_t at = 8; at < file.size();) {
    // Checking for 12 bytes first keeps the second subtraction from wrapping.
    if (file.size() - at < 12 || be32(&file[at]) > file.size() - at - 12) return png.fault = "a cut chunk", png;
    const uint32_t length = be32(&file[at]);
    const std::string type(file.begin() + static_cast<long>(at) + 4, file.begin() + static_cast<long>(at) + 8);
    const uint8_t* data = &file[at + 8];
    // The CRC covers type and data but not the length field, hence length + 4.
    if (crc32(0, &file[at + 4], length + 4) != be32(data + length)) return png.fault = type + ": a wrong CRC", png;
    if (type == "IHDR" && length >= 8) png.width = be32(data), png.height = be32(data + 4);
    if (type == "IDAT") idat.insert(idat.end(), data, data + length);
    // Length, type and CRC take 12 bytes: after a 13-byte IHDR at 8 the next chunk is at 33.
    at += 12 + length;
  }
  png.pixelBytes = idat.size();
  if (std::string fault = inflateWhole(idat, png.scanlines); !fault.empty()) return png.fault = fault, png;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return png.fault = image.message, png;
  // PNG_IMAGE_SIZE depends on the format, so this comes first.
  image.format = PNG_FORMAT_RGB;
  png.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, png.rgb.data(), 0, nullptr)) return png.fault = image.message, png;
  return png;
}

}  // namespace testing_support
