// The index page of a collection site, written a document at a time, as the documents are done
// or from a manifest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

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

// The most of a document's search words the index takes.
inline constexpr uint64_t MaxWordsFile = 1 << 20;

// What the index shows of one document.
struct IndexEntry {
  std::string folder, title, file;
  uint64_t bytes = 0, lines = 0, codepage = 0;
};

// index.html and search.js, written a document at a time under temporary names beside them and
// renamed once whole: a collection of any size takes the same memory.
class SiteIndex {
 public:
  explicit SiteIndex(const std::string& dir);
  SiteIndex(const SiteIndex&) = delete;
  SiteIndex& operator=(const SiteIndex&) = delete;
  ~SiteIndex();
  // `words`: the document's search words as a JSON string, quotes and all.
  void add(const IndexEntry& entry, std::string_view words);
  std::string close();  // both files finished; what went wrong, if anything
  size_t documents() const { return documents_; }

 private:
  struct Stream;
  std::unique_ptr<Stream> index_, search_;
  size_t documents_ = 0;
};

struct IndexResult {
  size_t documents = 0;
  size_t failures = 0;  // records with an error, each said on io.err
  std::string error;    // the index could not be written
};

// index.html and search.js from DIR/manifest.json and each document's search words.
IndexResult writeIndex(const std::string& dir, const cli::Io& io);

// Says on io.err the error of each record of DIR/manifest.json that has one; their number.
size_t sayFailures(const std::string& dir, const cli::Io& io);

}  // namespace viewer_main
