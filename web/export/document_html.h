// `viewer --export html --all`: the whole document as one static HTML page for archives, search
// engines and screen readers: every line with its colours as the pages draw it, hidden text left
// out, the header row on top, each anchor an element id and the F1-F10 jumps as links.
#pragma once

#include <string>

#include "document/image.h"

namespace web {

std::string documentHtml(const document::DocumentImage& doc);

}  // namespace web
