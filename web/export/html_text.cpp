// Escaping for HTML and the title of a document.
#include "html_text.h"

#include "charset/cp437.h"

namespace web {

std::string documentTitle(const document::DocumentImage& doc) {
  size_t first = 0, end = document::HeaderBufferSize - 1;  // the 80 bytes row 0 shows
  auto blank = [&](size_t i) { return doc.headerBuffer[i] == ' ' || doc.headerBuffer[i] == 0; };
  while (first < end && blank(first)) ++first;
  while (end > first && blank(end - 1)) --end;
  std::string title;
  for (size_t i = first; i < end; ++i) charset::appendGlyph(title, doc.headerBuffer[i] ? doc.headerBuffer[i] : ' ');
  return title;
}

}  // namespace web
