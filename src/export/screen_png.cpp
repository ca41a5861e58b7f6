// The screen as a PNG picture: 80x25 cells of 8x16 pixels in the 16 PC colours.
#include <png.h>

#include "export/screen_export.h"

extern const uint8_t cp437Font[256][16];

namespace exports {

using console::Cell;
using console::Columns;
using console::Rows;
using console::ScreenModel;

std::vector<uint8_t> exportPng(const ScreenModel& screen) {
  constexpr int width = Columns * 8, height = Rows * 16;
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 3);
  for (int r = 0; r < Rows; ++r)
    for (int c = 0; c < Columns; ++c) {
      const Cell cell = screen.cells[r][c];
      const uint32_t fg = pcPalette[cell.attribute & 0x0F], bg = pcPalette[cell.attribute >> 4 & 7];
      for (int y = 0; y < 16; ++y) {
        const uint8_t bits = cp437Font[cell.character][y];
        for (int x = 0; x < 8; ++x) {
          const uint32_t colour = bits & (0x80 >> x) ? fg : bg;
          uint8_t* p = &pixels[((static_cast<size_t>(r) * 16 + y) * width + c * 8 + x) * 3];
          p[0] = colour >> 16 & 0xFF;
          p[1] = colour >> 8 & 0xFF;
          p[2] = colour & 0xFF;
        }
      }
    }
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, png_size_t n) {
        auto* o = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
        o->insert(o->end(), data, data + n);
      },
      nullptr);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) png_write_row(png, &pixels[static_cast<size_t>(y) * width * 3]);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

}  // namespace exports
