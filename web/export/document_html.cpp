// The static page of a whole document: the lines as the pages draw them (document_lines.cpp),
// each run of one colour a span, each anchor an element id.
#include "document_html.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "charset/code_page.h"
#include "document_lines.h"
#include "export/screen_export.h"
#include "html_text.h"
#include "sha256.h"
#include "vocabulary/geometry.h"

namespace web {

namespace {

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

class Writer : public LineSink {
 public:
  explicit Writer(const charset::CodePage& page) : page_(page) {}
  struct Anchor {
    uint8_t digit;
    std::string id;
    std::string name;  // what the line shows, for the link's text
  };
  std::set<uint8_t> used;       // the attributes that need a class
  std::vector<Anchor> anchors;  // in document order

  // One cell's glyph in `attribute`; runs of one attribute share a span.
  void cell(uint8_t character, uint8_t attribute) override {
    if (attribute != open_) {
      close();
      used.insert(attribute);
      line_ += "<span class=\"" + className(attribute) + (attribute & 0x80 ? " b" : "") + "\">";
      open_ = attribute;
    }
    std::string glyph;
    charset::appendGlyph(glyph, character, page_);
    line_ += exports::escapeHtml(glyph);
    if (cells_++ < vocab::Columns) text_ += glyph;
  }
  void blank() override {
    close();
    line_ += ' ';
    if (cells_++ < vocab::Columns) text_ += ' ';
  }
  // An anchor names the line it stands on: the line carries its id.
  void anchor(uint8_t digit) override {
    const int n =
        static_cast<int>(std::count_if(anchors.begin(), anchors.end(), [&](auto& a) { return a.digit == digit; }));
    const std::string id = std::string("anchor-") + static_cast<char>(digit) + (n ? "-" + std::to_string(n + 1) : "");
    anchors.push_back({digit, id, {}});
    lineAnchors_.push_back(anchors.size() - 1);
  }
  void endLine() override {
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
    body += line + "\n";
  }
  std::string body;  // the lines so far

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
  const charset::CodePage& page_;
};

}  // namespace

std::string documentHtml(const document::DocumentImage& doc) {
  const charset::CodePage& page = charset::codePageOr437(doc.codePage);
  Writer out(page);
  const DrawnDocument drawn = drawEveryLine(doc, out);
  const uint8_t pageAttribute = drawn.pageAttribute;
  const std::string& body = out.body;
  document::DocumentImage shown = doc;  // the header row as the first page leaves it
  shown.headerBuffer = drawn.header;

  std::string header;
  for (size_t c = 0; c < vocab::Columns; ++c) {
    std::string glyph;
    charset::appendGlyph(glyph, shown.headerBuffer[c], page);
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
