// Each line is read as the page drawing reads it (markup/markup.h); of the directives only ~/O
// and ~/N (hide and show) change what is shown, and ~/H on the first page the header row. The
// pages draw 80 cells of a line and never read past them, so what the bytes beyond set is not
// carried on.
#include "document_lines.h"

#include <algorithm>

#include "charset/code_page.h"
#include "markup/markup.h"
#include "vocabulary/geometry.h"

namespace web {

namespace {

struct Style {
  uint8_t attribute = vocab::DefaultTextAttribute;
  bool hidden = false;
};

// One line from `p`; `style` carries from line to line as far as the 80 cells the page draws.
// `header`, for a line of the first page, takes what its header directives write.
void drawLine(const document::DocumentImage& doc, uint32_t p, Style& style, LineSink& out,
              document::HeaderBuffer* header) {
  Style carried = style;
  int column = 0;
  markup::Reader reader(markup::Text(doc.text), p);
  for (;;) {
    const markup::Token token = reader.next();
    if (token.kind == markup::Kind::lineEnd) break;
    if (token.kind == markup::Kind::colour) style.attribute = token.value;
    if (token.kind == markup::Kind::anchor && markup::isAnchorDigit(token.value)) out.anchor(token.value);
    if (token.kind == markup::Kind::directive) {
      const markup::Directive& d = reader.directive();
      if (d.selector == 'O') style.hidden = true;
      if (d.selector == 'N') style.hidden = false;
      if (d.selector == 'H' && header && column < vocab::Columns) {
        header->fill(' ');
        std::copy_n(doc.text.begin() + d.argument, std::min<size_t>(d.length, header->size()), header->begin());
      }
    }
    if (!token.shows()) continue;
    if (style.hidden)
      out.blank();
    else
      out.cell(token.value, style.attribute);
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
  const int initial = doc.byteAt(0) == '~' ? markup::colourAt(markup::Text(doc.text), 1) : -1;
  if (initial >= 0) style.attribute = static_cast<uint8_t>(initial);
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
