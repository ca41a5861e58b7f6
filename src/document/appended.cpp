/*
 * Builds and reads the two marks that let an image travel inside a larger file: a trailer that
 * locates it and a suffix that names its code page. Both are found from the end of the bytes, and
 * each reader checks sizes before contents, giving nullopt when anything disagrees.
 * findAppendedImage relies on parseTrailer for bounds, so its subspan stays inside the program.
 */
#include "document/appended.h"

#include <algorithm>
#include <string_view>

#include "document/image.h"

namespace document {

namespace {
constexpr std::string_view Magic = "VIEWDOC1";
constexpr std::string_view PageMagic = "VIEWCP";

// Starts at the highest byte and shifts down to p[0], undoing the order makeTrailer writes; p must
// have eight readable bytes.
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

bool hasTrailerMagic(std::span<const uint8_t> last) {
  return last.size() == TrailerSize && std::equal(Magic.begin(), Magic.end(), last.begin());
}

std::optional<AppendedImage> parseTrailer(std::span<const uint8_t> trailer, uint64_t fileSize) {
  if (trailer.size() != TrailerSize || fileSize < TrailerSize) return std::nullopt;
  if (!std::equal(Magic.begin(), Magic.end(), trailer.begin())) return std::nullopt;
  const uint64_t offset = read64(trailer.data() + 8), length = read64(trailer.data() + 16);
  const uint64_t body = fileSize - TrailerSize;
  // Testing offset first keeps the subtraction from wrapping. The image must end exactly where the
  // trailer starts: in a 1024-byte file body is 1000, so offset 600 is accepted only with length
  // 400.
  if (offset > body || length != body - offset) return std::nullopt;
  return AppendedImage{offset, length};
}

std::optional<std::span<const uint8_t>> findAppendedImage(std::span<const uint8_t> program) {
  if (program.size() < TrailerSize) return std::nullopt;
  const auto found = parseTrailer(program.last(TrailerSize), program.size());
  if (!found) return std::nullopt;
  return program.subspan(found->offset, found->length);
}

std::vector<uint8_t> withCodePageMark(std::span<const uint8_t> image, uint16_t codePage) {
  std::vector<uint8_t> out(image.begin(), image.end());
  if (codePage == 437) return out;
  out.insert(out.end(), PageMagic.begin(), PageMagic.end());
  out.push_back(static_cast<uint8_t>(codePage));
  out.push_back(static_cast<uint8_t>(codePage >> 8));
  return out;
}

std::optional<uint16_t> codePageMark(std::span<const uint8_t> image) {
  if (image.size() < ExeHeaderSize + CodePageMarkSize) return std::nullopt;
  const std::optional<uint32_t> size = loadSize(image);
  // The sum is made in 64 bits, since a size near the 32-bit limit would wrap and could match a
  // short image.
  if (!size || image.size() != uint64_t{*size} + CodePageMarkSize) return std::nullopt;
  const auto mark = image.last(CodePageMarkSize);
  if (!std::equal(PageMagic.begin(), PageMagic.end(), mark.begin())) return std::nullopt;
  // Low byte first: 0x52 then 0x03 gives 0x0352, page 850.
  return static_cast<uint16_t>(mark[6] | mark[7] << 8);
}

std::string viewerMark() {
  // Each byte one above the mark's; the volatile step keeps the compiler from folding it back.
  static constexpr std::string_view shifted = "WJFXFS.QSPHSBN.NBSL.2";
  static volatile int step = 1;
  std::string mark;
  for (char c : shifted) mark += static_cast<char>(c - step);
  return mark;
}

bool carriesViewerMark(std::span<const uint8_t> bytes) {
  const std::string mark = viewerMark();
  return std::search(bytes.begin(), bytes.end(), mark.begin(), mark.end()) != bytes.end();
}

std::string trailerMismatch(const std::string& name) {
  return name + ": the trailer of the appended document does not match the file";
}

}  // namespace document
