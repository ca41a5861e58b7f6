// Text for HTML: the escaping every page the exports write uses, and the document's title.
#pragma once

#include <string>
#include <string_view>

#include "document/image.h"

namespace web {

// <, >, &, " and ' as entities, so the text stays text inside an element or a quoted attribute.
std::string escapeHtml(std::string_view text);

// The header row's text as UTF-8, its blanks trimmed.
std::string documentTitle(const document::DocumentImage& doc);

}  // namespace web
