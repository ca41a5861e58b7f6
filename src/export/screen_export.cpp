// The screen exports: every cell and the title through the glyph table, then the format's escaping.
#include "export/screen_export.h"

#include <cstdio>

#include "charset/code_page.h"
#include "vocabulary/colours.h"

namespace exports {

using console::Cell;
using console::ScreenModel;
using vocab::Columns;
using vocab::Rows;

// Indexed by the attribute's colour numbers, where bit 0 is blue, bit 1 green, bit 2 red and bit 3
// bright. Entry 6 is brown, with its green halved. The order must stay, as the HTML and PNG
// exports both rely on it.
const uint32_t pcPalette[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                                0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

namespace {

std::string cellGlyph(uint8_t b, const charset::CodePage& page) {
  std::string g;
  charset::appendGlyph(g, b, page);
  return g;
}

}  // namespace

// Works byte by byte; the bytes of longer UTF-8 characters match no case and pass through
// unchanged.
std::string escapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

std::string exportText(const ScreenModel& screen, const charset::CodePage& page) {
  std::string out;
  for (const auto& row : screen.cells) {
    std::string line;
    for (const Cell& c : row) line += cellGlyph(c.character, page);
    while (!line.empty() && line.back() == ' ') line.pop_back();
    // A blank row still gives its newline, so rows keep their line numbers.
    out += line + "\n";
  }
  return out;
}

std::string exportAnsi(const ScreenModel& screen, const charset::CodePage& page) {
  std::string out;
  for (const auto& row : screen.cells) {
    // No attribute equals -1, so the first cell of a row always sends its colours, which the reset
    // at the end of the row before has cleared.
    int last = -1;
    for (const Cell& c : row) {
      if (c.attribute != last) {
        // The low four bits are the foreground, the next three the background and the top one
        // blink: 0x9E is foreground 14 on background 1, blinking.
        const int fg = c.attribute & 0x0F, bg = c.attribute >> 4 & 7;
        char sgr[32];
        // The leading 0 clears the previous state; without it a blink would carry on into cells
        // that don't ask for it.
        std::snprintf(sgr, sizeof sgr, "\x1b[0;%d;%d%sm", (fg & 8 ? 90 : 30) + vocab::ansiColour(fg),
                      40 + vocab::ansiColour(bg), c.attribute & 0x80 ? ";5" : "");
        out += sgr;
        last = c.attribute;
      }
      out += cellGlyph(c.character, page);
    }
    // Resetting before the newline keeps the row's background from spilling onto the next line.
    out += "\x1b[0m\n";
  }
  return out;
}

std::string exportHtml(const ScreenModel& screen, const std::string& title, const charset::CodePage& page) {
  std::string shownTitle;  // the header's bytes as the glyphs they show, so no byte of it reaches a terminal raw
  for (char ch : title) shownTitle += cellGlyph(static_cast<uint8_t>(ch), page);
  std::string out =
      "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" + escapeHtml(shownTitle) +
      "</title>\n<style>pre{font:16px/1 monospace;display:inline-block;margin:0}span{white-space:pre}"
      ".b{animation:b 1s steps(1) infinite}@keyframes b{50%{color:transparent}}</style></head>\n<body><pre>";
  char style[96];
  for (int r = 0; r < Rows; ++r) {
    for (int c = 0; c < Columns;) {
      const uint8_t a = screen.cells[r][c].attribute;
      std::string text;
      int end = c;
      // Gathers neighbouring cells of one attribute into one span, so a row of a single colour
      // needs one. The first cell always matches itself, so end passes c and the outer loop moves
      // on.
      for (; end < Columns && screen.cells[r][end].attribute == a; ++end)
        text += cellGlyph(screen.cells[r][end].character, page);
      std::snprintf(style, sizeof style, "<span%s style=\"color:#%06X;background:#%06X\">",
                    a & 0x80 ? " class=\"b\"" : "", pcPalette[a & 0x0F], pcPalette[a >> 4 & 7]);
      // Escaped after the bytes have become glyphs, so a "<" on the screen can't open a tag.
      out += style + escapeHtml(text) + "</span>";
      c = end;
    }
    out += "\n";
  }
  return out + "</pre></body></html>\n";
}

}  // namespace exports
