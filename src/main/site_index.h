// The index page of a collection site, written from its manifest one record at a time.
#pragma once

#include <cstddef>
#include <string>

#include "cli/io.h"

namespace viewer_main {

// The pages each document of a site has, in its folder.
inline constexpr const char* ArchivePage = "archive.html";
inline constexpr const char* InteractivePage = "page.html";
inline constexpr const char* Thumbnail = "screen.png";
inline constexpr const char* SearchWords = "words.txt";
inline constexpr const char* SourceStamp = "source.sha256";  // written last: the pages are complete

// manifest.json's first and last lines; each record is one line between them, after a comma
// but for the first.
std::string manifestHead();
inline constexpr const char* ManifestTail = "]}\n";

struct IndexResult {
  size_t documents = 0;
  size_t failures = 0;  // records with an error, each said on io.err
  std::string error;    // the index could not be written
};

// index.html and search.js from DIR/manifest.json and each document's search words.
IndexResult writeIndex(const std::string& dir, const cli::Io& io);

}  // namespace viewer_main
