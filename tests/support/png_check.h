// A PNG read back by two decoders no one here wrote (zlib inflates the pixels, libpng draws them),
// and the inflate of a whole zlib stream or gzip member.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace testing_support {

struct ReadPng {
  std::string fault;               // empty when the file reads whole: signature, chunk CRCs, one zlib stream
  uint32_t width = 0, height = 0;  // from IHDR
  size_t pixelBytes = 0;           // the IDAT chunks' data: the pixels' zlib stream
  std::vector<uint8_t> scanlines;  // IDAT inflated: each row's filter byte and its bytes
  std::vector<uint8_t> rgb;        // libpng's pixels, 3 bytes each
};

ReadPng readPng(std::span<const uint8_t> file);

// The whole zlib stream (window 15) or gzip member (15 + 16) inflated into `out`; empty, or what
// is wrong: it ends early, or bytes follow it.
std::string inflateWhole(std::span<const uint8_t> stream, std::vector<uint8_t>& out, int window = 15);

}  // namespace testing_support
