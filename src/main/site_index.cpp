// index.html and search.js of a collection site: a row and a line of search words for each
// document, streamed as the documents come or from a manifest, so that a collection of any size
// takes the same memory.
#include "site_index.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "cli/files.h"
#include "export/screen_export.h"
#include "sha256.h"
#include "site_files.h"

extern const unsigned char siteIndexTemplate[], siteIndexScript[];
extern const unsigned long siteIndexTemplateSize, siteIndexScriptSize;

namespace viewer_main {

namespace {

std::string asText(const unsigned char* bytes, unsigned long size) {
  return {reinterpret_cast<const char*>(bytes), size};
}

std::string replaced(std::string text, const std::string& name, const std::string& value) {
  // The search goes on after the inserted value, so a value that contains `name` is not replaced
  // again and the loop ends. `name` must not be empty.
  for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + value.size()))
    text.replace(at, name.size(), value);
  return text;
}

// KB is the largest unit: 1536 gives "1.5 KB" and 5 MiB gives "5120.0 KB".
std::string shownSize(uint64_t bytes) {
  if (bytes < 1024) return std::to_string(bytes) + " B";
  char out[32];
  std::snprintf(out, sizeof out, "%.1f KB", static_cast<double>(bytes) / 1024);
  return out;
}

// Slashes at the end are dropped first, so "a/b/" gives "b" and not an empty name.
std::string baseName(const std::string& path) {
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  const size_t slash = trimmed.rfind('/');
  return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

// One row of the table; every text in it comes from outside and is escaped.
std::string row(size_t number, const IndexEntry& entry) {
  // A path may hold any bytes, so it is made valid UTF-8 before it is escaped into the page.
  const std::string file = validUtf8(entry.file);
  const std::string page = exports::escapeHtml(entry.folder + "/" + InteractivePage);
  const std::string archive = exports::escapeHtml(entry.folder + "/" + ArchivePage);
  // The data attributes hold the plain numbers, where the size cell holds rounded text. `number`
  // counts from 0 and is also the place of the document's words in search.js.
  return "<tr data-i=\"" + std::to_string(number) + "\" data-size=\"" + std::to_string(entry.bytes) +
         "\" data-lines=\"" + std::to_string(entry.lines) + "\" data-codepage=\"" + std::to_string(entry.codepage) +
         "\"><td><a href=\"" + page + "\" tabindex=\"-1\"><img src=\"" +
         exports::escapeHtml(entry.folder + "/" + Thumbnail) +
         "\" alt=\"\" width=\"160\" height=\"100\" loading=\"lazy\"></a></td><td><a href=\"" + page + "\"" +
         (entry.title.empty() ? " class=\"untitled\">(no title)" : ">" + exports::escapeHtml(entry.title)) +
         "</a> · <a href=\"" + archive + "\">text</a></td><td>" + exports::escapeHtml(baseName(file)) +
         "<div class=\"path\">" + exports::escapeHtml(file) + "</div></td><td class=\"n\">" + shownSize(entry.bytes) +
         "</td><td class=\"n\">" + std::to_string(entry.lines) + "</td><td class=\"n\">" +
         std::to_string(entry.codepage) + "</td></tr>\n";
}

// The template's parts, made once.
struct Template {
  std::string head, tail, script;
};

// A function's static is initialized on the first call, once even with several threads. The
// reference stays good until the program ends.
const Template& siteTemplate() {
  static const Template t = [] {
    const std::string page = asText(siteIndexTemplate, siteIndexTemplateSize);
    Template out;
    out.script = asText(siteIndexScript, siteIndexScriptSize);
    const size_t style = page.find("<style>") + 7;
    // A policy hash matches only the exact bytes between the tags, so neither style nor script may
    // change after this point. A placeholder inside the style would be filled in later and make
    // the browser refuse it. 'self' admits search.js, a file of the site's own.
    const std::string policy = "default-src 'none'; script-src 'self' " + web::contentHash(out.script) +
                               "; style-src " + web::contentHash(page.substr(style, page.find("</style>") - style)) +
                               "; img-src 'self'";
    // The page is cut around this mark, 7 bytes with its newline. The rows are written between
    // head and tail, so the table is never held in memory.
    const size_t rows = page.find("@ROWS@\n");
    out.head = replaced(replaced(page.substr(0, rows), "@POLICY@", policy), "@VERSION@", VIEWER_VERSION);
    out.tail = replaced(page.substr(rows + 7), "@VERSION@", VIEWER_VERSION);
    return out;
  }();
  return t;
}

}  // namespace

