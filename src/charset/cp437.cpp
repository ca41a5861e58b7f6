#include "charset/cp437.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "charset/utf8.h"

namespace charset {

// 0x00 shows blank; 0x01-0x1F and 0x7F are the PC's graphic glyphs, not control characters.
const std::array<char32_t, 256> cp437 = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A,
    0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190,
    0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029,
    0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F, 0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036, 0x0037,
    0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F, 0x0040, 0x0041, 0x0042, 0x0043, 0x0044, 0x0045,
    0x0046, 0x0047, 0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, 0x0050, 0x0051, 0x0052, 0x0053,
    0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D, 0x005E, 0x005F, 0x0060, 0x0061,
    0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B, 0x006C, 0x006D, 0x006E, 0x006F,
    0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077, 0x0078, 0x0079, 0x007A, 0x007B, 0x007C, 0x007D,
    0x007E, 0x2302, 0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6,
    0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561,
    0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C,
    0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564,
    0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6,
    0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A,
    0x207F, 0x00B2, 0x25A0, 0x00A0,
};

std::optional<uint8_t> cp437FromUnicode(char32_t c) {
  if (c == 0x20) return 0x20;  // 0x00 shares the blank's glyph; the space is the byte meant
  const auto it = std::find(cp437.begin(), cp437.end(), c);
  if (it == cp437.end()) return std::nullopt;
  return static_cast<uint8_t>(it - cp437.begin());
}

void appendGlyph(std::string& out, uint8_t byte) { appendUtf8(out, cp437[byte]); }

std::string toUtf8(std::span<const uint8_t> text) {
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  for (uint8_t b : text) {
    // Line ends stay line ends; every other byte prints as the glyph the screen shows.
    if (b == '\r' || b == '\n')
      out.push_back(static_cast<char>(b));
    else
      appendGlyph(out, b);
  }
  return out;
}

namespace {

// One UTF-8 character at `i`: its code point and length, or length 0 when the bytes are not UTF-8.
std::pair<char32_t, size_t> decode(std::string_view text, size_t i) {
  const Utf8Character c = decodeUtf8(text.substr(i));
  return {c.code, c.length};
}

// The Latin-1 capitals with one accent, as base letter and combining mark; each small letter is
// its capital + 0x20 with the small base. These cover every accented letter of code page 437.
struct Composition {
  char32_t composed;
  char base;
  char32_t mark;
};
constexpr Composition capitals[] = {{0xC0, 'A', 0x300}, {0xC1, 'A', 0x301}, {0xC2, 'A', 0x302}, {0xC3, 'A', 0x303},
                                    {0xC4, 'A', 0x308}, {0xC5, 'A', 0x30A}, {0xC7, 'C', 0x327}, {0xC8, 'E', 0x300},
                                    {0xC9, 'E', 0x301}, {0xCA, 'E', 0x302}, {0xCB, 'E', 0x308}, {0xCC, 'I', 0x300},
                                    {0xCD, 'I', 0x301}, {0xCE, 'I', 0x302}, {0xCF, 'I', 0x308}, {0xD1, 'N', 0x303},
                                    {0xD2, 'O', 0x300}, {0xD3, 'O', 0x301}, {0xD4, 'O', 0x302}, {0xD5, 'O', 0x303},
                                    {0xD6, 'O', 0x308}, {0xD9, 'U', 0x300}, {0xDA, 'U', 0x301}, {0xDB, 'U', 0x302},
                                    {0xDC, 'U', 0x308}, {0xDD, 'Y', 0x301}};

std::optional<char32_t> compose(char32_t base, char32_t mark) {
  if (base == 'y' && mark == 0x308) return 0xFF;  // ÿ; its capital lies outside Latin-1
  for (const Composition& c : capitals) {
    if (c.mark != mark) continue;
    if (base == static_cast<char32_t>(c.base)) return c.composed;
    if (base == static_cast<char32_t>(c.base + 0x20)) return c.composed + 0x20;
  }
  return std::nullopt;
}

}  // namespace

bool isUtf8BeyondAscii(std::string_view text) {
  bool beyond = false;
  for (size_t i = 0; i < text.size();) {
    if (static_cast<uint8_t>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    const size_t length = decode(text, i).second;
    if (length == 0) return false;
    beyond = true;
    i += length;
  }
  return beyond;
}

FromUtf8 fromUtf8(std::string_view text, StandIn standIn) {
  FromUtf8 out;
  out.bytes.reserve(text.size());
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  size_t line = 1, column = 1;
  for (size_t i = 0; i < text.size();) {
    auto [c, length] = decode(text, i);
    if (length == 0) {
      out.error = "line " + std::to_string(line) + ", column " + std::to_string(column) + ": bytes that are not UTF-8";
      return out;
    }
    i += length;
    if (i < text.size()) {
      const auto [mark, markLength] = decode(text, i);
      if (markLength)
        if (const auto composed = compose(c, mark)) {
          c = *composed;
          i += markLength;
        }
    }
    std::optional<uint8_t> byte;
    if (c < 0x20 || c == 0x7F)
      byte = static_cast<uint8_t>(c);
    else
      byte = cp437FromUnicode(c);
    if (byte) {
      out.bytes.push_back(*byte);
    } else {
      if (out.unmappableCount++ < FromUtf8::MaxUnmappable) out.unmappable.push_back({line, column, c});
      if (standIn) {
        const std::string bytes = standIn(c);
        out.bytes.insert(out.bytes.end(), bytes.begin(), bytes.end());
      }
    }
    if (c == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return out;
}

}  // namespace charset
