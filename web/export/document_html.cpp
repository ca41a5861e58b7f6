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

#include "charset/cp437.h"
#include "document_lines.h"
#include "export/screen_export.h"
#include "frame/screen.h"
#include "html_text.h"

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
  std::set<uint8_t> used;                                // the attributes that need a class
  std::vector<std::pair<uint8_t, std::string>> anchors;  // digit, id, in document order

  // One cell's glyph in `attribute`; runs of one attribute share a span.
  void cell(uint8_t character, uint8_t attribute) override {
    if (attribute != open_) {
      close();
      used.insert(attribute);
      line_ += "<span class=\"" + className(attribute) + (attribute & 0x80 ? " b" : "") + "\">";
      open_ = attribute;
    }
    std::string glyph;
    charset::appendGlyph(glyph, character);
    line_ += exports::escapeHtml(glyph);
  }
  void blank() override {
    close();
    line_ += ' ';
  }
  void anchor(uint8_t digit) override {
    close();
    const int n =
        static_cast<int>(std::count_if(anchors.begin(), anchors.end(), [&](auto& a) { return a.first == digit; }));
    const std::string id = std::string("anchor-") + static_cast<char>(digit) + (n ? "-" + std::to_string(n + 1) : "");
    anchors.push_back({digit, id});
    line_ += "<a id=\"" + id + "\"></a>";
  }
  void endLine() override {
    close();
    body += line_ + "\n";
    line_.clear();
  }
  std::string body;  // the lines so far

 private:
  void close() {
    if (open_ >= 0) line_ += "</span>";
    open_ = -1;
  }
  std::string line_;
  int open_ = -1;
};

}  // namespace

std::string documentHtml(const document::DocumentImage& doc) {
  Writer out;
  const DrawnDocument drawn = drawEveryLine(doc, out);
  const uint8_t pageAttribute = drawn.pageAttribute;
  const std::string& body = out.body;
  document::DocumentImage shown = doc;  // the header row as the first page leaves it
  shown.headerBuffer = drawn.header;

  std::string header;
  for (size_t c = 0; c < vocab::Columns; ++c) {
    std::string glyph;
    charset::appendGlyph(glyph, shown.headerBuffer[c]);
    header += exports::escapeHtml(glyph);
  }
  std::string nav;
  for (const auto& [digit, id] : out.anchors) {
    const std::string key = std::string("F") + (digit == '0' ? "10" : std::string(1, static_cast<char>(digit)));
    nav += "<a href=\"#" + id + "\">" + key + "</a> ";
  }

  std::string css;
  for (uint8_t a : out.used)
    css += "." + className(a) + "{color:" + colour(a & 0x0F) + ";background:" + colour(a >> 4 & 7) + "}";
  const std::string title = documentTitle(shown);
  return "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\">\n<title>" +
         exports::escapeHtml(title.empty() ? "A document" : title) +
         "</title>\n<style>body{margin:0;background:" + colour(pageAttribute >> 4 & 7) +
         ";color:" + colour(pageAttribute & 0x0F) +
         "}pre{font:16px/1.15 monospace;margin:0;white-space:pre}header pre{color:#000000;background:#AAAAAA;"
         "width:80ch}nav{font:14px sans-serif;padding:4px;background:#000000}nav a{color:#55FFFF;margin-right:6px}"
         ".b{animation:b 1s steps(1) infinite}@keyframes b{50%{color:transparent}}" +
         css + "</style></head>\n<body>\n<header><pre>" + header + "</pre></header>\n" +
         (nav.empty() ? "" : "<nav aria-label=\"Anchors\">" + nav + "</nav>\n") + "<main><pre>" + body +
         "</pre></main>\n</body></html>\n";
}

}  // namespace web
