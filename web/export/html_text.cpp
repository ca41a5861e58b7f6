// Escaping for HTML and the title of a document.
#include "html_text.h"

#include "charset/code_page.h"

namespace web {

std::string documentTitle(const document::DocumentImage& doc) {
  size_t first = 0, end = document::HeaderBufferSize - 1;  // the 80 bytes row 0 shows
  auto blank = [&](size_t i) { return doc.headerBuffer[i] == ' ' || doc.headerBuffer[i] == 0; };
  while (first < end && blank(first)) ++first;
  while (end > first && blank(end - 1)) --end;
  const charset::CodePage& page = charset::codePageOr437(doc.codePage);
  std::string title;
  for (size_t i = first; i < end; ++i)
    charset::appendGlyph(title, doc.headerBuffer[i] ? doc.headerBuffer[i] : ' ', page);
  return title;
}

}  // namespace web
