// The document's title as text, for the pages the web exports write.
#pragma once

#include <string>
#include <string_view>

#include "document/image.h"
#include "export/screen_export.h"

namespace web {

// The header row's text as UTF-8, its blanks trimmed.
std::string documentTitle(const document::DocumentImage& doc);

}  // namespace web
