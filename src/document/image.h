// The document block an image carries, and the reader that takes it out of an image's bytes.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/layout.h"

namespace document {

using HeaderBuffer = std::array<uint8_t, HeaderBufferSize>;

struct DocumentImage {
  HeaderBuffer headerBuffer{};  // the viewer's working header: the header directive rewrites it
  uint16_t textLength = 0;
  // The line table's entries, one more than the lines (the DOS image's own count, kept under its
  // name): the number of lines is lines().
  uint16_t lineCount = 1;
  uint16_t lineTableAddress = TextBase;
  std::vector<uint8_t> text;        // textLength bytes, then a CR LF guard that is not part of the text
  std::vector<uint16_t> lineTable;  // entry i is the offset of line i from TextBase; the last is textLength
  // The code page its bytes are shown in: the one a program or page carries, else the one given.
  uint16_t codePage = 437;

  // The byte at a text offset; past the end every read sees a CR, so every reader stops there.
  uint8_t byteAt(uint32_t offset) const { return offset < text.size() ? text[offset] : '\r'; }
  std::span<const uint8_t> textBytes() const { return {text.data(), textLength}; }
  uint32_t lineStart(int line) const { return lineTable[static_cast<size_t>(line)]; }
  uint32_t lineLength(int line) const {
    return lineTable[static_cast<size_t>(line) + 1] - lineStart(line) - 2;
  }  // before CR
  int lines() const { return lineCount - 1; }
  int lastLine() const { return lineCount - 2; }
};

// A block from its parts; `text` must be CR LF lines, as the converter and the reader ensure.
DocumentImage makeDocument(const HeaderBuffer& header, std::vector<uint8_t> text);

struct ReadResult {
  std::optional<DocumentImage> image;
  std::string error;                  // one line naming the file, what is wrong and the values
  std::vector<std::string> warnings;  // lines naming the file: what the DOS build would refuse to show
};

// Takes the block out of an image; refuses, with a message, anything the viewer could not trust.
ReadResult readImage(std::span<const uint8_t> bytes, std::string_view name);

uint16_t readWord(std::span<const uint8_t> bytes, uint32_t offset);

// True when the bytes begin with "MZ", the signature of a DOS executable.
bool startsWithMz(std::span<const uint8_t> bytes);

// The bytes DOS loads of the executable whose header `bytes` begins with (at least its first six
// bytes), from the page fields: none when they give no valid size (no pages, or a last page of
// 512 bytes or more).
std::optional<uint32_t> loadSize(std::span<const uint8_t> bytes);

}  // namespace document
