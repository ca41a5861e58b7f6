// viewer --info: one line of JSON that says what a file is and what its document holds.
#pragma once

#include <span>
#include <string>

#include "cli/io.h"

namespace viewer_main {

enum class FileKind { notADocument, dosImage, nativeProgram, text };

struct InfoRecord {
  bool document = false;  // the viewer shows the file: an image, a program carrying one, or a text
  std::string json;       // one JSON object, no newline
  FileKind kind = FileKind::notADocument;
};

// The record of the file at `path`, read as the viewer reads it (only what an image or a text can
// need); "-" is standard input.
InfoRecord describeFile(const std::string& path);
InfoRecord describeFile(const std::string& path, int standardInput);

// `viewer --info FILE...`: a record a line on io.out; 0 when every file is a document, else 1.
int infoCommand(std::span<const std::string> files, const cli::Io& io);

}  // namespace viewer_main
