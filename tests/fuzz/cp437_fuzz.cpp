// Code page 437 both ways on arbitrary bytes. Bytes shown as UTF-8 read back as the same bytes
// (0x00 shows blank, so it reads back as a space); UTF-8 that fromUtf8 accepts is exactly the
// text its bytes show (control characters as themselves or as their glyphs, a letter and its
// combining accent as the accented letter, a byte-order mark at the start dropped, characters
// without a byte listed and left out), so nothing that is not shortest-form UTF-8 gets through;
// a refusal is one line of valid UTF-8 without controls. On the other code pages (the page picked
// by the first byte) the glyphs come back as the same glyphs, and the guess names a page.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "charset/cp437.h"
#include "charset/guess.h"
#include "support/export_check.h"

namespace {

[[noreturn]] void fault(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  const charset::FromUtf8 back = charset::fromUtf8(charset::toUtf8(bytes));
  if (!back.error.empty()) fault("the glyphs of bytes were refused");
  if (back.bytes.size() != size) fault("the glyphs of bytes read back as another count");
  for (size_t i = 0; i < size; ++i)
    if (back.bytes[i] != (data[i] == 0 ? ' ' : data[i])) fault("the glyphs of bytes read back as other bytes");

  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const charset::FromUtf8 read = charset::fromUtf8(text);
  if (read.error.empty() && read.unmappableCount == 0) {
    // Each byte stands for its glyph, or for itself when it is a control character.
    size_t at = text.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
    // A letter followed by a combining mark (U+0300-U+036F, two bytes CC 80 to CD AF).
    auto decomposed = [&](size_t i) {
      const auto mark = [&](size_t k) { return static_cast<uint8_t>(text[k]); };
      return i + 2 < text.size() && mark(i) < 0x80 &&
             (mark(i + 1) == 0xCC || (mark(i + 1) == 0xCD && mark(i + 2) <= 0xAF));
    };
    for (uint8_t b : read.bytes) {
      std::string glyph;
      charset::appendGlyph(glyph, b);
      if (text.substr(at, glyph.size()) == glyph)
        at += glyph.size();
      else if ((b < 0x20 || b == 0x7F) && at < text.size() && static_cast<uint8_t>(text[at]) == b)
        ++at;
      else if (b >= 0x80 && decomposed(at))
        at += 3;
      else
        fault("accepted text is not what its bytes show");
    }
    if (at != text.size()) fault("accepted text is longer than what its bytes show");
  } else if (read.error.empty()) {
    for (const charset::Unmappable& u : read.unmappable)
      if (charset::cp437FromUnicode(u.character) || u.character < 0x20 || u.character == 0x7F)
        fault("a character listed as having no byte has one");
  } else {
    if (read.error.rfind("line ", 0) != 0) fault("a refusal that does not name its line");
    const std::string bad = testing_support::exportFault("txt", read.error + "\n");
    if (!bad.empty() || read.error.find('\n') != std::string::npos) fault("a refusal that is not one clean line");
  }
  if (size > 0) {
    const auto pages = charset::codePages();
    const charset::CodePage& page = pages[data[0] % pages.size()];
    const charset::FromUtf8 again = charset::fromUtf8(charset::toUtf8(bytes, page), nullptr, page);
    if (!again.error.empty()) fault("the glyphs of bytes on a page were refused");
    size_t j = 0;
    for (uint8_t b : bytes) {
      if (page.glyphs[b] == 0xFFFD) continue;  // unassigned: listed, left out
      if (j >= again.bytes.size() || page.glyphs[again.bytes[j++]] != page.glyphs[b])
        fault("the glyphs of bytes on a page read back as other glyphs");
    }
    const charset::CodePageGuess guess = charset::guessCodePage(bytes);
    if (!charset::findCodePage(guess.page) || !(guess.confidence >= 0 && guess.confidence <= 1))
      fault("a guess outside the pages or the range of confidence");
  }
  return 0;
}
