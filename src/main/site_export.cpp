// The batch behind `viewer --export site`: the inputs walked, each document's pages made on a
// pool of threads, the records written in the inputs' order as they come, and the index last.
#include "site_export.h"

#include <dirent.h>
#include <fcntl.h>
#include <malloc.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "cli/files.h"
#include "document/appended.h"
#include "document/image.h"
#include "document_html.h"
#include "document_lines.h"
#include "export_command.h"
#include "html_text.h"
#include "image_writer.h"
#include "info.h"
#include "load.h"
#include "sha256.h"
#include "site_files.h"
#include "site_index.h"
#include "web_export.h"

namespace viewer_main {

namespace {

using Clock = std::chrono::steady_clock;

// Results wait for the ones before them at most this many a thread: memory stays flat however
// long the collection, and a slow document holds back no more than this.
constexpr size_t WindowPerThread = 16;
constexpr unsigned MaxJobs = 1024;
constexpr auto ProgressEvery = std::chrono::milliseconds(100);
// bench/site.sh's thumbnails at zlib's level 3: 8.8 KB, 6.1 ms a document; at 6 7.1 KB, 7.2 ms; at 9 6.4 KB, 20 ms.
constexpr int ThumbnailLevel = 3;

int fail(const cli::Io& io, const std::string& message, int status) {
  cli::say(io, "viewer", message);
  return status;
}

// The document a file is, by its bytes: a document image, or a program with one appended. Reads
// no more than an image holds, wherever the file is large.
struct Source {
  std::optional<document::DocumentImage> doc;
  std::vector<uint8_t> image;  // the image's bytes, for the hash
  uint64_t size = 0;
  std::string error;  // the file could not be read
};

Source readSource(const std::string& path) {
  Source out;
  cli::InputFile file = cli::InputFile::open(path, -1);
  if (!file.ok()) return out.error = file.error, out;
  if (!file.regular()) return out.error = file.name + ": not a regular file", out;
  out.size = static_cast<uint64_t>(file.status.st_size);
  std::vector<uint8_t> bytes;
  if (!file.readAt(0, static_cast<size_t>(std::min<uint64_t>(out.size, document::MaxImageFileSize)), bytes))
    return out.error = file.error, out;
  const bool appended = !document::startsWithMz(bytes);
  if (appended) {
    std::vector<uint8_t> last;
    if (out.size < document::TrailerSize) return out;
    if (!file.readAt(out.size - document::TrailerSize, document::TrailerSize, last)) return out.error = file.error, out;
    const auto found = document::hasTrailerMagic(last) ? document::parseTrailer(last, out.size) : std::nullopt;
    if (!found || found->length > document::MaxImageFileSize) return out;
    if (!file.readAt(found->offset, static_cast<size_t>(found->length), bytes)) return out.error = file.error, out;
  }
  document::ReadResult read = document::readImage(bytes, file.name);
  if (read.image) {
    if (appended) read.image->codePage = markedPage(bytes);  // a program carries its page
    out.doc = std::move(read.image);
    out.image = std::move(bytes);
  }
  return out;
}

std::string hex(std::span<const uint8_t> bytes) {
  static constexpr char digits[] = "0123456789abcdef";
  std::string out;
  for (uint8_t b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

std::span<const uint8_t> bytesOf(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// A file of the site, written under a new name and renamed over the old: no reader sees half of
// it, an input linked to the old name keeps its bytes, and nothing is cut (ext4 writes a file
// cut to nothing back to the disk when it is closed, which would cost more than making the page).
std::string newFile(const std::string& path, std::span<const uint8_t> bytes) {
  // A name of this thread's own: an input named twice (in two folders given) is done twice at once.
  const std::string part = path + ".part-" + std::to_string(::gettid());
  const auto create = [&] { return ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0644); };
  int fd = create();
  if (fd < 0 && errno == EEXIST && ::unlink(part.c_str()) == 0) fd = create();  // left by a run cut short
  if (fd < 0) return path + ": cannot write: " + std::strerror(errno);
  const bool wrote = cli::writeAll(fd, bytes.data(), bytes.size());
  const int error = errno;
  if (::close(fd) != 0 || !wrote || ::rename(part.c_str(), path.c_str()) != 0) {
    const std::string message = path + ": cannot write: " + std::strerror(wrote ? errno : error);
    ::unlink(part.c_str());
    return message;
  }
  return {};
}

bool exists(const std::string& path) {
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0;
}

// What the run needs to know of itself.
struct Context {
  std::string out;
  bool webPage = false;  // this build carries the interactive page
};

// One input's record for the manifest; its pages written when a document's are out of date.
struct Outcome {
  std::string record;
  bool document = false;
};

Outcome describe(const std::string& path, const Context& context) {
  const InfoRecord info = describeFile(path);
  const std::string head = "{\"file\":" + jsonString(path);
  Source source = readSource(path);
  if (!source.error.empty()) return {head + ",\"error\":" + jsonString(source.error) + ",\"info\":" + info.json + "}"};
  if (!source.doc) return {head + ",\"info\":" + info.json + "}"};
  const document::DocumentImage& doc = *source.doc;
  const std::string folder = siteFolder(path), at = context.out + "/" + folder + "/";
  const std::string hash = hex(web::sha256({reinterpret_cast<const char*>(source.image.data()), source.image.size()}));
  // The pages change with the document and with the program that made them.
  const std::string stamp = hash + " " VIEWER_VERSION + (context.webPage ? " page" : "") + "\n";
  std::vector<uint8_t> previous;
  const bool current = cli::readRegularFile(at + SourceStamp, 256, previous).empty() &&
                       std::string(previous.begin(), previous.end()) == stamp && exists(at + ArchivePage) &&
                       exists(at + Thumbnail) && exists(at + SearchWords) &&
                       (!context.webPage || exists(at + InteractivePage));
  const std::string title = web::documentTitle(doc);
  const auto failed = [&](const std::string& error) {
    return Outcome{head + ",\"error\":" + jsonString(error) + ",\"info\":" + info.json + "}"};
  };
  if (!current) {
    std::error_code error;
    std::filesystem::create_directories(at, error);
    if (error) return failed(at + ": cannot make the folder: " + error.message());
    ::unlink((at + SourceStamp).c_str());
    const auto write = [&](const char* name, std::span<const uint8_t> bytes) { return newFile(at + name, bytes); };
    std::string e = write(ArchivePage, bytesOf(web::documentHtml(doc)));
    if (e.empty() && context.webPage) {
      const web::Page page = web::documentPage(document::withCodePageMark(
          pack::buildImage(doc.headerBuffer, {doc.textBytes().begin(), doc.textBytes().end()}), doc.codePage));
      e = page.error.empty() ? write(InteractivePage, bytesOf(page.html)) : path + ": the page: " + page.error;
    }
    if (e.empty()) e = write(Thumbnail, exportScreen(doc, "png", {}, ThumbnailLevel));
    if (e.empty()) {
      const std::string words = searchWords(title + "\n" + path + "\n" + web::documentText(doc));
      e = write(SearchWords, bytesOf(words));
    }
    if (e.empty()) e = write(SourceStamp, bytesOf(stamp));
    if (!e.empty()) return failed(e);
  }
  return {head + ",\"site\":{\"folder\":" + jsonString(folder) + ",\"title\":" + jsonString(title) +
              ",\"bytes\":" + std::to_string(source.size) + ",\"lines\":" + std::to_string(doc.lines()) +
              ",\"codepage\":" + std::to_string(doc.codePage) + ",\"sha256\":\"" + hash + "\"},\"info\":" + info.json +
              "}",
          true};
}

// Every file under the inputs, in order (each folder's names sorted), reported one at a time:
// a folder's symbolic links to folders are not followed, a link to a file only when it stays in
// the tree, other special files are passed over, and the site's own folder is left out.
class Walk {
 public:
  std::function<void(const std::string&)> file;
  std::function<void(const std::string& path, const std::string& record)> other;  // a record of its own
  cli::FileId skip;

  void run(const std::vector<std::string>& inputs) {
    for (const std::string& input : inputs) {
      struct stat status {};
      if (::stat(input.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
        char* real = ::realpath(input.c_str(), nullptr);
        root_ = real ? std::string(real) + "/" : std::string();
        std::free(real);
        folder(input);
      } else {
        file(input);  // a file named, or one that cannot be read: its record says
      }
    }
  }

 private:
  std::string root_;

  void passed(const std::string& path, const std::string& why) {
    other(path, "{\"file\":" + jsonString(path) + ",\"passed\":" + jsonString(why) + "}");
  }

  void folder(const std::string& path) {
    DIR* dir = ::opendir(path.c_str());
    if (!dir) {
      other(path, "{\"file\":" + jsonString(path) +
                      ",\"error\":" + jsonString(path + ": cannot read the folder: " + std::strerror(errno)) + "}");
      return;
    }
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir))
      if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) names.push_back(entry->d_name);
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    const std::string prefix = path.back() == '/' ? path : path + "/";
    for (const std::string& name : names) {
      const std::string child = prefix + name;
      struct stat status {};
      if (::lstat(child.c_str(), &status) != 0) continue;  // gone since the folder was read
      if (S_ISDIR(status.st_mode)) {
        if (!(cli::FileId{status.st_dev, status.st_ino} == skip)) folder(child);
      } else if (S_ISREG(status.st_mode)) {
        file(child);
      } else if (S_ISLNK(status.st_mode)) {
        link(child);
      } else {
        passed(child, "not a regular file");
      }
    }
  }

  void link(const std::string& path) {
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) return passed(path, "a symbolic link to nothing");
    if (S_ISDIR(status.st_mode)) return passed(path, "a symbolic link to a folder, not followed");
    char* real = ::realpath(path.c_str(), nullptr);
    const bool inside = real && !root_.empty() && std::string(real).starts_with(root_);
    std::free(real);
    if (!inside) return passed(path, "a symbolic link out of the folder, not followed");
    if (!S_ISREG(status.st_mode)) return passed(path, "not a regular file");
    file(path);
  }
};

// The threads: the walk hands out inputs, the workers describe them, and whichever worker holds
// the next record in order writes it and those ready after it.
class Batch {
 public:
  Batch(const Context& context, unsigned jobs, std::FILE* manifest, bool progress, const cli::Io& io)
      : context_(context), jobs_(jobs), manifest_(manifest), progress_(progress), io_(io) {}

