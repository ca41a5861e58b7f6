/*
 * Turns raw text bytes into CR LF lines and lays them out, with a DOS program in front and a line
 * table behind, as one MZ executable held in a byte vector. A caller expands tabs first if it
 * wants that, then prepares the line ends, tests the size, and passes the same prepared text to
 * buildImage, which throws where the size test reports a problem. Nothing is kept between calls.
 */
#include "image_writer.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "document/layout.h"

// The DOS viewer (dos/viewer.asm), assembled at build time: image addresses 0x100 up to TextBase.
extern const unsigned char dosViewerCode[];
extern const unsigned long dosViewerCodeSize;

namespace pack {

using namespace document;

namespace {

// Listing the file as text shows this and stops at the 0x1A that ends it.
constexpr std::string_view bannerText = "viewer-pack " VIEWER_VERSION
                                        " - text document packer\r\n"
                                        "Copyright (c) 2026 the viewer developers\r\n"
                                        "The document belongs to its author.\r\n"
                                        "Packing it adds no rights of the packer's.\r\n"
                                        "Copy or change it only as its author allows.\r\n"
                                        "It shows itself when the viewer opens it.\r\n"
                                        "It comes with no warranty of any kind.\r\n"
                                        "\n"
                                        "enter the name of the file from the DOS prompt.\r\n"
                                        "\x1A";
static_assert(bannerText.size() <= BannerSize);

// Stores the low 16 bits of `value`, low byte first: 0x1234 becomes 34 12. `offset` counts from
// the start of the file, so image addresses must go through fileOffset first.
void put16(std::vector<uint8_t>& bytes, uint32_t offset, uint32_t value) {
  bytes[offset] = static_cast<uint8_t>(value);
  bytes[offset + 1] = static_cast<uint8_t>(value >> 8);
}

// Takes an image address, unlike put16, and converts it itself.
void putBytes(std::vector<uint8_t>& bytes, uint32_t imageAddress, std::string_view data) {
  std::memcpy(bytes.data() + fileOffset(imageAddress), data.data(), data.size());
}

}  // namespace

std::span<const uint8_t> viewerProgram() { return {dosViewerCode, dosViewerCodeSize}; }

PreparedText prepareText(std::span<const uint8_t> input, bool loneCrEndsLine) {
  PreparedText out;
  // Room for one added CR per 16 input bytes and a final CR LF; with shorter lines the vector
  // simply grows.
  out.text.reserve(input.size() + input.size() / 16 + 2);
  size_t line = 1;
  for (size_t i = 0; i < input.size(); ++i) {
    const uint8_t b = input[i];
    if (b == '\r') {
      if (i + 1 < input.size() && input[i + 1] == '\n') continue;  // the LF that follows ends the line
      if (loneCrEndsLine) {
        out.text.insert(out.text.end(), {'\r', '\n'});
        ++line;
        continue;
      }
      // `text` keeps the lines converted so far, so callers must look at `error` before using it.
      out.error = "line " + std::to_string(line) + " holds a CR that does not end the line";
      return out;
    }
    if (b == '\n') {
      out.text.push_back('\r');
      ++line;
    }
    out.text.push_back(b);
  }
  // Empty input stays empty and gets no line end.
  if (!out.text.empty() && out.text.back() != '\n') {
    out.text.push_back('\r');
    out.text.push_back('\n');
  }
  return out;
}

std::vector<uint8_t> expandTabs(std::span<const uint8_t> input, int stops) {
  std::vector<uint8_t> out;
  out.reserve(input.size());
  size_t column = 0;
  for (uint8_t b : input) {
    if (b == '\t') {
      // The test comes after the push, so a tab gives at least one space: with stops of 8, a tab
      // at column 3 gives 5 spaces and one at column 8 gives 8. `stops` must not be 0, being the
      // divisor.
      do out.push_back(' ');
      while (++column % static_cast<size_t>(stops) != 0);
      continue;
    }
    out.push_back(b);
    column = b == '\n' ? 0 : column + 1;
  }
  return out;
}

HeaderBuffer centredTitle(std::string_view title) {
  HeaderBuffer header{};
  // Cutting first keeps the subtraction below from wrapping round.
  if (title.size() > HeaderShownBytes) title = title.substr(0, HeaderShownBytes);
  std::memcpy(header.data() + (HeaderShownBytes - title.size()) / 2, title.data(), title.size());
  return header;
}

std::string checkSize(const std::vector<uint8_t>& text) {
  // Starts at 1 because the table holds one entry more than there are line ends: "a\r\nb\r\n" has
  // 6 bytes and 3 entries, so it needs 6 + 2 * 3 = 12 bytes. The message takes the extra entry off
  // again.
  uint64_t lineCount = 1;
  for (size_t i = 0; i + 1 < text.size(); ++i) lineCount += text[i] == '\r' && text[i + 1] == '\n';
  const uint64_t need = text.size() + 2ull * lineCount;
  const uint64_t limit = SegmentSize - TextBase;
  if (need <= limit) return {};
  return std::to_string(text.size()) + " text bytes and " + std::to_string(lineCount - 1) + " lines need " +
         std::to_string(need) + " bytes with their line table, over the limit of " + std::to_string(limit);
}

std::vector<uint8_t> buildImage(std::string_view title, const std::vector<uint8_t>& text) {
  return buildImage(centredTitle(title), text);
}

std::vector<uint8_t> buildImage(const HeaderBuffer& header, const std::vector<uint8_t>& text) {
  if (!checkSize(text).empty()) throw std::length_error("document too large for an image");
  const DocumentImage doc = makeDocument(header, text);

  const uint32_t fileSize = fileOffset(imageEnd(doc.textLength, doc.lineCount));
  const uint32_t imageBytes = fileSize - ExeHeaderSize;
  std::vector<uint8_t> bytes(fileSize, 0);

  bytes[exe::Signature] = 'M';
  bytes[exe::Signature + 1] = 'Z';
  // The page count includes a partly filled last page, and this field holds the bytes used in it:
  // with 512-byte pages, 1300 bytes give 3 pages and 276 here. An exact multiple gives 0.
  put16(bytes, exe::LastPageBytes, fileSize % exe::PageSize);
  put16(bytes, exe::Pages, (fileSize + exe::PageSize - 1) / exe::PageSize);
  put16(bytes, exe::Relocations, 0);
  put16(bytes, exe::HeaderParagraphs, exe::HeaderParagraphsValue);
  // Asks DOS for the rest of the segment beyond the image, whose size is rounded up to 16-byte
  // paragraphs.
  put16(bytes, exe::MinExtraParagraphs, exe::ParagraphsInSegment - (imageBytes + 15) / 16);
  put16(bytes, exe::MaxExtraParagraphs, 0xFFFF);
  // Segments here are relative to where the image loads, so 0xFFF0 wraps to 16 paragraphs below
  // it, the start of the 256-byte program prefix. With the same value in CodeSegment, address
  // 0x100 is the first byte loaded.
  put16(bytes, exe::StackSegment, 0xFFF0);
  put16(bytes, exe::StackPointer, exe::StackPointerValue);
  put16(bytes, exe::Checksum, 0);
  put16(bytes, exe::InstructionPointer, 0x0100);
  put16(bytes, exe::CodeSegment, 0xFFF0);
  put16(bytes, exe::RelocationTable, ExeHeaderSize);
  put16(bytes, exe::Overlay, 0);

  // The viewer fills everything before the text; only the banner and the document's own fields differ.
  const std::span<const uint8_t> program = viewerProgram();
  if (program.size() != TextBase - ImageOrigin) throw std::logic_error("the DOS viewer does not end at TextBase");
  // This copy must come before the fields below, which lie inside the range it fills.
  std::memcpy(bytes.data() + fileOffset(ImageOrigin), program.data(), program.size());
  putBytes(bytes, Banner, bannerText);
  putBytes(bytes, PressAnyKeyMessage, pressAnyKeyText);
  putBytes(bytes, WrongVideoModeMessage, wrongVideoModeText);
  std::memcpy(bytes.data() + fileOffset(HeaderBufferAddress), doc.headerBuffer.data(), HeaderBufferSize);
  put16(bytes, fileOffset(TextLengthAddress), doc.textLength);
  put16(bytes, fileOffset(LineCountAddress), doc.lineCount);
  put16(bytes, fileOffset(LineTableAddressField), doc.lineTableAddress);

  // An empty vector may hold no buffer, and a memcpy from null is undefined even for no bytes.
  std::copy(text.begin(), text.end(), bytes.begin() + fileOffset(TextBase));
  // Entries are stored as image addresses, not as offsets into the text, hence the added TextBase.
  for (size_t i = 0; i < doc.lineTable.size(); ++i)
    put16(bytes, fileOffset(doc.lineTableAddress) + 2 * static_cast<uint32_t>(i), TextBase + doc.lineTable[i]);
  return bytes;
}

}  // namespace pack
