// Code page 437 both ways on arbitrary bytes. Bytes shown as UTF-8 read back as the same bytes
// (0x00 shows blank, so it reads back as a space); UTF-8 that fromUtf8 accepts is exactly the
// text its bytes show (control characters as themselves or as their glyphs), so nothing that is
// not shortest-form UTF-8 gets through; a refusal is one line of valid UTF-8 without controls.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "charset/cp437.h"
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
  if (read.error.empty()) {
    // Each byte stands for its glyph, or for itself when it is a control character.
    size_t at = 0;
    for (uint8_t b : read.bytes) {
      std::string glyph;
      charset::appendGlyph(glyph, b);
      if (text.substr(at, glyph.size()) == glyph)
        at += glyph.size();
      else if ((b < 0x20 || b == 0x7F) && at < text.size() && static_cast<uint8_t>(text[at]) == b)
        ++at;
      else
        fault("accepted text is not what its bytes show");
    }
    if (at != text.size()) fault("accepted text is longer than what its bytes show");
  } else {
    if (read.error.rfind("line ", 0) != 0) fault("a refusal that does not name its line");
    const std::string bad = testing_support::exportFault("txt", read.error + "\n");
    if (!bad.empty() || read.error.find('\n') != std::string::npos) fault("a refusal that is not one clean line");
  }
  return 0;
}
