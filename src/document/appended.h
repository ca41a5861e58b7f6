// A document image appended to a native program: image bytes, then a 24-byte trailer
// at the very end of the file ("VIEWDOC1", the image's file offset and its length, 64-bit LE).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace document {

inline constexpr uint32_t TrailerSize = 24;

// The trailer that follows `image` when it is appended at file offset `offset`.
std::vector<uint8_t> makeTrailer(uint64_t offset, uint64_t length);

struct AppendedImage {
  uint64_t offset = 0;
  uint64_t length = 0;
};

// Where the image lies, from the last TrailerSize bytes of a file of `fileSize` bytes.
std::optional<AppendedImage> parseTrailer(std::span<const uint8_t> trailer, uint64_t fileSize);

// The appended image of a program file, when its trailer is there and consistent.
std::optional<std::span<const uint8_t>> findAppendedImage(std::span<const uint8_t> program);

}  // namespace document
