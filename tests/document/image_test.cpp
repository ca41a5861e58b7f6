/*
 * Builds document images in memory with the packer, then reads them back whole, padded, damaged or
 * appended to a program. The damage tests change a copy of a good image and look for part of the
 * message that readImage returns. A refusal leaves the image empty and fills the error, while a
 * doubtful memory field gives a warning and still yields the image. The last test finds an image
 * behind other bytes through its trailer.
 */
#include "document/image.h"

#include <gtest/gtest.h>

#include "document/appended.h"
#include "image_writer.h"

namespace {

using document::readImage;
using document::TextBase;

// Each LF in the text ends up as CR LF in the image, so offsets in these tests count two bytes for
// a line end.
std::vector<uint8_t> pack(std::string_view text, std::string_view title = "Title") {
  const auto prepared = pack::prepareText(std::vector<uint8_t>(text.begin(), text.end()));
  return pack::buildImage(title, prepared.text);
}

// Writes the low byte first, as the image stores its words. The offset is one into the file, and
// both bytes must already exist.
void put16(std::vector<uint8_t>& bytes, uint32_t offset, uint16_t value) {
  bytes[offset] = value & 0xFF;
  bytes[offset + 1] = value >> 8;
}

// The three lines take 5, 2 and 7 bytes with their CR LF, 14 in all. The table has one entry more
// than there are lines, for the end of the text, and lineCount includes it.
TEST(ImageReader, ReadsLinesCountsAndTable) {
  const auto read = readImage(pack("one\n\nthree\n"), "doc.exe");
  ASSERT_TRUE(read.image) << read.error;
  const auto& doc = *read.image;
  EXPECT_EQ(doc.textLength, 14);
  EXPECT_EQ(doc.lineCount, 4);
  EXPECT_EQ(doc.lineTableAddress, TextBase + 14);
  EXPECT_EQ(doc.lineTable,
            (std::vector<uint16_t>{0, 5, 7, 14}));  // the empty line's entry is its CR, the next 2 higher
  EXPECT_EQ(std::string(doc.textBytes().begin(), doc.textBytes().end()), "one\r\n\r\nthree\r\n");
}

// With no lines the table still holds its end entry, 0, so the count is 1 and not 0.
TEST(ImageReader, DocumentOfNoLines) {
  const auto read = readImage(pack(""), "empty.exe");
  ASSERT_TRUE(read.image) << read.error;
  EXPECT_EQ(read.image->lineCount, 1);
  EXPECT_EQ(read.image->textLength, 0);
  EXPECT_EQ(read.image->lineTable, std::vector<uint16_t>{0});
}

TEST(ImageReader, IgnoresPaddingAfterTheLoadedImage) {
  auto bytes = pack("text\n");
  // Rounds up to a whole block and adds another, so there is padding even when the size is already
  // a multiple of 128: 200 bytes and 256 bytes both become 384.
  bytes.resize((bytes.size() + 127) / 128 * 128 + 128, 0x1A);  // an archive's 128-byte blocks
  EXPECT_TRUE(readImage(bytes, "padded.exe").image);
}

// Headers whose memory fields would keep the DOS build from showing the document: read all the
// same, each with one warning naming the file and the field.
TEST(ImageReader, WarnsOfHeadersThatAskForTooLittleMemory) {
  const auto good = pack("alpha\nbeta\n");
  // The paragraphs of 16 bytes that fill a 64 KB segment, 4096, less those the image takes after
  // its 64-byte header, rounded up. An image of 6000 bytes after the header takes 375 and needs
  // 3721 more.
  const uint16_t needed = 4096 - static_cast<uint16_t>((good.size() - 64 + 15) / 16);
  struct Case {
    uint16_t minExtra, maxExtra;
    const char* warning;  // empty: none
  };
  const Case cases[] = {
      {needed, 0xFFFF, ""},
      {0, 0xFFFF, ""},  // DOS gives all the memory there is
      {needed, needed, ""},
      {0, 0, "asks for no memory beyond the image (offsets 0x0A and 0x0C are 0)"},
      {0, 0x10, "allows 16 extra paragraphs (offset 0x0C), fewer than the "},
      {needed, static_cast<uint16_t>(needed - 1), "fewer than the "},
  };
  for (const Case& c : cases) {
    auto bytes = good;
    put16(bytes, 0x0A, c.minExtra);
    put16(bytes, 0x0C, c.maxExtra);
    const auto read = readImage(bytes, "doc.exe");
    ASSERT_TRUE(read.image) << read.error;
    // The message may read warnings[0] because gtest evaluates it only when the check fails, and
    // then there is a warning.
    if (*c.warning == 0) {
      EXPECT_TRUE(read.warnings.empty()) << c.minExtra << " " << c.maxExtra << ": " << read.warnings[0];
      continue;
    }
    // Must stop the test on failure, since the next checks index the first warning.
    ASSERT_EQ(read.warnings.size(), 1u) << c.minExtra << " " << c.maxExtra;
    EXPECT_EQ(read.warnings[0].rfind("doc.exe: warning: the executable header ", 0), 0u) << read.warnings[0];
    EXPECT_NE(read.warnings[0].find(c.warning), std::string::npos) << read.warnings[0];
  }
}

// One damaged image per invariant, each refused with a message that names the file and the fault.
TEST(ImageReader, RefusesDamagedImages) {
  const auto good = pack("alpha\nbeta\ngamma\n");
  // The text is 7 + 6 + 7 = 20 bytes, so the table follows at TextBase + 20 and entry n lies at
  // table + 2n. The good entries are TextBase plus 0, 7, 13 and 20; the cases below move one of
  // them or break the bytes they rely on.
  const uint32_t table = document::fileOffset(TextBase + 20);
  struct Case {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> damage;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"signature", [](auto& b) { b[0] = 'Z'; }, "not a DOS executable"},
      {"truncated", [](auto& b) { b.resize(100); }, "too short for a document image"},
      {"header size", [](auto& b) { put16(b, 8, 2); }, "executable header of 2 paragraphs"},
      {"pages past file", [](auto& b) { put16(b, 4, 40); }, "but the file has"},
      {"table address", [](auto& b) { put16(b, document::fileOffset(0x11DB), TextBase + 18); },
       "line table address 0x177A does not follow the text (0x177C)"},
      {"line count", [](auto& b) { put16(b, document::fileOffset(0x11D9), 5); }, "does not end with the line table"},
      {"zero lines", [](auto& b) { put16(b, document::fileOffset(0x11D9), 0); }, "line count 0"},
      {"entry 0", [&](auto& b) { put16(b, table, TextBase + 1); }, "line table entry 0 (0x1769) is not the start"},
      {"not after CR LF", [&](auto& b) { put16(b, table + 2, TextBase + 6); },
       "line table entry 1 (0x176E) does not start after a CR LF"},
      {"falling", [&](auto& b) { put16(b, table + 4, TextBase + 5); }, "does not rise"},
      {"outside text", [&](auto& b) { put16(b, table + 4, 0x2000); }, "lies outside the text"},
      {"last entry", [&](auto& b) { put16(b, table + 6, TextBase + 19); }, "is not the end of the text"},
      {"CR inside a line", [&](auto& b) { b[document::fileOffset(TextBase + 1)] = '\r'; }, "line 1 holds a CR"},
      {"no CR LF at the end", [&](auto& b) { b[document::fileOffset(TextBase + 19)] = 'x'; },
       "does not start after a CR LF"},
  };
  for (const auto& c : cases) {
    // A fresh copy for each case, so that one fault cannot hide behind another.
    auto bytes = good;
    c.damage(bytes);
    const auto read = readImage(bytes, "doc.exe");
    EXPECT_FALSE(read.image) << c.name;
    EXPECT_EQ(read.error.rfind("doc.exe: ", 0), 0u) << c.name << ": " << read.error;
    EXPECT_NE(read.error.find(c.message), std::string::npos) << c.name << ": " << read.error;
  }
}