  void run(const std::vector<std::string>& inputs, cli::FileId skip, uint64_t total) {
    total_ = total;
    start_ = Clock::now();
    std::vector<std::thread> threads;
    for (unsigned i = 0; i < jobs_; ++i) threads.emplace_back([this] { work(); });
    Walk walk;
    walk.skip = skip;
    walk.file = [&](const std::string& path) { hand(path, {}); };
    walk.other = [&](const std::string& path, const std::string& record) { hand(path, record); };
    walk.run(inputs);
    {
      std::lock_guard lock(mutex_);
      closed_ = true;
    }
    work_.notify_all();
    for (std::thread& t : threads) t.join();
    if (progress_) {
      const std::string clear = "\r\033[K";
      cli::writeAll(io_.err, clear.data(), clear.size());
    }
  }

 private:
  struct Item {
    uint64_t number;
    std::string path, record;  // a record ready made, for what the walk has already judged
  };
  const Context& context_;
  unsigned jobs_;
  std::FILE* manifest_;
  bool progress_;
  const cli::Io& io_;
  std::mutex mutex_;
  std::condition_variable work_, space_;
  std::deque<Item> queue_;
  std::map<uint64_t, Outcome> ready_;
  uint64_t handed_ = 0, written_ = 0, total_ = 0, documents_ = 0;
  bool closed_ = false;
  Clock::time_point start_, shown_;

