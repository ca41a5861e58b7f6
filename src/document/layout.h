// The fixed layout of a document image: where each region of the DOS executable lies.
// The reader and the converter both take every address and size from here.
#pragma once

#include <cstdint>
#include <string_view>

namespace document {

// Image addresses are offsets in the one 64 KB segment; the image is loaded at 0x100,
// after the 256-byte program prefix, and the 64-byte executable header precedes it in the file.
inline constexpr uint32_t ImageOrigin = 0x100;
inline constexpr uint32_t ExeHeaderSize = 0x40;
inline constexpr uint32_t SegmentSize = 0x10000;

// The most an image file can need: the 64 KB segment from image address 0x100, after its header.
inline constexpr uint32_t MaxImageFileSize = SegmentSize - ImageOrigin + ExeHeaderSize;

constexpr uint32_t fileOffset(uint32_t imageAddress) { return imageAddress - ImageOrigin + ExeHeaderSize; }

// Fields of the executable header (file offsets).
namespace exe {
inline constexpr uint32_t Signature = 0x00;
inline constexpr uint32_t LastPageBytes = 0x02;
inline constexpr uint32_t Pages = 0x04;
inline constexpr uint32_t Relocations = 0x06;
inline constexpr uint32_t HeaderParagraphs = 0x08;
inline constexpr uint32_t MinExtraParagraphs = 0x0A;
inline constexpr uint32_t MaxExtraParagraphs = 0x0C;
inline constexpr uint32_t StackSegment = 0x0E;
inline constexpr uint32_t StackPointer = 0x10;
inline constexpr uint32_t Checksum = 0x12;
inline constexpr uint32_t InstructionPointer = 0x14;
inline constexpr uint32_t CodeSegment = 0x16;
inline constexpr uint32_t RelocationTable = 0x18;
inline constexpr uint32_t Overlay = 0x1A;
inline constexpr uint16_t HeaderParagraphsValue = ExeHeaderSize / 16;
inline constexpr uint32_t PageSize = 512;  // Pages counts these; LastPageBytes is what the last holds, 0 for all
inline constexpr uint32_t ParagraphsInSegment = SegmentSize / 16;
// The viewer's own stack top, TextBase: DOS pushes the entry address on the initial stack, which
// at the top of the segment would land on the end of a full document's line table.
inline constexpr uint16_t StackPointerValue = 0x1768;
}  // namespace exe

// Regions of the image (image addresses).
inline constexpr uint32_t EntryStub = 0x0100;
inline constexpr uint32_t EntryStubSize = 14;
inline constexpr uint32_t Banner = 0x010E;
inline constexpr uint32_t BannerSize = 389;
inline constexpr uint32_t PressAnyKeyMessage = 0x0293;
inline constexpr uint32_t WrongVideoModeMessage = 0x02B6;
inline constexpr uint32_t HeaderBufferAddress = 0x1095;
inline constexpr uint32_t HeaderBufferSize = 81;
inline constexpr uint32_t HeaderShownBytes = 80;
inline constexpr uint32_t TextLengthAddress = 0x11D7;
inline constexpr uint32_t LineCountAddress = 0x11D9;
inline constexpr uint32_t LineTableAddressField = 0x11DB;
inline constexpr uint32_t TextBase = 0x1768;
static_assert(exe::StackPointerValue == TextBase);

// The two '$'-ended messages the image carries at fixed addresses.
inline constexpr std::string_view pressAnyKeyText = "\r\nPress any key to continue.......$";
inline constexpr std::string_view wrongVideoModeText = "\aWrong video mode, cannot display text\r\n$";

static_assert(pressAnyKeyText.size() == WrongVideoModeMessage - PressAnyKeyMessage);
static_assert(wrongVideoModeText.size() == 41);
static_assert(Banner + BannerSize == PressAnyKeyMessage);

// Every address is a 16-bit offset, so text, table and all fit below 0x10000.
constexpr uint32_t imageEnd(uint32_t textLength, uint32_t lineCount) { return TextBase + textLength + 2 * lineCount; }

}  // namespace document
