// The tables of CellStyle, made once for the terminal and the locale.
#include "terminal/cell_style.h"

#include <array>

#include "terminal/frame_diff.h"
#include "terminal/glyph_fallback.h"
#include "vocabulary/colours.h"

namespace terminal {

namespace {

// The VT100 letter that selects each line-drawing form.
char letter(LineDrawing form) {
  switch (form) {
    case LineDrawing::hline: return 'q';
    case LineDrawing::vline: return 'x';
    case LineDrawing::ulcorner: return 'l';
    case LineDrawing::urcorner: return 'k';
    case LineDrawing::llcorner: return 'm';
    case LineDrawing::lrcorner: return 'j';
    case LineDrawing::ltee: return 't';
    case LineDrawing::rtee: return 'u';
    case LineDrawing::ttee: return 'w';
    case LineDrawing::btee: return 'v';
    case LineDrawing::plus: return 'n';
    case LineDrawing::board: return 'h';
    case LineDrawing::ckboard: return 'a';
    case LineDrawing::block: return '0';
    case LineDrawing::degree: return 'f';
    case LineDrawing::plminus: return 'g';
    case LineDrawing::lequal: return 'y';
    case LineDrawing::gequal: return 'z';
    case LineDrawing::pi: return '{';
    case LineDrawing::sterling: return '}';
    case LineDrawing::bullet: return '~';
    case LineDrawing::uarrow: return '-';
    case LineDrawing::darrow: return '.';
    case LineDrawing::larrow: return ',';
    case LineDrawing::rarrow: return '+';
    case LineDrawing::diamond: return '`';
    case LineDrawing::none: break;
  }
  return 0;
}

}  // namespace

CellStyle::CellStyle(const StyleOptions& o, const Sequences& seq) {
  std::array<TermCell, 256> glyphs{};  // the glyph, with attr::LineDrawing where it is a line-drawing letter
  std::array<Pen, 256> pens{};
  std::array<bool, 256> blank{};  // attributes that show no character at all
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<uint8_t>(b);
    if (o.unicodeGlyphs || (byte >= 0x20 && byte < 0x7F)) {
      glyphs[byte] = {o.page->glyphs[byte], {}};
      continue;
    }
    // No Unicode here, or glyphs that would take two columns: line drawing in a locale without
    // UTF-8 where the terminal has the form, else the closest ASCII character. Another page's
    // glyph has the fallback of the same glyph on 437, or '?' where 437 lacks it.
    const auto same = charset::byteFor(charset::cp437Page(), o.page->glyphs[byte]);
    const Fallback f = byte < 0x80 || o.page == &charset::cp437Page() ? glyphFallback(byte)
                       : same                                         ? glyphFallback(*same)
                                                                      : Fallback{'?', LineDrawing::none};
    const char l = o.utf8Locale ? 0 : letter(f.drawn);
    if (l && seq.lineDrawing(l) && !seq.caps().smacs.empty())
      glyphs[byte] = {static_cast<char32_t>(l), {DefaultColour, DefaultColour, attr::LineDrawing}};
    else
      glyphs[byte] = {static_cast<char32_t>(f.ascii), {}};
  }
  const bool brightColours = o.colors >= 16 && o.pairs >= 129;
  const bool everyPair = brightColours || o.pairs >= 65;  // else black on black has no colour pair of its own
  for (int a = 0; a < 256; ++a) {
    const int fg = a & 0x0F, bg = (a >> 4) & 0x07;
    Pen p;
    if (a & 0x80) p.attrs |= attr::Blink;
    if (o.monochrome) {
      // The monochrome adapter: reverse for 0x70, underline for foreground 1, nothing for 0x00.
      // Dark grey on black, which the adapter does not show either, is plain text here: a cell
      // whose colours differ stays readable.
      const bool darkGrey = fg == 8 && bg == 0;
      if (bg == 7 && (fg & 7) == 0)
        p.attrs |= attr::Reverse;
      else if ((fg & 7) == 1 && bg == 0)
        p.attrs |= attr::Underline;
      else if (fg == 0 && bg == 0)
        blank[a] = true;
      if ((fg & 8) && !darkGrey) p.attrs |= attr::Bold;
    } else if (!everyPair && bg == 0 && (fg & 7) == 0) {
      // With 64 colour pairs the terminal's default pair stands in for black on black, which
      // looks like a blank, and dark grey on black shows as light grey.
      p.fg = 7;
      p.bg = 0;
      blank[a] = fg == 0;
    } else {
      p.fg = static_cast<uint8_t>(vocab::ansiColour(fg) + (brightColours ? (fg & 8) : 0));
      p.bg = vocab::ansiColour(bg);
      if (!brightColours && (fg & 8)) p.attrs |= attr::Bold;
    }
    pens[a] = p;
  }
  auto word = [](const TermCell& cell) { return std::bit_cast<uint64_t>(cell); };
  for (size_t i = 0; i < 256; ++i) {
    glyphWords_[i] = word(TermCell{glyphs[i].glyph, {0, 0, glyphs[i].pen.attrs}});
    penWords_[i] = word(TermCell{blank[i] ? U' ' : U'\0', pens[i]});
    keep_[i] = blank[i] ? 0 : ~uint64_t{0};
  }
}

}  // namespace terminal