  void hand(const std::string& path, const std::string& record) {
    std::unique_lock lock(mutex_);
    space_.wait(lock, [&] { return handed_ - written_ < WindowPerThread * jobs_; });
    queue_.push_back({handed_++, path, record});
    work_.notify_one();
  }

  void work() {
    for (;;) {
      Item item;
      {
        std::unique_lock lock(mutex_);
        work_.wait(lock, [&] { return closed_ || !queue_.empty(); });
        if (queue_.empty()) return;
        item = std::move(queue_.front());
        queue_.pop_front();
      }
      Outcome outcome;
      if (!item.record.empty()) {
        outcome.record = item.record;
      } else {
        try {
          outcome = describe(item.path, context_);
        } catch (const std::exception& e) {  // memory, most likely: the input fails, the run goes on
          outcome.record =
              "{\"file\":" + jsonString(item.path) + ",\"error\":" + jsonString(item.path + ": " + e.what()) + "}";
        }
      }
      std::lock_guard lock(mutex_);
      ready_.emplace(item.number, std::move(outcome));
      bool wrote = false;
      for (auto next = ready_.find(written_); next != ready_.end(); next = ready_.find(written_)) {
        std::fputs(written_ ? "," : "", manifest_);
        std::fputs(next->second.record.c_str(), manifest_);
        std::fputc('\n', manifest_);
        documents_ += next->second.document;
        ready_.erase(next);
        ++written_;
        wrote = true;
      }
      if (wrote) {
        space_.notify_all();
        showProgress();
      }
    }
  }

