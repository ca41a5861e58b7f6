// A screen as a file: plain text, ANSI escape sequences, an HTML page, or a PNG picture drawn
// with an 8x16 code page 437 font in the 16 PC colours.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen_model.h"

namespace exports {

// <, >, &, " and ' as entities, so the text stays text inside an element or a quoted attribute:
// the one escaping of every HTML page the exports write.
std::string escapeHtml(std::string_view text);

std::string exportText(const console::ScreenModel& screen);  // UTF-8, trailing blanks of each row dropped
std::string exportAnsi(const console::ScreenModel& screen);  // for `cat` in a terminal of 16 colours
// `title` holds code page 437 bytes, such as the header row's; the page shows their glyphs.
std::string exportHtml(const console::ScreenModel& screen, const std::string& title);
std::vector<uint8_t> exportPng(const console::ScreenModel& screen);  // 640x400

// The 16 PC colours as 0xRRGGBB.
extern const uint32_t pcPalette[16];

}  // namespace exports
