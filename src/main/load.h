// Reading a FILE as the viewer takes it: a document image, a program that carries one, or a text.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "cli/files.h"
#include "cli/io.h"
#include "document/image.h"
#include "findings.h"
#include "source_text.h"

namespace viewer_main {

struct Loaded {
  std::optional<document::DocumentImage> doc;
  bool text = false;  // the file was a text, packed here
  cli::FileId id;
  std::string error;
  int status = 1;
  bool utf8 = false;                     // a text read from UTF-8, which names its characters: no page to guess
  size_t standIns = 0;                   // characters of the text with no form on its code page, shown as stand-ins
  bool appended = false;                 // the image came after a program's code: a native program
  std::vector<std::string> warnings{};   // the reader's warnings, for standard error
  std::vector<pack::Report> findings{};  // what viewer-pack --check finds in the text, when asked for
};

// The image that a program file carries after its code, or the text packed, or the image itself;
// only as many bytes are read as the image or the text can take. `error` names the file. With
// `findings`, a text's --check findings are kept too.
// The code page a program's or page's image carries; 437 for none, or for one this viewer lacks.
uint16_t markedPage(std::span<const uint8_t> image);

Loaded load(const std::string& path, const cli::Io& io, const pack::SourceOptions& source,
            const std::optional<std::string>& title, bool findings = false);

}  // namespace viewer_main
