#include "document/appended.h"

#include <algorithm>
#include <string_view>

namespace document {

namespace {
constexpr std::string_view Magic = "VIEWDOC1";

uint64_t read64(const uint8_t* p) {
  uint64_t value = 0;
  for (int i = 7; i >= 0; --i) value = value << 8 | p[i];
  return value;
}
}  // namespace

std::vector<uint8_t> makeTrailer(uint64_t offset, uint64_t length) {
  std::vector<uint8_t> trailer(Magic.begin(), Magic.end());
  for (uint64_t field : {offset, length})
    for (int i = 0; i < 8; ++i) trailer.push_back(static_cast<uint8_t>(field >> (8 * i)));
  return trailer;
}

std::optional<AppendedImage> parseTrailer(std::span<const uint8_t> trailer, uint64_t fileSize) {
  if (trailer.size() != TrailerSize || fileSize < TrailerSize) return std::nullopt;
  if (!std::equal(Magic.begin(), Magic.end(), trailer.begin())) return std::nullopt;
  const uint64_t offset = read64(trailer.data() + 8), length = read64(trailer.data() + 16);
  const uint64_t body = fileSize - TrailerSize;
  if (offset > body || length != body - offset) return std::nullopt;
  return AppendedImage{offset, length};
}

std::optional<std::span<const uint8_t>> findAppendedImage(std::span<const uint8_t> program) {
  if (program.size() < TrailerSize) return std::nullopt;
  const auto found = parseTrailer(program.last(TrailerSize), program.size());
  if (!found) return std::nullopt;
  return program.subspan(found->offset, found->length);
}

}  // namespace document
