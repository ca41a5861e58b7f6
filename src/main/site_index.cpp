// index.html and search.js of a collection site, from its manifest: a row and a line of search
// words for each document, streamed, so that a collection of any size takes the same memory.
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

constexpr uint64_t MaxWordsFile = 1 << 20;

std::string asText(const unsigned char* bytes, unsigned long size) {
  return {reinterpret_cast<const char*>(bytes), size};
}

std::string replaced(std::string text, const std::string& name, const std::string& value) {
  for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + value.size()))
    text.replace(at, name.size(), value);
  return text;
}

std::string shownSize(uint64_t bytes) {
  if (bytes < 1024) return std::to_string(bytes) + " B";
  char out[32];
  std::snprintf(out, sizeof out, "%.1f KB", static_cast<double>(bytes) / 1024);
  return out;
}

// A file written a piece at a time under a temporary name beside it, renamed once whole.
class Streamed {
 public:
  explicit Streamed(std::string path) : path_(std::move(path)), file_(std::fopen((path_ + ".part").c_str(), "w")) {}
  ~Streamed() {
    if (file_) std::fclose(file_);
  }
  void put(const std::string& text) {
    if (file_) std::fwrite(text.data(), 1, text.size(), file_);
  }
  std::string close() {
    if (!file_) return path_ + ": cannot write: " + std::strerror(errno);
    const bool wrote = std::ferror(file_) == 0;
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!wrote || !closed || std::rename((path_ + ".part").c_str(), path_.c_str()) != 0)
      return path_ + ": cannot write: " + std::strerror(errno);
    return {};
  }

 private:
  std::string path_;
  std::FILE* file_;
};

std::string baseName(const std::string& path) {
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  const size_t slash = trimmed.rfind('/');
  return slash == std::string::npos ? trimmed : trimmed.substr(slash + 1);
}

// One row of the table; every text in it comes from outside and is escaped.
std::string row(size_t number, const Json& record, const Json& site) {
  const std::string folder = site.string("folder"), file = validUtf8(record.string("file"));
  const std::string title = site.string("title");
  const std::string page = exports::escapeHtml(folder + "/" + InteractivePage);
  const std::string archive = exports::escapeHtml(folder + "/" + ArchivePage);
  const uint64_t bytes = site.count("bytes"), lines = site.count("lines"), codepage = site.count("codepage");
  return "<tr data-i=\"" + std::to_string(number) + "\" data-size=\"" + std::to_string(bytes) + "\" data-lines=\"" +
         std::to_string(lines) + "\" data-codepage=\"" + std::to_string(codepage) + "\"><td><a href=\"" + page +
         "\" tabindex=\"-1\"><img src=\"" + exports::escapeHtml(folder + "/" + Thumbnail) +
         "\" alt=\"\" width=\"160\" height=\"100\" loading=\"lazy\"></a></td><td><a href=\"" + page + "\"" +
         (title.empty() ? " class=\"untitled\">(no title)" : ">" + exports::escapeHtml(title)) + "</a> · <a href=\"" +
         archive + "\">text</a></td><td>" + exports::escapeHtml(baseName(file)) + "<div class=\"path\">" +
         exports::escapeHtml(file) + "</div></td><td class=\"n\">" + shownSize(bytes) + "</td><td class=\"n\">" +
         std::to_string(lines) + "</td><td class=\"n\">" + std::to_string(codepage) + "</td></tr>\n";
}

}  // namespace

std::string manifestHead() { return "{\"viewer\":\"" VIEWER_VERSION "\",\"site\":1,\"inputs\":[\n"; }

IndexResult writeIndex(const std::string& dir, const cli::Io& io) {
  IndexResult result;
  std::ifstream manifest(dir + "/manifest.json");
  std::string line;
  if (!manifest || !std::getline(manifest, line)) return {0, 0, dir + "/manifest.json: cannot read it"};
  const std::string page = asText(siteIndexTemplate, siteIndexTemplateSize);
  const std::string script = asText(siteIndexScript, siteIndexScriptSize);
  const size_t style = page.find("<style>") + 7;
  const std::string policy = "default-src 'none'; script-src 'self' " + web::contentHash(script) + "; style-src " +
                             web::contentHash(page.substr(style, page.find("</style>") - style)) + "; img-src 'self'";
  const size_t rows = page.find("@ROWS@\n");
  Streamed index(dir + "/index.html"), search(dir + "/search.js");
  index.put(replaced(replaced(page.substr(0, rows), "@POLICY@", policy), "@VERSION@", VIEWER_VERSION));
  search.put("// The words of each document of index.html, in its rows' order.\nsiteWords([\n");
  while (std::getline(manifest, line) && line + "\n" != ManifestTail) {
    const std::optional<Json> record = parseJson(line[0] == ',' ? std::string_view(line).substr(1) : line);
    if (!record) continue;
    if (const std::string error = record->string("error"); !error.empty()) {
      cli::say(io, "viewer", error);
      ++result.failures;
      continue;
    }
    const Json* site = record->get("site");
    if (!site || !isSiteFolder(site->string("folder"))) continue;
    std::vector<uint8_t> words;
    cli::readRegularFile(dir + "/" + site->string("folder") + "/" + SearchWords, MaxWordsFile, words);
    index.put(row(result.documents++, *record, *site));
    search.put(jsonString({reinterpret_cast<const char*>(words.data()), words.size()}) + ",\n");
  }
  search.put("]);\n");
  const std::string count = std::to_string(result.documents) + (result.documents == 1 ? " document" : " documents");
  index.put(replaced(replaced(replaced(page.substr(rows + 7), "@COUNT@", count), "@VERSION@", VIEWER_VERSION),
                     "@SCRIPT@", script));
  if (std::string e = search.close(); !e.empty()) result.error = e;
  if (std::string e = index.close(); !e.empty()) result.error = e;
  return result;
}

}  // namespace viewer_main
