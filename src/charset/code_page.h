// The PC code pages a document can be written in: the glyph of each byte, both ways.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace charset {

struct CodePage {
  uint16_t number;                   // 437, 866, ...
  std::array<char32_t, 256> glyphs;  // the glyph of each byte; U+FFFD where the page assigns none
};

// Every page there is, 437 first; the tables come from glibc's iconv at build time.
std::span<const CodePage> codePages();

// The default page, the one every document had before pages could be named.
const CodePage& cp437Page();

// The page of that number, or nullptr when there is none.
const CodePage* findCodePage(unsigned number);

// The page of that number, or 437 when there is none (a number from a newer program's mark).
const CodePage& codePageOr437(unsigned number);

// "437, 737, ..., 869": the numbers, for messages and usage texts.
std::string codePageList();

// The page an option names ("866"); nullptr, with `error` set to one line, when none is.
const CodePage* codePageNamed(std::string_view value, std::string& error);

// The byte whose glyph is `c` on the page: the page's own letters and signs before the PC's
// control-position glyphs that share a character with them (§ is 0xF5 on 850, 0x15 on 437).
std::optional<uint8_t> byteFor(const CodePage& page, char32_t c);

// The UTF-8 of the byte's glyph on the page, CR and LF included (0x0D shows as ♪).
void appendGlyph(std::string& out, uint8_t byte, const CodePage& page);

// The text with each byte as the UTF-8 of its glyph; CR and LF stay line ends.
std::string toUtf8(std::span<const uint8_t> text, const CodePage& page);

}  // namespace charset