TEST(ImageReader, RefusesAnImagePastTheSegment) {
  auto bytes = pack("x\n");
  // Counts that claim a text running past 64 KB, with the header's size to match.
  const uint32_t textLength = 0xF000;
  put16(bytes, document::fileOffset(0x11D7), textLength);
  // The sum is 0x1768 + 0xF000 = 0x10768, and the 16-bit field keeps only 0x0768. The reader has
  // to notice the overrun although the stored address looks small.
  put16(bytes, document::fileOffset(0x11DB), static_cast<uint16_t>(TextBase + textLength));
  const auto read = readImage(bytes, "big.exe");
  ASSERT_FALSE(read.image);
  EXPECT_NE(read.error.find("past the 64 KB segment"), std::string::npos) << read.error;
}

TEST(AppendedImage, FoundThroughItsTrailerOnly) {
  std::vector<uint8_t> program(1000, 0x90);
  const auto image = pack("hello\n");
  // Taken before the image is inserted: the trailer records where the image starts, here 1000.
  const uint64_t offset = program.size();
  program.insert(program.end(), image.begin(), image.end());
  const auto trailer = document::makeTrailer(offset, image.size());
  program.insert(program.end(), trailer.begin(), trailer.end());

  const auto found = document::findAppendedImage(program);
  ASSERT_TRUE(found);
  EXPECT_TRUE(std::equal(found->begin(), found->end(), image.begin(), image.end()));

  program.back() ^= 1;  // a length that no longer agrees with the file
  EXPECT_FALSE(document::findAppendedImage(program));
  // An image alone has no trailer, so it does not count as appended.
  EXPECT_FALSE(document::findAppendedImage(image));
}

}  // namespace