  void showProgress() {
    const Clock::time_point now = Clock::now();
    if (!progress_ || now - shown_ < ProgressEvery) return;
    shown_ = now;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    const uint64_t total = std::max(total_, written_);
    const double left = seconds * static_cast<double>(total - written_) / static_cast<double>(written_);
    char line[160];
    std::snprintf(line, sizeof line, "\rviewer: %llu/%llu inputs, %.0f documents a second, %.0f s left\033[K",
                  static_cast<unsigned long long>(written_), static_cast<unsigned long long>(total),
                  seconds > 0 ? static_cast<double>(documents_) / seconds : 0.0, left);
    cli::writeAll(io_.err, line, std::strlen(line));
  }
};

// The inputs' files counted, for the progress line's total.
uint64_t countInputs(const std::vector<std::string>& inputs, cli::FileId skip) {
  uint64_t count = 0;
  Walk walk;
  walk.skip = skip;
  walk.file = [&](const std::string&) { ++count; };
  walk.other = [&](const std::string&, const std::string&) { ++count; };
  walk.run(inputs);
  return count;
}

std::optional<cli::FileId> folderId(const std::string& path) {
  struct stat status {};
  if (::stat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode)) return std::nullopt;
  return cli::FileId{status.st_dev, status.st_ino};
}

// The site's folder, made if need be; nothing, with `error` set, when it cannot be. A folder that
// holds other files and no site is refused: -o ~ would otherwise put index.html over the user's.
std::optional<cli::FileId> makeSite(const std::string& dir, std::string& error) {
  std::error_code made;
  if (std::filesystem::is_directory(dir, made) && !std::filesystem::is_empty(dir, made)) {
    std::ifstream manifest(dir + "/manifest.json");
    std::string head;
    if (!std::getline(manifest, head) || head + "\n" != manifestHead()) {
      error = dir + ": a folder that holds other files and no site; give a new or empty folder, or a site's";
      return std::nullopt;
    }
  }
  std::filesystem::create_directories(dir, made);
  const std::optional<cli::FileId> id = folderId(dir);
  if (made || !id) error = dir + ": cannot make the folder" + (made ? ": " + made.message() : "");
  return made ? std::nullopt : id;
}

// Opens DIR/manifest.json's temporary name for the records and writes its head.
std::FILE* openManifest(const std::string& dir, std::string& error) {
  const std::string path = dir + "/manifest.json.part";
  std::FILE* f = std::fopen(path.c_str(), "w");
  if (!f)
    error = path + ": cannot write: " + std::strerror(errno);
  else
    std::fputs(manifestHead().c_str(), f);
  return f;
}

std::string closeManifest(std::FILE* f, const std::string& dir) {
  std::fputs(ManifestTail, f);
  const bool wrote = std::ferror(f) == 0;
  if (std::fclose(f) != 0 || !wrote) return dir + "/manifest.json: cannot write: " + std::strerror(errno);
  if (std::rename((dir + "/manifest.json.part").c_str(), (dir + "/manifest.json").c_str()) != 0)
    return dir + "/manifest.json: cannot write: " + std::strerror(errno);
  return {};
}

int finish(const std::string& dir, const cli::Io& io) {
  const IndexResult index = writeIndex(dir, io);
  if (!index.error.empty()) return fail(io, index.error, 1);
  if (index.failures)
    cli::say(io, "viewer",
             std::to_string(index.failures) + (index.failures == 1 ? " input" : " inputs") +
                 " failed; the others are in " + dir + "/index.html");
  return index.failures ? 1 : 0;
}

// Takes one file of a shard's document: a hard link where the two folders share a file system.
std::string takeFile(const std::string& from, const std::string& to) {
  ::unlink(to.c_str());
  if (::link(from.c_str(), to.c_str()) == 0) return {};
  std::error_code error;
  std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing, error);
  return error ? to + ": cannot take " + from + ": " + error.message() : std::string();
}

// A shard's record, its document's files taken into `out`; a record with an error when they cannot be.
std::string mergeRecord(const std::string& line, const std::string& shard, const std::string& out) {
  const std::optional<Json> record = parseJson(line);
  if (!record || record->kind != Json::Object)
    return "{\"file\":" + jsonString(shard + "/manifest.json") +
           ",\"error\":" + jsonString(shard + "/manifest.json: a record that is not a JSON object") + "}";
  const Json* site = record->get("site");
  if (!site) return line;
  const std::string folder = site->string("folder");
  const std::string file = record->string("file");
  const auto failed = [&](const std::string& error) {
    return "{\"file\":" + jsonString(file) + ",\"error\":" + jsonString(error) + "}";
  };
  if (!isSiteFolder(folder)) return failed(shard + "/manifest.json: " + file + ": the folder is not one a site names");
  std::error_code error;
  std::filesystem::create_directories(out + "/" + folder, error);
  if (error) return failed(out + "/" + folder + ": cannot make the folder: " + error.message());
  for (const char* name : {ArchivePage, InteractivePage, Thumbnail, SearchWords, SourceStamp}) {
    const std::string from = shard + "/" + folder + "/" + name;
    if (name == InteractivePage && !exists(from)) continue;  // a shard made without the page
    if (std::string e = takeFile(from, out + "/" + folder + "/" + name); !e.empty()) return failed(e);
  }
  return line;
}

}  // namespace

