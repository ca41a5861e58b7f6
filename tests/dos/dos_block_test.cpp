// The DOS viewer's assembled block as viewer-pack puts it in front of every text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/layout.h"
#include "image_writer.h"

namespace {

using document::fileOffset;

std::vector<uint8_t> packText(std::string_view text, std::string_view title = "Test") {
  const auto prepared = pack::prepareText(std::vector<uint8_t>(text.begin(), text.end()));
  return pack::buildImage(title, prepared.text);
}

uint16_t word(std::span<const uint8_t> bytes, uint32_t at) {
  return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

TEST(DosViewerBlock, FillsTheImageUpToTheTextWithTheFixedRegionsInPlace) {
  const std::span<const uint8_t> program = pack::viewerProgram();
  ASSERT_EQ(program.size(), document::TextBase - 0x100);
  auto at = [&](uint32_t address, size_t n) {
    return std::string(program.begin() + (address - 0x100), program.begin() + (address - 0x100 + n));
  };
  EXPECT_EQ(at(document::PressAnyKeyMessage, document::pressAnyKeyText.size()), document::pressAnyKeyText);
  EXPECT_EQ(at(document::WrongVideoModeMessage, document::wrongVideoModeText.size()), document::wrongVideoModeText);
  // The per-document fields and the banner stay zero for viewer-pack to fill.
  EXPECT_EQ(at(document::Banner, document::BannerSize), std::string(document::BannerSize, '\0'));
  EXPECT_EQ(at(document::HeaderBufferAddress, document::HeaderBufferSize),
            std::string(document::HeaderBufferSize, '\0'));
  EXPECT_EQ(at(document::TextLengthAddress, 6), std::string(6, '\0'));
  // The entry stub jumps to the start-up code, past the messages and before headerBuffer.
  EXPECT_EQ(program[0], 0xE9);
  const uint16_t target = static_cast<uint16_t>(0x103 + word(program, 1));
  EXPECT_GE(target, document::WrongVideoModeMessage + document::wrongVideoModeText.size());
  EXPECT_LT(target, document::HeaderBufferAddress);
}

TEST(DosViewerBlock, TheInitialStackIsTheViewersOwnBelowTheText) {
  // DOS pushes the entry address on the stack the header names: it must land in the viewer's
  // stack, which starts zero, not on a document that fills the segment.
  const auto image = packText("one\n");
  const uint16_t top = word(image, document::exe::StackPointer);
  EXPECT_EQ(word(image, document::exe::StackSegment), 0xFFF0);  // the segment of the program prefix
  EXPECT_EQ(top, document::TextBase);
  for (uint32_t address = top - 64; address < top; ++address)
    ASSERT_EQ(image[fileOffset(address)], 0) << std::hex << address;
}

TEST(DosViewerBlock, ImagesDifferOnlyInTheirOwnFields) {
  const auto one = packText("one\n", "First");
  const auto two = packText("a longer text\nof two lines\n", "Second title");
  for (uint32_t address = 0x100; address < document::TextBase; ++address) {
    const bool perDocument = (address >= document::HeaderBufferAddress &&
                              address < document::HeaderBufferAddress + document::HeaderBufferSize) ||
                             (address >= document::TextLengthAddress && address < document::TextLengthAddress + 6);
    if (perDocument) continue;
    ASSERT_EQ(one[fileOffset(address)], two[fileOffset(address)]) << std::hex << address;
    if (address < document::Banner || address >= document::Banner + document::BannerSize) {
      ASSERT_EQ(one[fileOffset(address)], pack::viewerProgram()[address - 0x100]) << std::hex << address;
    }
  }
}

}  // namespace
