// A screen as a file: plain text, ANSI escape sequences, an HTML page, or a PNG picture drawn
// with the 8x16 font of the code page in the 16 PC colours; each cell shows its byte's glyph on
// the page (437 unless another is named).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "charset/code_page.h"
#include "console/screen_model.h"

namespace exports {

// <, >, &, " and ' as entities, so the text stays text inside an element or a quoted attribute:
// the one escaping of every HTML page the exports write.
std::string escapeHtml(std::string_view text);

// UTF-8, trailing blanks of each row dropped.
std::string exportText(const console::ScreenModel& screen, const charset::CodePage& page = charset::cp437Page());
// For `cat` in a terminal of 16 colours.
std::string exportAnsi(const console::ScreenModel& screen, const charset::CodePage& page = charset::cp437Page());
// `title` holds the page's bytes, such as the header row's; the page shows their glyphs.
std::string exportHtml(const console::ScreenModel& screen, const std::string& title,
                       const charset::CodePage& page = charset::cp437Page());
// 640x400, its pixels deflated by zlib at `level` (1 fastest, 9 smallest: `viewer --export png`'s);
// where the system has no zlib, and at level 0, in stored blocks (128,533 bytes, whatever the screen).
inline constexpr int PngLevel = 9;
std::vector<uint8_t> exportPng(const console::ScreenModel& screen, const charset::CodePage& page = charset::cp437Page(),
                               int level = PngLevel);

// The 16 PC colours as 0xRRGGBB.
extern const uint32_t pcPalette[16];

}  // namespace exports
