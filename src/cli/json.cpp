// JSON strings: the quote, the backslash and the control characters escaped.
#include "cli/json.h"

#include <cstdint>
#include <cstdio>

namespace cli {

void appendJsonString(std::string& out, std::string_view utf8) {
  out += '"';
  char code[8];
  for (size_t i = 0; i < utf8.size(); ++i) {
    const auto b = static_cast<uint8_t>(utf8[i]);
    // In UTF-8 the C1 controls U+0080 to U+009F are C2 80 to C2 9F, so the second byte is already
    // the code point.
    const bool c1 = b == 0xC2 && i + 1 < utf8.size() && static_cast<uint8_t>(utf8[i + 1]) <= 0x9F;
    if (b == '"' || b == '\\') {
      out += '\\';
      out += static_cast<char>(b);
    } else if (b < 0x20 || b == 0x7F || c1) {
      std::snprintf(code, sizeof code, "\\u%04x", c1 ? static_cast<uint8_t>(utf8[++i]) : b);
      out += code;
    } else {
      out += static_cast<char>(b);
    }
  }
  out += '"';
}

}  // namespace cli