int exportSite(const SiteOptions& options, const cli::Io& io) {
  std::string e;
  const std::optional<cli::FileId> outId = makeSite(options.out, e);
  if (!outId) return fail(io, e, 1);
  const Context context{options.out, web::pageAvailable()};
  if (!context.webPage)
    cli::say(io, "viewer", "this build carries no web page: the site has the archive pages and pictures only");
  std::FILE* manifest = openManifest(options.out, e);
  if (!manifest) return fail(io, e, 1);
  // Each document takes buffers of 100 KB and more; kept in the heap they are used again, where
  // fresh mappings for each would cost a page fault a page.
  mallopt(M_MMAP_THRESHOLD, 16 << 20);
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
  const unsigned jobs = options.jobs ? options.jobs : std::max(1u, std::thread::hardware_concurrency());
  Batch batch(context, jobs, manifest, options.progress, io);
  batch.run(options.inputs, *outId, options.progress ? countInputs(options.inputs, *outId) : 0);
  if (e = closeManifest(manifest, options.out); !e.empty()) return fail(io, e, 1);
  return finish(options.out, io);
}

int mergeSites(const SiteOptions& options, const cli::Io& io) {
  std::string e;
  const std::optional<cli::FileId> outId = makeSite(options.out, e);
  if (!outId) return fail(io, e, 1);
  for (const std::string& shard : options.inputs)
    if (folderId(shard) == outId) return fail(io, shard + ": is the site being made; give another -o", 2);
  std::FILE* manifest = openManifest(options.out, e);
  if (!manifest) return fail(io, e, 1);
  bool first = true;
  for (const std::string& shard : options.inputs) {
    std::ifstream in(shard + "/manifest.json");
    std::string line;
    if (!in || !std::getline(in, line) || line + "\n" != manifestHead()) {
      std::fputs(first ? "" : ",", manifest);
      std::fputs(("{\"file\":" + jsonString(shard) + ",\"error\":" +
                  jsonString(shard + "/manifest.json: not the manifest of a site this viewer made") + "}\n")
                     .c_str(),
                 manifest);
      first = false;
      continue;
    }
    while (std::getline(in, line) && line + "\n" != ManifestTail) {
      const std::string record = mergeRecord(line[0] == ',' ? line.substr(1) : line, shard, options.out);
      std::fputs(first ? "" : ",", manifest);
      std::fputs(record.c_str(), manifest);
      std::fputc('\n', manifest);
      first = false;
    }
  }
  if (e = closeManifest(manifest, options.out); !e.empty()) return fail(io, e, 1);
  return finish(options.out, io);
}

int siteCommand(const cli::Arguments& arguments, const cli::Io& io) {
  for (std::string_view option : {"--keys", "--all", "--utf8", "--cp437", "--tabs", "--plain", "--title"})
    if (arguments.has(option))
      return fail(io, std::string(option) + " goes with the export of one file, not --export site (see --help)", 2);
  SiteOptions options;
  options.out = arguments.value("-o");
  if (!arguments.has("-o")) return fail(io, "--export site needs -o DIR, the folder of the site", 2);
  if (options.out.empty()) return fail(io, "-o: an empty folder name", 2);
  if (arguments.operands.empty())
    return fail(io,
                arguments.has("--merge") ? "--merge needs the shards' site folders"
                                         : "--export site needs an INPUT, a file or a folder",
                2);
  for (const std::string& input : arguments.operands)
    if (input == "-") return fail(io, "--export site takes files and folders, not standard input", 2);
  options.inputs = arguments.operands;
  options.merge = arguments.has("--merge");
  if (arguments.has("-j")) {
    const std::string n = arguments.value("-j");
    char* end = nullptr;
    const unsigned long jobs = std::strtoul(n.c_str(), &end, 10);
    if (n.empty() || *end || n[0] < '0' || n[0] > '9' || jobs < 1 || jobs > MaxJobs)
      return fail(io, "-j " + n + ": the number of threads, 1 to " + std::to_string(MaxJobs), 2);
    options.jobs = static_cast<unsigned>(jobs);
  }
  options.progress = isatty(io.err);
  return options.merge ? mergeSites(options, io) : exportSite(options, io);
}

}  // namespace viewer_main
