// libvterm as the judge of the frame writer: feed it the writer's bytes and list every cell,
// and the cursor, where what it shows differs from the frame the bytes were meant to show.
#pragma once

#include <vterm.h>

#include <string>
#include <vector>

#include "terminal/frame.h"

namespace vterm_oracle {

// The DEC special graphics set, as libvterm draws its letters.
inline char32_t decGraphics(char32_t letter) {
  // The index is the letter's code less 0x60, so the 31 entries must stay in code order: 'q' is
  // 0x71, entry 17, which holds 0x2500, the horizontal line.
  static constexpr char32_t table[] = {0x25C6, 0x2592, 0x2409, 0x240C, 0x240D, 0x240A, 0x00B0, 0x00B1,
                                       0x2424, 0x240B, 0x2518, 0x2510, 0x250C, 0x2514, 0x253C, 0x23BA,
                                       0x23BB, 0x2500, 0x23BC, 0x23BD, 0x251C, 0x2524, 0x2534, 0x252C,
                                       0x2502, 0x2264, 0x2265, 0x03C0, 0x2260, 0x00A3, 0x00B7};  // ` a b ... ~
  if (letter >= 0x60 && letter <= 0x7E) return table[letter - 0x60];
  return letter;
}

// Owns one libvterm instance. Bytes go in through feed(), each call building on what the earlier
// ones left, and compare() reads the resulting screen. Copying is deleted because two objects
// would free the same instance.
class Terminal {
 public:
  Terminal(int rows, int columns) : rows_(rows), columns_(columns) {
    vt_ = vterm_new(rows, columns);
    // Without UTF-8 mode the bytes of a multibyte glyph would be taken as separate characters.
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    vterm_screen_reset(screen_, 1);
  }
  ~Terminal() { vterm_free(vt_); }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  void feed(const std::string& bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }

  // Differences between the terminal and `frame`, at most `limit` of them.
  std::vector<std::string> compare(const terminal::TermFrame& frame, size_t limit = 8) const {
    std::vector<std::string> faults;
    for (int r = 0; r < frame.rows; ++r)
      for (int c = 0; c < frame.columns; ++c) {
        const terminal::TermCell want = frame.at(r, c);
        VTermScreenCell got{};
        vterm_screen_get_cell(screen_, {r, c}, &got);
        std::string fault;
        // For line drawing the frame holds the letter, while libvterm holds the graphic it made of
        // it, so the letter is translated before the two are compared.
        char32_t glyph = want.pen.attrs & terminal::attr::LineDrawing ? decGraphics(want.glyph) : want.glyph;
        // An erased cell has character 0 in libvterm; taking it as a space lets the writer clear
        // cells instead of printing blanks.
        const char32_t shown = got.chars[0] == 0 ? U' ' : got.chars[0];
        if (shown != glyph) fault += " glyph " + std::to_string(shown) + "!=" + std::to_string(glyph);
        if (!colourIs(got.fg, want.pen.fg, true)) fault += " fg";
        if (!colourIs(got.bg, want.pen.bg, false)) fault += " bg";
        const uint8_t a = want.pen.attrs;
        if (got.attrs.bold != ((a & terminal::attr::Bold) != 0)) fault += " bold";
        if (got.attrs.blink != ((a & terminal::attr::Blink) != 0)) fault += " blink";
        if (got.attrs.reverse != ((a & terminal::attr::Reverse) != 0)) fault += " reverse";
        // libvterm's underline is a style number, not a flag, so both sides are reduced to on or
        // off.
        if ((got.attrs.underline != 0) != ((a & terminal::attr::Underline) != 0)) fault += " underline";
        if (!fault.empty() && faults.size() < limit)
          faults.push_back("cell " + std::to_string(r) + "," + std::to_string(c) + ":" + fault + " (wanted rendition " +
                           std::to_string(a) + ", glyph " + std::to_string(want.glyph) + ")");
      }
    VTermPos cursor{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_), &cursor);
    if (cursor.row != frame.cursorRow || cursor.col != frame.cursorColumn)
      faults.push_back("cursor " + std::to_string(cursor.row) + "," + std::to_string(cursor.col) + " instead of " +
                       std::to_string(frame.cursorRow) + "," + std::to_string(frame.cursorColumn));
    return faults;
  }

  int rows() const { return rows_; }
  int columns() const { return columns_; }

 private:
  static bool colourIs(VTermColor colour, uint8_t want, bool foreground) {
    // The default colours are told by libvterm's own flag, so a palette colour that merely looks
    // the same counts as a difference.
    if (want == terminal::DefaultColour)
      return foreground ? VTERM_COLOR_IS_DEFAULT_FG(&colour) : VTERM_COLOR_IS_DEFAULT_BG(&colour);
    return VTERM_COLOR_IS_INDEXED(&colour) && colour.indexed.idx == want;
  }

  int rows_, columns_;
  VTerm* vt_;
  // Belongs to vt_ and goes with it in vterm_free, so the destructor does not free it separately.
  VTermScreen* screen_;
};

}  // namespace vterm_oracle
