// Every line of a document as the pages draw it, for the exports of a whole document: the static
// page (--export html --all) and the plain text (--export txt --all, and the viewer's output
// when it is not a terminal).
#pragma once

#include <cstdint>
#include <string>

#include "document/image.h"

namespace web {

// What a line holds as it is drawn, cell by cell.
class LineSink {
 public:
  virtual ~LineSink() = default;
  virtual void cell(uint8_t character, uint8_t attribute) = 0;  // a glyph in its colour
  virtual void blank() = 0;                                     // a cell of hidden text
  virtual void anchor(uint8_t digit) = 0;                       // where F1-F10 would go
  virtual void endLine() = 0;
};

struct DrawnDocument {
  document::HeaderBuffer header;  // the header row as the first page leaves it
  uint8_t pageAttribute;          // the colour the document starts in
};

// Draws line 0 to the last into `sink`, with the rules the page drawing uses.
DrawnDocument drawEveryLine(const document::DocumentImage& doc, LineSink& sink);

// Every line as UTF-8 text, the glyphs as drawn, hidden text as blanks, trailing blanks dropped.
std::string documentText(const document::DocumentImage& doc);

}  // namespace web
