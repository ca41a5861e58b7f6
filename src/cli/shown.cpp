// Escaping for messages: a file name or a character from a document never drives the terminal.
#include "cli/shown.h"

#include <cstdint>
#include <cstdio>

#include "charset/utf8.h"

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
    const auto [c, length] = charset::decodeUtf8(text.substr(i));
    // A length of 0 marks a byte that cannot be decoded. Only that byte is escaped and decoding
    // resumes at the next, so a valid character after it survives.
    if (length == 0) {
      std::snprintf(code, sizeof code, "\\x%02x", lead);
      out += code;
      ++i;
      continue;
    }
    if (isUnsafe(c)) {
      // ESC becomes \x1b, while the three bytes of U+202E become the text U+202E.
      if (c < 0x80)
        std::snprintf(code, sizeof code, "\\x%02x", static_cast<unsigned>(c));
      else
        std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
      out += code;
    } else {
      // A backslash passes unescaped, so the result cannot be turned back into the input.
      out.append(text.substr(i, length));
    }
    i += length;
  }
  return out;
}

}  // namespace cli
