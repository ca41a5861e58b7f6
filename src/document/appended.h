// A document image appended to a native program: image bytes, then a 24-byte trailer
// at the very end of the file ("VIEWDOC1", the image's file offset and its length, 64-bit LE).
// The image of a program or a web page may end with its code page's mark.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace document {

inline constexpr uint32_t TrailerSize = 24;

// The trailer that follows `image` when it is appended at file offset `offset`.
std::vector<uint8_t> makeTrailer(uint64_t offset, uint64_t length);

struct AppendedImage {
  uint64_t offset = 0;
  uint64_t length = 0;
};

// True when the last TrailerSize bytes of a file begin as a trailer does: the file says it
// carries an image, whether or not the rest of the trailer holds.
bool hasTrailerMagic(std::span<const uint8_t> last);

// Where the image lies, from the last TrailerSize bytes of a file of `fileSize` bytes.
std::optional<AppendedImage> parseTrailer(std::span<const uint8_t> trailer, uint64_t fileSize);

// The one line that says a file's trailer is there but does not hold.
std::string trailerMismatch(const std::string& name);

// The appended image of a program file, when its trailer is there and consistent.
std::optional<std::span<const uint8_t>> findAppendedImage(std::span<const uint8_t> program);

// The image with the mark of its code page after the bytes DOS loads: "VIEWCP" and the page's
// number (16-bit LE). An image reader never reads past the size its header gives, so an older
// viewer shows such an image as 437; an image without the mark is 437. None is added for 437.
inline constexpr uint32_t CodePageMarkSize = 8;
std::vector<uint8_t> withCodePageMark(std::span<const uint8_t> image, uint16_t codePage);

// The code page an image's mark names: the mark must follow the size the header gives exactly.
std::optional<uint16_t> codePageMark(std::span<const uint8_t> image);

// The mark every viewer program carries in its code, so that a viewer can be told from any other
// program. Made at run time: the programs that look for it (viewer-pack) never carry it themselves.
std::string viewerMark();

// True when the bytes hold the viewer mark.
bool carriesViewerMark(std::span<const uint8_t> bytes);

}  // namespace document
