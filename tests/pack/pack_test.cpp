#include <gtest/gtest.h>

#include "document/image.h"
#include "image_writer.h"

namespace {

using document::readWord;

std::vector<uint8_t> bytesOf(std::string_view s) { return {s.begin(), s.end()}; }

TEST(Converter, LineEndsBecomeCrLf) {
  EXPECT_EQ(pack::prepareText(bytesOf("a\nb\r\nc")).text, bytesOf("a\r\nb\r\nc\r\n"));
  EXPECT_EQ(pack::prepareText(bytesOf("")).text, bytesOf(""));
  const auto loneCr = pack::prepareText(bytesOf("a\nb\rc\n"));
  EXPECT_EQ(loneCr.error, "line 2 holds a CR that does not end the line");
}

TEST(Converter, RoundTripKeepsLinesAndTitle) {
  const std::string text = "first ~1Emarkup~~\r\n\r\n\x01\xB0\xDB bytes\r\n";
  const auto image = pack::buildImage("A title", bytesOf(text));
  const auto read = document::readImage(image, "t.exe");
  ASSERT_TRUE(read.image) << read.error;
  EXPECT_EQ(std::string(read.image->textBytes().begin(), read.image->textBytes().end()), text);
  EXPECT_EQ(read.image->lineCount, 4);
  const auto& header = read.image->headerBuffer;
  EXPECT_EQ(std::string(header.begin() + 36, header.begin() + 43), "A title");  // (80 - 7) / 2 = 36
  EXPECT_EQ(header[35], 0);
  EXPECT_EQ(header[80], 0);
}

// An empty vector may hold no buffer at all: the image is still whole (the sanitizer build
// catches a copy from its null data).
TEST(Converter, EmptyTextMakesAnImage) {
  const auto read = document::readImage(pack::buildImage("t", {}), "t.exe");
  ASSERT_TRUE(read.image) << read.error;
  EXPECT_TRUE(read.image->textBytes().empty());
}

TEST(Converter, TitleCentredAtTheLowerHalf) {
  const auto header = pack::centredTitle(std::string(43, 'x'));
  EXPECT_EQ(header[17], 0);
  EXPECT_EQ(header[18], 'x');  // (80 - 43) / 2 = 18, not 19
  EXPECT_EQ(header[60], 'x');
  EXPECT_EQ(header[61], 0);
  EXPECT_EQ(pack::centredTitle(std::string(48, 'y'))[16], 'y');
}

// Executable header fields, for images of the sizes that the layout's own examples give.
TEST(Converter, HeaderFields) {
  struct Case {
    uint32_t imageBytes;
    uint16_t minExtra;
  };
  for (const Case c : {Case{21578, 0x0ABB}, Case{18211, 0x0B8D}}) {
    // Image bytes = fixed regions + text + table; one line of n bytes plus CR LF and 2 entries.
    const uint32_t fixed = document::TextBase - 0x100;
    const uint32_t lineBytes = c.imageBytes - fixed - 4;  // 2 table entries
    std::vector<uint8_t> text(lineBytes - 2, 'a');
    text.push_back('\r');
    text.push_back('\n');
    const auto image = pack::buildImage("t", text);
    ASSERT_EQ(image.size(), c.imageBytes + 64);
    EXPECT_EQ(readWord(image, 0x0A), c.minExtra) << c.imageBytes;
    EXPECT_EQ(readWord(image, 0x02), image.size() % 512);
    EXPECT_EQ(readWord(image, 0x04), (image.size() + 511) / 512);
  }
  const auto image = pack::buildImage("t", bytesOf("x\r\n"));
  EXPECT_EQ(image[0], 'M');
  EXPECT_EQ(image[1], 'Z');
  const std::vector<std::pair<uint32_t, uint16_t>> fixed = {{0x06, 0},      {0x08, 4}, {0x0C, 0xFFFF}, {0x0E, 0xFFF0},
                                                            {0x10, 0x1768}, {0x12, 0}, {0x14, 0x100},  {0x16, 0xFFF0},
                                                            {0x18, 0x40},   {0x1A, 0}};
  for (auto [offset, value] : fixed) EXPECT_EQ(readWord(image, offset), value) << offset;
  // The messages at their addresses, '$'-ended; the banner stops a listing at 0x1A.
  auto at = [&](uint32_t address, size_t n) {
    return std::string(image.begin() + document::fileOffset(address),
                       image.begin() + document::fileOffset(address) + n);
  };
  EXPECT_EQ(at(document::PressAnyKeyMessage, 35), "\r\nPress any key to continue.......$");
  EXPECT_EQ(at(document::WrongVideoModeMessage, 41), "\aWrong video mode, cannot display text\r\n$");
  const std::string banner = at(document::Banner, document::BannerSize);
  EXPECT_NE(banner.find("\r\n\nenter the name of the file from the DOS prompt.\r\n\x1A"), std::string::npos);
  // The entry stub jumps (jmp near) to the DOS viewer's memory check, before any stack is set.
  EXPECT_EQ(image[document::fileOffset(0x100)], 0xE9);
  EXPECT_EQ(image.size(), document::fileOffset(document::TextBase + 3 + 4));  // ends with the last table entry
}

TEST(Converter, SizeLimit) {
  // 14,885 empty lines are the most a document holds; one more does not fit.
  std::vector<uint8_t> text;
  for (int i = 0; i < 14885; ++i) text.insert(text.end(), {'\r', '\n'});
  EXPECT_EQ(pack::checkSize(text), "");
  EXPECT_TRUE(document::readImage(pack::buildImage("t", text), "t").image);
  text.insert(text.end(), {'\r', '\n'});
  EXPECT_EQ(pack::checkSize(text),
            "29772 text bytes and 14886 lines need 59546 bytes with their line table, over the limit of 59544");
}

}  // namespace
