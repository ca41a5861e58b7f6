// Each line is read with the rules the page drawing uses: a doubled '~' shows one, "~{" shows the
// '{', "~#" and the byte after it show nothing (an anchor when that byte is a digit), "~" and two
// hex digits set the colour, "~/" a directive; of the directives only ~/O and ~/N (hide and show)
// change what is shown, and ~/H on the first page the header row. The pages draw 80 cells of a
// line and never read past them, so what the bytes beyond set is not carried on.
#include "document_lines.h"

#include <algorithm>

#include "charset/code_page.h"
#include "render/renderer.h"
#include "vocabulary/geometry.h"

namespace web {

namespace {

constexpr uint8_t CR = 0x0D, LF = 0x0A;

uint8_t hexValue(uint8_t b) { return b <= '9' ? b - '0' : (b | 0x20) - 'a' + 10; }

struct Style {
  uint8_t attribute = vocab::DefaultTextAttribute;
  bool hidden = false;
};

// The argument of a directive: the bytes up to '}' or CR, the terminator consumed.
std::string readArgument(const document::DocumentImage& doc, uint32_t& p) {
  std::string argument;
  for (uint8_t b = doc.byteAt(p++); b != '}' && b != CR; b = doc.byteAt(p++)) argument += static_cast<char>(b);
  return argument;
}

// One line from `p`; `style` carries from line to line as far as the 80 cells the page draws.
// `header`, for a line of the first page, takes what its header directives write.
void drawLine(const document::DocumentImage& doc, uint32_t p, Style& style, LineSink& out,
              document::HeaderBuffer* header) {
  Style carried = style;
  int column = 0;
  for (;;) {
    uint8_t shown = doc.byteAt(p++);
    if (shown == CR || shown == LF) break;
    if (shown == '~') {
      const uint8_t next = doc.byteAt(p);
      if (next == '~') {
        ++p;
      } else if (next == '{') {
        continue;
      } else if (next == '/') {
        ++p;
        const uint8_t selector = doc.byteAt(p++);
        if (selector == 'O') style.hidden = true;
        if (selector == 'N') style.hidden = false;
        if (selector == 'H' || selector == 'F' || selector == 'X') {
          const std::string argument = doc.byteAt(p++) == '{' ? readArgument(doc, p) : std::string();
          if (selector == 'H' && header && column < vocab::Columns) {
            header->fill(' ');
            std::copy_n(argument.begin(), std::min(argument.size(), header->size()), header->begin());
          }
        } else if (selector == '{') {
          readArgument(doc, p);
        }
        continue;
      } else if (next == '#') {
        const uint8_t digit = doc.byteAt(p + 1);
        if (digit >= '0' && digit <= '9') out.anchor(digit);
        p += 2;
        continue;
      } else if (render::isHexDigit(next) && render::isHexDigit(doc.byteAt(p + 1))) {
        style.attribute = static_cast<uint8_t>(hexValue(next) * 16 + hexValue(doc.byteAt(p + 1)));
        p += 2;
        continue;
      } else if (render::isHexDigit(next)) {
        continue;  // one hex digit only: the digit is shown next
      }
    }
    if (style.hidden)
      out.blank();
    else
      out.cell(shown, style.attribute);
    if (++column == vocab::Columns) carried = style;  // the pages read no further: this carries on
  }
  if (column < vocab::Columns) carried = style;
  style = carried;
  out.endLine();
}

class TextWriter : public LineSink {
 public:
  explicit TextWriter(const charset::CodePage& page) : page_(page) {}
  void cell(uint8_t character, uint8_t) override { charset::appendGlyph(text, character, page_); }
  void blank() override { text += ' '; }
  void anchor(uint8_t) override {}
  void endLine() override {
    while (!text.empty() && text.back() == ' ') text.pop_back();
    text += '\n';
  }
  std::string text;

 private:
  const charset::CodePage& page_;
};

}  // namespace

DrawnDocument drawEveryLine(const document::DocumentImage& doc, LineSink& sink) {
  Style style;
  if (doc.byteAt(0) == '~' && render::isHexDigit(doc.byteAt(1)) && render::isHexDigit(doc.byteAt(2)))
    style.attribute = static_cast<uint8_t>(hexValue(doc.byteAt(1)) * 16 + hexValue(doc.byteAt(2)));
  DrawnDocument drawn{doc.headerBuffer, style.attribute};
  for (int line = 0; line <= doc.lastLine(); ++line)
    drawLine(doc, doc.lineStart(line), style, sink, line < vocab::BodyRows ? &drawn.header : nullptr);
  return drawn;
}

std::string documentText(const document::DocumentImage& doc) {
  TextWriter out(charset::codePageOr437(doc.codePage));
  drawEveryLine(doc, out);
  return out.text;
}

}  // namespace web
