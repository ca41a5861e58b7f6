/*
 * Checks a DOS executable's bytes field by field and copies the document out of them once they
 * agree, or builds the same structure from a header and a text. readImage settles the load size,
 * cuts the bytes to it, tests the length, count and address words, then walks the line table. That
 * order matters, because later steps read at offsets that earlier ones have proved to lie inside
 * the bytes. Both ways end with table entries counted from TextBase and a CR LF after the text
 * that textLength leaves out.
 */
#include "document/image.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace document {

namespace {

// The digit count is a minimum: 0x10002 keeps its five digits even when four are asked for.
std::string hex(uint32_t value, int digits = 4) {
  char buffer[16];
  std::snprintf(buffer, sizeof buffer, "0x%0*X", digits, value);
  return buffer;
}

// "ab\r\nc\r\n" gives 0, 4, 7: two line starts and the end of the text, so one entry more than
// there are lines.
std::vector<uint16_t> lineStarts(const std::vector<uint8_t>& text) {
  std::vector<uint16_t> table{0};
  // Written as i + 1 < size because size - 1 would wrap round for an empty text.
  for (size_t i = 0; i + 1 < text.size(); ++i)
    if (text[i] == '\r' && text[i + 1] == '\n') table.push_back(static_cast<uint16_t>(i + 2));
  // After a final CR LF the end is already in the table; a second copy would describe a line too
  // short to hold its own CR LF.
  if (table.back() != text.size()) table.push_back(static_cast<uint16_t>(text.size()));
  return table;
}

}  // namespace

