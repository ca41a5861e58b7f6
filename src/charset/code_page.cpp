// The code pages: their tables (generated from glibc's iconv), the lookup by number, both ways.
#include "charset/code_page.h"

#include "charset/utf8.h"

namespace charset {

extern const CodePage generatedPages[];
extern const size_t generatedPageCount;

std::span<const CodePage> codePages() { return {generatedPages, generatedPageCount}; }

const CodePage& cp437Page() { return generatedPages[0]; }

const CodePage* findCodePage(unsigned number) {
  for (const CodePage& page : codePages())
    if (page.number == number) return &page;
  return nullptr;
}

const CodePage& codePageOr437(unsigned number) {
  const CodePage* page = findCodePage(number);
  return page ? *page : cp437Page();
}

std::string codePageList() {
  std::string list;
  for (const CodePage& page : codePages()) list += (list.empty() ? "" : ", ") + std::to_string(page.number);
  return list;
}

const CodePage* codePageNamed(std::string_view value, std::string& error) {
  unsigned number = 0;
  bool digits = !value.empty() && value.size() <= 4;
  for (char c : value) {
    digits = digits && c >= '0' && c <= '9';
    if (digits) number = number * 10 + static_cast<unsigned>(c - '0');
  }
  const CodePage* page = digits ? findCodePage(number) : nullptr;
  if (!page) error = "the code pages are " + codePageList();
  return page;
}

std::optional<uint8_t> byteFor(const CodePage& page, char32_t c) {
  if (c == 0x20) return 0x20;  // 0x00 shares the blank's glyph; the space is the byte meant
  for (int b = 0x80; b < 0x100; ++b)
    if (page.glyphs[b] == c && c != 0xFFFD) return static_cast<uint8_t>(b);
  for (int b = 0x21; b < 0x7F; ++b)
    if (page.glyphs[b] == c) return static_cast<uint8_t>(b);
  for (int b = 0x01; b < 0x20; ++b)
    if (page.glyphs[b] == c) return static_cast<uint8_t>(b);
  if (page.glyphs[0x7F] == c) return 0x7F;
  return std::nullopt;
}

void appendGlyph(std::string& out, uint8_t byte, const CodePage& page) { appendUtf8(out, page.glyphs[byte]); }

std::string toUtf8(std::span<const uint8_t> text, const CodePage& page) {
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  for (uint8_t b : text) {
    // Line ends stay line ends; every other byte prints as the glyph the screen shows.
    if (b == '\r' || b == '\n')
      out.push_back(static_cast<char>(b));
    else
      appendGlyph(out, b, page);
  }
  return out;
}

}  // namespace charset
