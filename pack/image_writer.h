// Turning a text into a document image laid out as the viewer expects it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/image.h"

namespace pack {

struct PreparedText {
  std::vector<uint8_t> text;  // CR LF lines, the last one included
  std::string error;          // empty when the text is usable
};

// LF and CR LF lines become CR LF lines, a last line without an end gets one; a lone CR is
// refused, or with `loneCrEndsLine` ends a line too (as in old Macintosh texts).
PreparedText prepareText(std::span<const uint8_t> input, bool loneCrEndsLine = false);

// Tabs expanded to stops every `stops` columns, counted in bytes from the start of each line.
std::vector<uint8_t> expandTabs(std::span<const uint8_t> input, int stops);

// The title stored centred at byte (80 - L) / 2, NUL elsewhere; callers keep L at most 80.
document::HeaderBuffer centredTitle(std::string_view title);

// Empty when the text fits in the segment, else a message with the numbers.
std::string checkSize(const std::vector<uint8_t>& text);

// The DOS viewer that stands in front of the text of every image (image addresses 0x100 to TextBase).
std::span<const uint8_t> viewerProgram();

// The whole image file: executable header, fixed regions, text and line table.
std::vector<uint8_t> buildImage(std::string_view title, const std::vector<uint8_t>& text);
// The same with the header buffer as it is, for a document read back from an image or a text.
std::vector<uint8_t> buildImage(const document::HeaderBuffer& header, const std::vector<uint8_t>& text);

}  // namespace pack
