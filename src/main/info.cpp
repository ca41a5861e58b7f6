// The record of one file: a document image's title and lines, or that it is none.
#include "info.h"

#include <cstdio>

#include "cli/files.h"
#include "document/image.h"
#include "html_text.h"

namespace viewer_main {

namespace {

std::string quoted(const std::string& text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char code[8];
      std::snprintf(code, sizeof code, "\\u%04x", c);
      out += code;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

}  // namespace

InfoRecord describeFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  cli::InputFile file = cli::InputFile::open(path, -1);
  std::optional<document::DocumentImage> doc;
  if (file.ok() && file.regular() && file.readAt(0, document::MaxImageFileSize, bytes) && bytes.size() > 1 &&
      bytes[0] == 'M' && bytes[1] == 'Z')
    doc = document::readImage(bytes, path).image;
  if (!doc) return {false, "{\"file\":" + quoted(path) + ",\"document\":false}"};
  return {true, "{\"file\":" + quoted(path) + ",\"document\":true,\"title\":" + quoted(web::documentTitle(*doc)) +
                    ",\"lines\":" + std::to_string(doc->lineCount - 1) + "}"};
}

}  // namespace viewer_main
