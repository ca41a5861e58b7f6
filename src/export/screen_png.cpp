// The screen as a PNG picture: 80x25 cells of 8x16 pixels in the 16 PC colours, written here as
// a 16-colour palette image, its pixels deflated by the system's zlib or, where it has none, kept
// in stored deflate blocks: no PNG library is needed, and zlib only to make the file small.
#include <array>

#include "export/deflate_stored.h"
#include "export/page_font.h"
#include "export/screen_export.h"
#include "export/zlib_deflate.h"

namespace exports {

using console::Cell;
using console::ScreenModel;
using vocab::Columns;
using vocab::Rows;

namespace {

void put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// A chunk: length, type, data, and the CRC of type and data.
void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  put32(out, static_cast<uint32_t>(data.size()));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  put32(out, crc32(std::span(out).subspan(start)));
}

// A zlib stream of stored blocks, with its Adler-32.
std::vector<uint8_t> stored(const std::vector<uint8_t>& raw) {
  std::vector<uint8_t> z = {0x78, 0x01};
  appendStoredBlocks(z, raw);
  uint32_t a = 1, b = 0;
  for (uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  put32(z, b << 16 | a);
  return z;
}

}  // namespace

std::vector<uint8_t> exportPng(const ScreenModel& screen, const charset::CodePage& page, int level) {
  // Each row is a filter byte, 0 (none), and 4 bits a pixel. libpng leaves palette images
  // unfiltered too: its per-row filter of least absolute sum makes the tour's first screen 8%
  // larger at level 9, screens of many colours 12-20% (bench/viewer_bench.cpp).
  constexpr int width = Columns * 8, height = Rows * 16, rowBytes = width / 2 + 1;
  std::vector<uint8_t> raw(static_cast<size_t>(rowBytes) * height, 0);
  for (int r = 0; r < Rows; ++r)
    for (int c = 0; c < Columns; ++c) {
      const Cell cell = screen.cells[r][c];
      const uint8_t fg = cell.attribute & 0x0F, bg = cell.attribute >> 4 & 7;
      const uint8_t* glyph = glyphRows(page, cell.character);
      for (int y = 0; y < 16; ++y) {
        const uint8_t bits = glyph[y];
        uint8_t* p = &raw[static_cast<size_t>(r * 16 + y) * rowBytes + 1 + static_cast<size_t>(c) * 4];
        for (int x = 0; x < 8; x += 2) {
          const uint8_t left = bits & (0x80 >> x) ? fg : bg, right = bits & (0x40 >> x) ? fg : bg;
          p[x / 2] = static_cast<uint8_t>(left << 4 | right);
        }
      }
    }
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  put32(header, width);
  put32(header, height);
  header.insert(header.end(), {4, 3, 0, 0, 0});  // 4 bits a pixel, a palette, deflate, no filter, no interlace
  chunk(out, "IHDR", header);
  std::vector<uint8_t> palette;
  for (uint32_t colour : pcPalette)
    palette.insert(palette.end(), {uint8_t(colour >> 16), uint8_t(colour >> 8), uint8_t(colour)});
  chunk(out, "PLTE", palette);
  const std::vector<uint8_t> deflated = level > 0 ? zlibDeflate(raw, level) : std::vector<uint8_t>();
  chunk(out, "IDAT", deflated.empty() ? stored(raw) : deflated);
  chunk(out, "IEND", {});
  return out;
}

}  // namespace exports