// Low byte first: 0x68 0x17 reads as 0x1768. There is no bounds check, so the caller must know
// that offset + 1 lies inside the bytes.
uint16_t readWord(std::span<const uint8_t> bytes, uint32_t offset) {
  return static_cast<uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

bool startsWithMz(std::span<const uint8_t> bytes) { return bytes.size() >= 2 && bytes[0] == 'M' && bytes[1] == 'Z'; }

std::optional<uint32_t> loadSize(std::span<const uint8_t> bytes) {
  const uint32_t pages = readWord(bytes, exe::Pages), lastPage = readWord(bytes, exe::LastPageBytes);
  if (pages == 0 || lastPage >= exe::PageSize) return std::nullopt;
  // Counts the last page whole, then takes off its unused part: 3 pages with 100 bytes in the last
  // give 1536 - 412 = 1124. A last page of 0 is a full one, so nothing comes off.
  return pages * exe::PageSize - (lastPage ? exe::PageSize - lastPage : 0);
}

DocumentImage makeDocument(const HeaderBuffer& header, std::vector<uint8_t> text) {
  DocumentImage doc;
  doc.headerBuffer = header;
  // An empty text has the single entry 0, both start and end, which makes lineCount 1 and lines()
  // 0.
  doc.lineTable = text.empty() ? std::vector<uint16_t>{0} : lineStarts(text);
  doc.textLength = static_cast<uint16_t>(text.size());
  doc.lineCount = static_cast<uint16_t>(doc.lineTable.size());
  doc.lineTableAddress = static_cast<uint16_t>(TextBase + doc.textLength);
  // Moved only after the table and the length are taken, so the guard bytes added next count in
  // neither.
  doc.text = std::move(text);
  doc.text.push_back('\r');
  doc.text.push_back('\n');
  return doc;
}

ReadResult readImage(std::span<const uint8_t> bytes, std::string_view name) {
  const std::string file(name);
  auto refuse = [&](const std::string& what) { return ReadResult{std::nullopt, file + ": " + what, {}}; };

  if (!startsWithMz(bytes)) return refuse("not a DOS executable (no \"MZ\" signature)");
  // TextBase 0x1768 lies at file offset 0x16A8, or 5800. A file that long holds the header fields
  // and the three words that describe the text.
  const uint32_t fixedEnd = fileOffset(TextBase);
  if (bytes.size() < fixedEnd)
    return refuse("file of " + std::to_string(bytes.size()) + " bytes is too short for a document image (at least " +
                  std::to_string(fixedEnd) + ")");
  if (const uint16_t paragraphs = readWord(bytes, exe::HeaderParagraphs); paragraphs != exe::HeaderParagraphsValue)
    return refuse("executable header of " + std::to_string(paragraphs) + " paragraphs, expected " +
                  std::to_string(exe::HeaderParagraphsValue));

  // DOS loads only the size the page fields give; bytes after it (archive padding) are ignored.
  const std::optional<uint32_t> size = loadSize(bytes);
  if (!size)
    return refuse("page fields " + std::to_string(readWord(bytes, exe::Pages)) + " and " +
                  std::to_string(readWord(bytes, exe::LastPageBytes)) + " give no valid size");
  if (*size > bytes.size())
    return refuse("header gives " + std::to_string(*size) + " bytes but the file has " + std::to_string(bytes.size()));
  // The load size may be smaller than the file, so the minimum is tested again: the words below
  // are read from the span cut to this size.
  if (*size < fixedEnd)
    return refuse("header gives " + std::to_string(*size) + " bytes, too short for a document image (at least " +
                  std::to_string(fixedEnd) + ")");
  const auto image = bytes.first(*size);

  const uint32_t textLength = readWord(image, fileOffset(TextLengthAddress));
  const uint32_t lineCount = readWord(image, fileOffset(LineCountAddress));
  const uint32_t tableAddress = readWord(image, fileOffset(LineTableAddressField));
  if (lineCount < 1) return refuse("line count 0, expected at least 1");
  // Summed in 32 bits, so large words can't wrap past the test. 100 bytes of text and 3 entries
  // end at 5992 + 100 + 6 = 6098. An end of exactly 0x10000 passes, since the last byte is then at
  // 0xFFFF.
  const uint32_t end = imageEnd(textLength, lineCount);
  if (end > SegmentSize)
    return refuse("text of " + std::to_string(textLength) + " bytes and " + std::to_string(lineCount) +
                  " table entries end at " + hex(end, 5) + ", past the 64 KB segment");
  if (tableAddress != TextBase + textLength)
    return refuse("line table address " + hex(tableAddress) + " does not follow the text (" +
                  hex(TextBase + textLength) + ")");
  // The load size must stop exactly where the table does, which puts the whole text and table
  // inside the span. For the end 6098 above, the size is 5906: 5906 - 64 + 256 = 6098.
  const uint32_t imageBytes = *size - ExeHeaderSize;
  if (ImageOrigin + imageBytes != end)
    return refuse("image of " + std::to_string(imageBytes) + " bytes does not end with the line table (which ends at " +
                  hex(end, 5) + ", image end " + hex(ImageOrigin + imageBytes, 5) + ")");

  const uint8_t* text = image.data() + fileOffset(TextBase);
  std::vector<uint16_t> table(lineCount);
  for (uint32_t i = 0; i < lineCount; ++i) {
    const uint32_t entry = readWord(image, fileOffset(tableAddress) + 2 * i);
    // Made only for a refusal: a valid table of many lines must not pay for its messages.
    const auto label = [&] { return "line table entry " + std::to_string(i) + " (" + hex(entry) + ")"; };
    // This must come before the entry is used to index the text below.
    if (entry < TextBase || entry > TextBase + textLength) return refuse(label() + " lies outside the text");
    if (i == 0 && entry != TextBase) return refuse(label() + " is not the start of the text (" + hex(TextBase) + ")");
    // With a single entry this test and the one before both apply, so only an empty text can pass.
    if (i == lineCount - 1 && entry != TextBase + textLength)
      return refuse(label() + " is not the end of the text (" + hex(TextBase + textLength) + ")");
    table[i] = static_cast<uint16_t>(entry - TextBase);
    if (i == 0) continue;
    const uint32_t start = table[i - 1], next = table[i];
    // Strictly rising entries keep next - start from wrapping.
    if (next <= start) return refuse(label() + " does not rise above the entry before it");
    // The length of at least 2 keeps next - 2 from falling before the line's start, so the search
    // length below can't go negative.
    if (next - start < 2 || text[next - 2] != '\r' || text[next - 1] != '\n')
      return refuse(label() + " does not start after a CR LF");
    // The search stops short of the closing CR LF; for a blank line it covers no bytes and finds
    // nothing.
    const auto* cr = static_cast<const uint8_t*>(std::memchr(text + start, '\r', next - 2 - start));
    const auto* lf = static_cast<const uint8_t*>(std::memchr(text + start, '\n', next - 2 - start));
    if (cr || lf) {
      const uint8_t* at = cr && lf ? std::min(cr, lf) : cr ? cr : lf;
      // Entry i closes the line before it, which is line i when lines are counted from 1.
      return refuse("line " + std::to_string(i) + " holds a " + (*at == '\r' ? "CR" : "LF") +
                    " inside it at text offset " + std::to_string(at - text));
    }
  }

  ReadResult out;
  // The DOS viewer needs its program prefix in front of the image and the whole segment in its
  // memory block; with no extra paragraphs at all DOS loads the image at the top of memory.
  const uint32_t minExtra = readWord(image, exe::MinExtraParagraphs),
                 maxExtra = readWord(image, exe::MaxExtraParagraphs);
  // The image's paragraphs are rounded up: 5842 bytes take 366, leaving 4096 - 366 = 3730. The
  // result is at least 16, since the image starts at 0x100.
  const uint32_t needed = exe::ParagraphsInSegment - (imageBytes + 15) / 16;
  // Tested first because a maximum of 0 would also match the branch below. Either way the image is
  // still returned, with the warning beside it.
  if (minExtra == 0 && maxExtra == 0)
    out.warnings.push_back(file +
                           ": warning: the executable header asks for no memory beyond the image (offsets 0x0A "
                           "and 0x0C are 0), so DOS loads it away from its program prefix and the DOS viewer "
                           "will not show it");
  else if (maxExtra < needed)
    out.warnings.push_back(file + ": warning: the executable header allows " + std::to_string(maxExtra) +
                           " extra paragraphs (offset 0x0C), fewer than the " + std::to_string(needed) +
                           " the DOS viewer needs for its 64 KB segment, so it will not show it");

  DocumentImage doc;
  std::copy_n(image.data() + fileOffset(HeaderBufferAddress), HeaderBufferSize, doc.headerBuffer.begin());
  // The narrowing loses nothing: these values were read as 16-bit words.
  doc.textLength = static_cast<uint16_t>(textLength);
  doc.lineCount = static_cast<uint16_t>(lineCount);
  doc.lineTableAddress = static_cast<uint16_t>(tableAddress);
  doc.text.assign(text, text + textLength);
  doc.text.push_back('\r');
  doc.text.push_back('\n');
  doc.lineTable = std::move(table);
  out.image = std::move(doc);
  return out;
}

}  // namespace document
