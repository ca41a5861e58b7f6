// Escaping for messages: a file name or a character from a document never drives the terminal.
#include "cli/shown.h"

#include <cstdint>
#include <cstdio>

namespace cli {

bool isUnsafe(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x00AD || (c >= 0x200B && c <= 0x200F) ||
         (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x2069) || c == 0xFEFF;
}

std::string shown(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  char code[16];
  for (size_t i = 0; i < text.size();) {
    const uint8_t lead = static_cast<uint8_t>(text[i]);
    size_t length = lead < 0x80                    ? 1
                    : lead >= 0xC2 && lead <= 0xDF ? 2
                    : lead >= 0xE0 && lead <= 0xEF ? 3
                    : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                   : 0;
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    bool valid = length > 0 && i + length <= text.size();
    for (size_t k = 1; valid && k < length; ++k) {
      const uint8_t b = static_cast<uint8_t>(text[i + k]);
      valid = (b & 0xC0) == 0x80;
      c = c << 6 | (b & 0x3F);
    }
    // Overlong forms, surrogates and code points past U+10FFFF are not UTF-8.
    if (valid && length == 3 && (c < 0x800 || (c >= 0xD800 && c <= 0xDFFF))) valid = false;
    if (valid && length == 4 && (c < 0x10000 || c > 0x10FFFF)) valid = false;
    if (!valid) {
      std::snprintf(code, sizeof code, "\\x%02x", lead);
      out += code;
      ++i;
      continue;
    }
    if (isUnsafe(c)) {
      if (c < 0x80)
        std::snprintf(code, sizeof code, "\\x%02x", static_cast<unsigned>(c));
      else
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
      out += code;
    } else {
      out.append(text.substr(i, length));
    }
    i += length;
  }
  return out;
}

}  // namespace cli
