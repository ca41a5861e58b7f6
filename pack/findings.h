// What --check reports about a text, and the two forms it writes it in: text lines and JSON Lines.
#pragma once

#include <string>
#include <vector>

#include "source_text.h"

namespace pack {

struct Report {
  std::string file;
  size_t line = 0;    // from 1; 0 for a finding about the whole file
  size_t column = 0;  // from 1; 0 with line 0
  bool note = false;  // information for the author, not a fault
  std::string message;
};

// Every finding about `text`, read from `file`, in the order of the file: the characters without
// a form on the text's code page, then the markup (unless the text is plain), then a size the image cannot
// hold (`sizeError`, empty when it fits).
std::vector<Report> findingsOf(const std::string& file, const SourceText& text, bool plain,
                               const std::string& sizeError);

// True when any of them is a fault rather than a note.
bool anyFault(const std::vector<Report>& reports);

// "FILE:LINE:COLUMN: message" lines, or "FILE: message" without a place; raw bytes, for
// cli::writeLines to make safe.
std::string asText(const std::vector<Report>& reports);

// One JSON object a line: {"file","line","column","severity":"error"|"note","message"}, with null
// line and column where there is no place. Strings show what the text form shows (control
// characters and bytes that are not UTF-8 as \xNN), so the output is valid UTF-8 throughout.
std::string asJsonLines(const std::vector<Report>& reports);

}  // namespace pack
