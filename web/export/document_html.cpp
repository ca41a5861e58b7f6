// The static page of a whole document. Each line is read with the rules the page drawing uses:
// a doubled '~' shows one, "~{" shows the '{', "~#" and the byte after it show nothing (an
// anchor when that byte is a digit), "~" and two hex digits set the colour, "~/" a directive;
// of the directives only ~/O and ~/N (hide and show) change what is shown, and ~/H on the first
// page the header row. The pages draw 80 cells of a line and never read past them, so what the
// bytes beyond set is not carried on.
#include "document_html.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "charset/cp437.h"
#include "export/screen_export.h"
#include "frame/screen.h"
#include "html_text.h"
#include "render/renderer.h"
#include "sha256.h"

namespace web {

namespace {

constexpr uint8_t CR = 0x0D, LF = 0x0A;

uint8_t hexValue(uint8_t b) { return b <= '9' ? b - '0' : (b | 0x20) - 'a' + 10; }

struct Style {
  uint8_t attribute = vocab::DefaultTextAttribute;
  bool hidden = false;
};

std::string className(uint8_t attribute) {
  char name[8];
  std::snprintf(name, sizeof name, "a%02X", attribute);
  return name;
}

std::string colour(uint8_t index) {
  char hex[8];
  std::snprintf(hex, sizeof hex, "#%06X", exports::pcPalette[index & 0x0F]);
  return hex;
}

class Writer {
 public:
  struct Anchor {
    uint8_t digit;
    std::string id;
    std::string name;  // what the line shows, for the link's text
  };
  std::set<uint8_t> used;       // the attributes that need a class
  std::vector<Anchor> anchors;  // in document order

  // One cell's glyph in `attribute`; runs of one attribute share a span.
  void cell(uint8_t character, uint8_t attribute) {
    if (attribute != open_) {
      close();
      used.insert(attribute);
      line_ += "<span class=\"" + className(attribute) + (attribute & 0x80 ? " b" : "") + "\">";
      open_ = attribute;
    }
    std::string glyph;
    charset::appendGlyph(glyph, character);
    line_ += exports::escapeHtml(glyph);
    if (cells_++ < vocab::Columns) text_ += glyph;
  }
  void blank() {
    close();
    line_ += ' ';
    if (cells_++ < vocab::Columns) text_ += ' ';
  }
  // An anchor names the line it stands on: the line carries its id.
  void anchor(uint8_t digit) {
    const int n =
        static_cast<int>(std::count_if(anchors.begin(), anchors.end(), [&](auto& a) { return a.digit == digit; }));
    const std::string id = std::string("anchor-") + static_cast<char>(digit) + (n ? "-" + std::to_string(n + 1) : "");
    anchors.push_back({digit, id, {}});
    lineAnchors_.push_back(anchors.size() - 1);
  }
  std::string endLine() {
    close();
    ++lines_;
    std::string line = std::move(line_);
    // Each id on a span of its own around the line, as a line may hold several anchors.
    for (size_t a : lineAnchors_) {
      line = "<span id=\"" + anchors[a].id + "\">" + line + "</span>";
      anchors[a].name = lineName();
    }
    lineAnchors_.clear();
    line_.clear();
    text_.clear();
    cells_ = 0;
    return line;
  }

 private:
  void close() {
    if (open_ >= 0) line_ += "</span>";
    open_ = -1;
  }
  // The shown text of the line, its blanks trimmed, or its number when it shows none.
  std::string lineName() const {
    const size_t first = text_.find_first_not_of(' ');
    if (first == std::string::npos) return "line " + std::to_string(lines_);
    return text_.substr(first, text_.find_last_not_of(' ') + 1 - first);
  }
  std::string line_;
  std::string text_;  // the first 80 cells' glyphs, for a link's name
  int cells_ = 0;
  int open_ = -1;
  int lines_ = 0;
  std::vector<size_t> lineAnchors_;
};

// The argument of a directive: the bytes up to '}' or CR, the terminator consumed.
std::string readArgument(const document::DocumentImage& doc, uint32_t& p) {
  std::string argument;
  for (uint8_t b = doc.byteAt(p++); b != '}' && b != CR; b = doc.byteAt(p++)) argument += static_cast<char>(b);
  return argument;
}

// One line from `p`; `style` carries from line to line as far as the 80 cells the page draws.
// `header`, for a line of the first page, takes what its header directives write.
std::string drawLine(const document::DocumentImage& doc, uint32_t p, Style& style, Writer& out,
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
  return out.endLine();
}

}  // namespace

std::string documentHtml(const document::DocumentImage& doc) {
  Writer out;
  Style style;
  if (doc.byteAt(0) == '~' && render::isHexDigit(doc.byteAt(1)) && render::isHexDigit(doc.byteAt(2)))
    style.attribute = static_cast<uint8_t>(hexValue(doc.byteAt(1)) * 16 + hexValue(doc.byteAt(2)));
  const uint8_t pageAttribute = style.attribute;
  document::DocumentImage shown = doc;  // the header row as the first page leaves it
  std::string body;
  for (int line = 0; line <= doc.lastLine(); ++line)
    body +=
        drawLine(doc, doc.lineStart(line), style, out, line < vocab::BodyRows ? &shown.headerBuffer : nullptr) + "\n";

  std::string header;
  for (size_t c = 0; c < vocab::Columns; ++c) {
    std::string glyph;
    charset::appendGlyph(glyph, shown.headerBuffer[c]);
    header += exports::escapeHtml(glyph);
  }
  std::string nav;
  for (const Writer::Anchor& a : out.anchors) {
    const std::string key = std::string("F") + (a.digit == '0' ? "10" : std::string(1, static_cast<char>(a.digit)));
    nav += "<a href=\"#" + a.id + "\">" + key + ": " + exports::escapeHtml(a.name) + "</a> ";
  }

  std::string css;
  for (uint8_t a : out.used)
    css += "." + className(a) + "{color:" + colour(a & 0x0F) + ";background:" + colour(a >> 4 & 7) + "}";
  const std::string title = documentTitle(shown);
  // Line boxes of one em: the box-drawing glyphs of a monospace font are at least that tall, so
  // vertical lines join as on the PC's screen.
  const std::string sheet =
      "body{margin:0;background:" + colour(pageAttribute >> 4 & 7) + ";color:" + colour(pageAttribute & 0x0F) +
      "}pre{font:16px/1 monospace;margin:0;white-space:pre}header pre{color:#000000;background:#AAAAAA;"
      "width:80ch}nav{font:14px/1.6 sans-serif;padding:4px;background:#000000}nav a{color:#55FFFF;margin-right:6px}"
      ".b{animation:b 1s steps(1) infinite}@keyframes b{50%{color:transparent}}"
      "@media (prefers-reduced-motion:reduce){.b{animation:none}}" +
      css;
  return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n"
         "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src " +
         contentHash(sheet) + "\">\n<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n<title>" +
         exports::escapeHtml(title.empty() ? "A document" : title) + "</title>\n<style>" + sheet +
         "</style></head>\n<body>\n<header><pre>" + header + "</pre></header>\n" +
         (nav.empty() ? "" : "<nav aria-label=\"Anchors\">" + nav + "</nav>\n") + "<main><pre>" + body +
         "</pre></main>\n</body></html>\n";
}

}  // namespace web
