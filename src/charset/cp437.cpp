/*
 * Turns UTF-8 text into the bytes of a code page and offers code page 437 shortcuts that pass that
 * page to the general lookups. The conversion walks the text one character at a time: decode, join
 * with a following accent, look up the byte, then record what has no byte. Invalid UTF-8 ends it
 * with an error that gives the place, while characters without a byte are collected and the walk
 * goes on.
 */
#include "charset/cp437.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "charset/utf8.h"

namespace charset {

extern const CodePage generatedPages[];
// Bound to the first generated table, the same one cp437Page() returns, so both show the same
// glyphs.
const std::array<char32_t, 256>& cp437 = generatedPages[0].glyphs;

std::optional<uint8_t> cp437FromUnicode(char32_t c) { return byteFor(cp437Page(), c); }

void appendGlyph(std::string& out, uint8_t byte) { appendGlyph(out, byte, cp437Page()); }

std::string toUtf8(std::span<const uint8_t> text) { return toUtf8(text, cp437Page()); }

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
    // For 'e' and 0x301 the entry {0xC9, 'E', 0x301} matches by its small base, 'E' + 0x20, and
    // gives 0xC9 + 0x20 = 0xE9.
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
    // One bad sequence makes the whole text false, even after valid characters beyond ASCII.
    if (length == 0) return false;
    beyond = true;
    i += length;
  }
  return beyond;
}

FromUtf8 fromUtf8(std::string_view text, StandIn standIn, const CodePage& page) {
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
    // Bytes after `c` that do not decode leave it as it is; the next round reports them at their
    // own column.
    if (i < text.size()) {
      const auto [mark, markLength] = decode(text, i);
      if (markLength)
        if (const auto composed = compose(c, mark)) {
          c = *composed;
          i += markLength;
        }
    }
    std::optional<uint8_t> byte;
    // Control codes skip the glyph lookup, which finds bytes by the picture shown: on 437 the byte
    // 0x0D shows as ♪, not U+000D.
    if (c < 0x20 || c == 0x7F)
      byte = static_cast<uint8_t>(c);
    else
      byte = byteFor(page, c);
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
      // A letter joined with its accent moves the column by one, though it was two code points.
      ++column;
    }
  }
  return out;
}

}  // namespace charset