// A file written a piece at a time under a temporary name beside it, renamed once whole.
struct SiteIndex::Stream {
  // A failed open leaves `file_` null; put() then does nothing and close() reports it.
  explicit Stream(std::string path) : path_(std::move(path)), file_(std::fopen((path_ + ".part").c_str(), "w")) {}
  // Without close() the ".part" file stays behind and a file already under the final name is left
  // as it was.
  ~Stream() {
    if (file_) std::fclose(file_);
  }
  void put(std::string_view text) {
    // A short write is not looked at here: the stream keeps its error flag until close() asks for
    // it.
    if (file_) std::fwrite(text.data(), 1, text.size(), file_);
  }
  std::string close() {
    if (!file_) return path_ + ": cannot write: " + std::strerror(errno);
    // The flag is read before fclose, which ends the stream. fclose flushes what is buffered and
    // can fail itself, so both must succeed before the rename puts the file in place.
    const bool wrote = std::ferror(file_) == 0;
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!wrote || !closed || std::rename((path_ + ".part").c_str(), path_.c_str()) != 0)
      return path_ + ": cannot write: " + std::strerror(errno);
    return {};
  }

  // Declared before `file_`, whose initializer reads it; members are initialized in this order.
  std::string path_;
  std::FILE* file_;
};

// Ends its line, so that the records start on the second one. The manifest's readers go line by
// line, and writeIndex drops the first.
std::string manifestHead() { return "{\"viewer\":\"" VIEWER_VERSION "\",\"site\":1,\"inputs\":[\n"; }

SiteIndex::SiteIndex(const std::string& dir)
    : index_(std::make_unique<Stream>(dir + "/index.html")), search_(std::make_unique<Stream>(dir + "/search.js")) {
  index_->put(siteTemplate().head);
  search_->put("// The words of each document of index.html, in its rows' order.\nsiteWords([\n");
}

// Defined here because unique_ptr needs the complete Stream to delete it.
SiteIndex::~SiteIndex() = default;

// `words` goes into the script as it is, so it must already be a JSON string, as jsonString makes
// it. Row and line are written together, which keeps the two files in step.
void SiteIndex::add(const IndexEntry& entry, std::string_view words) {
  index_->put(row(documents_++, entry));
  search_->put(words);
  search_->put(",\n");
}

std::string SiteIndex::close() {
  // Ends the array and the call that the constructor opened; JavaScript allows the comma after the
  // last entry.
  search_->put("]);\n");
  const std::string count = std::to_string(documents_) + (documents_ == 1 ? " document" : " documents");
  // The count goes in before the script, so the script's own text is not searched for placeholders
  // and still matches its hash in the policy.
  index_->put(replaced(replaced(siteTemplate().tail, "@COUNT@", count), "@SCRIPT@", siteTemplate().script));
  // Both files are closed even when the first fails; if both fail, the error of search.js is the
  // one returned.
  std::string e = search_->close(), f = index_->close();
  return e.empty() ? f : e;
}

IndexResult writeIndex(const std::string& dir, const cli::Io& io) {
  IndexResult result;
  std::ifstream manifest(dir + "/manifest.json");
  std::string line;
  // The first line is the head and is dropped here. An empty manifest counts as unreadable, and
  // the return comes before SiteIndex starts any output.
  if (!manifest || !std::getline(manifest, line)) return {0, 0, dir + "/manifest.json: cannot read it"};
  SiteIndex index(dir);
  // getline strips the newline that ManifestTail holds, so it is put back to compare. A manifest
  // without its tail is read to its end.
  while (std::getline(manifest, line) && line + "\n" != ManifestTail) {
    // A record may start with the comma that parts it from the one before, which is not JSON by
    // itself and is cut off.
    const std::optional<Json> record = parseJson(line[0] == ',' ? std::string_view(line).substr(1) : line);
    if (!record) continue;
    // An input with an error is said and counted but gets no row, whatever else its record holds.
    if (const std::string error = record->string("error"); !error.empty()) {
      cli::say(io, "viewer", error);
      ++result.failures;
      continue;
    }
    const Json* site = record->get("site");
    // The folder's name is checked before it becomes part of a path to read.
    if (!site || !isSiteFolder(site->string("folder"))) continue;
    std::vector<uint8_t> words;
    // The result is not looked at: a document keeps its row even when its words cannot be read.
    cli::readRegularFile(dir + "/" + site->string("folder") + "/" + SearchWords, MaxWordsFile, words);
    index.add({site->string("folder"), site->string("title"), record->string("file"), site->count("bytes"),
               site->count("lines"), site->count("codepage")},
              jsonString({reinterpret_cast<const char*>(words.data()), words.size()}));
  }
  result.documents = index.documents();
  result.error = index.close();
  return result;
}

size_t sayFailures(const std::string& dir, const cli::Io& io) {
  std::ifstream manifest(dir + "/manifest.json");
  std::string line;
  size_t failures = 0;
  while (std::getline(manifest, line)) {
    // A string's quotes are escaped, so "error": is a member's name wherever it stands.
    if (line.find("\"error\":") == std::string::npos) continue;
    // The text search spares parsing the other lines. It may also match a member nested deeper, so
    // the parsed record decides, and only a non-empty "error" string at its top level counts.
    const std::optional<Json> record = parseJson(line[0] == ',' ? std::string_view(line).substr(1) : line);
    if (!record) continue;
    if (const std::string error = record->string("error"); !error.empty()) {
      cli::say(io, "viewer", error);
      ++failures;
    }
  }
  return failures;
}

}  // namespace viewer_main
