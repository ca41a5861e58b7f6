// The check of an export's bytes, shared by the export tests and the export fuzz target.
#include "support/export_check.h"

#include <cstdint>

namespace testing_support {

// `i` stands at the start of a character or an escape sequence on each pass, and the first fault
// found ends the walk. ESC is tried before the other control bytes, so outside "ansi" it is
// refused as one of them.
std::string exportFault(std::string_view format, std::string_view bytes) {
  for (size_t i = 0; i < bytes.size();) {
    const uint8_t lead = static_cast<uint8_t>(bytes[i]);
    auto at = [i] { return " at byte " + std::to_string(i); };
    if (lead == 0x1B && format == "ansi") {
      size_t k = i + 1;
      if (k >= bytes.size() || bytes[k] != '[') return "an escape that is not a CSI" + at();
      // The parameters may be empty: ESC [ m passes.
      for (++k; k < bytes.size() && ((bytes[k] >= '0' && bytes[k] <= '9') || bytes[k] == ';'); ++k) {
      }
      if (k >= bytes.size() || bytes[k] != 'm') return "a CSI that is not SGR" + at();
      i = k + 1;
      continue;
    }
    if (lead < 0x20 || lead == 0x7F) {
      if (lead == '\n') {
        ++i;
        continue;
      }
      return "control byte " + std::to_string(lead) + at();
    }
    if (lead < 0x80) {
      ++i;
      continue;
    }
    // 0xC0 and 0xC1 could only begin overlong forms, and 0xF5 up would pass U+10FFFF; they get 0,
    // as stray continuation bytes do.
    const size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                          : lead >= 0xE0 && lead <= 0xEF ? 3
                          : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                         : 0;
    if (length == 0 || i + length > bytes.size()) return "not UTF-8" + at();
    // Keeps the lead's payload bits: the mask is 0x1F, 0x0F or 0x07 for 2, 3 or 4 bytes.
    char32_t c = lead & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
      const uint8_t b = static_cast<uint8_t>(bytes[i + k]);
      if ((b & 0xC0) != 0x80) return "not UTF-8" + at();
      c = c << 6 | (b & 0x3F);
    }
    // A smaller value was written in more bytes than it needs: E0 80 80 decodes to 0, below 0x800.
    const char32_t least = length == 2 ? 0x80 : length == 3 ? 0x800 : 0x10000;
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return "not UTF-8" + at();
    if (c >= 0x80 && c <= 0x9F) return "C1 control" + at();
    i += length;
  }
  return "";
}

}  // namespace testing_support
