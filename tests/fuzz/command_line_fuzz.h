// What both command-line fuzz targets share: a scratch directory holding a file of every type,
// arguments drawn from the options and those files, and the checks on every run.
#pragma once

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "document/appended.h"
#include "image_writer.h"
#include "support/command_line.h"

namespace command_line_fuzz {

// Options of both programs, values, and the names of the scratch files.
inline const std::vector<std::string> vocabulary = {"--extract",
                                                    "--export",
                                                    "txt",
                                                    "png",
                                                    "html",
                                                    "--keys",
                                                    "PgDn F1 'a' Enter",
                                                    "--utf8",
                                                    "--cp437",
                                                    "--codepage",
                                                    "866",
                                                    "auto",
                                                    "--tabs",
                                                    "4",
                                                    "--plain",
                                                    "--title",
                                                    "-o",
                                                    "out",
                                                    "--allow-commands",
                                                    "--no-mouse",
                                                    "--check",
                                                    "--native",
                                                    "--viewer",
                                                    "-",
                                                    "--",
                                                    "",
                                                    "regular",
                                                    "empty",
                                                    "dir",
                                                    "fifo",
                                                    "link",
                                                    "dangling",
                                                    "huge",
                                                    "hugeimage",
                                                    "unreadable",
                                                    "image.exe",
                                                    "mz",
                                                    "native",
                                                    "badtrailer",
                                                    "viewerprog",
                                                    "--translit",
                                                    "-q",
                                                    "--all",
                                                    "--info",
                                                    "site",
                                                    "web"};

inline void put(const std::string& name, const std::string& bytes) {
  std::ofstream(name, std::ios::binary | std::ios::trunc) << bytes;
}

// A file that passes for a viewer program: it carries the mark.
inline std::string pretendViewer() {
  return "\x7f"
         "ELF a pretend viewer " +
         document::viewerMark();
}

inline std::string imageOf(const std::string& text) {
  const auto prepared = pack::prepareText(std::vector<uint8_t>(text.begin(), text.end()));
  if (!prepared.error.empty() || !pack::checkSize(prepared.text).empty()) return "MZ";
  const auto image = pack::buildImage("fuzz", prepared.text);
  return {image.begin(), image.end()};
}

// The scratch directory is the working directory only while a run lasts, so that every name an
// argument can give stays inside it while libFuzzer keeps its corpus where it was told.
class InScratch {
 public:
  InScratch() : home_(::open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (home_ < 0 || ::chdir(directory().c_str()) != 0) std::abort();
  }
  ~InScratch() {
    if (::fchdir(home_) != 0) std::abort();
    ::close(home_);
  }
  static std::string& directory() {
    static std::string dir;
    return dir;
  }

 private:
  int home_;
};

// Once per process: the scratch directory with the files that are not regular.
inline void makeScratch() {
  char dir[] = "/tmp/viewer-cli-fuzz-XXXXXX";
  if (!::mkdtemp(dir)) std::abort();
  InScratch::directory() = dir;
  std::atexit([] { std::filesystem::remove_all(InScratch::directory()); });
  InScratch in;
  std::filesystem::create_directory("dir");
  ::mkfifo("fifo", 0600);
  std::filesystem::create_symlink("regular", "link");
  std::filesystem::create_symlink("nowhere", "dangling");
}

// The regular files, made again for each input since a run may write over any of them: the
// input as a text, as an "MZ" file and as native programs; empty, huge and unreadable files.
inline void writeInputs(const std::string& content) {
  put("empty", "");
  put("huge", "x");
  if (::truncate("huge", 3ll << 30) != 0) std::abort();
  put("hugeimage", imageOf("padded\n"));
  if (::truncate("hugeimage", 2ll << 30) != 0) std::abort();
  ::chmod("unreadable", 0600);
  put("unreadable", "secret\n");
  ::chmod("unreadable", 0);
  put("image.exe", imageOf("an image\n"));
  put("viewerprog", pretendViewer());
  put("regular", content);
  put("mz", "MZ" + content);
  const std::string image = imageOf(content);
  const std::string program =
      "\x7f"
      "ELF code";
  const auto trailer = document::makeTrailer(program.size(), image.size());
  put("native", program + image + std::string(trailer.begin(), trailer.end()));
  auto bad = document::makeTrailer(program.size(), content.size());
  put("badtrailer", program + content + std::string(bad.begin(), bad.end()));
}

// Arguments from the input's first bytes: a count, then for each a word of the vocabulary or,
// past its end, a literal of the next bytes without '/', nor "." or ".." (names stay in the
// scratch directory).
inline std::vector<std::string> argumentsFrom(const uint8_t*& data, size_t& size) {
  std::vector<std::string> args;
  if (size == 0) return args;
  const size_t count = *data++ % 8;
  --size;
  for (size_t i = 0; i < count && size > 0; ++i) {
    const size_t pick = *data++;
    --size;
    if (pick < vocabulary.size()) {
      args.push_back(vocabulary[pick]);
      continue;
    }
    const size_t length = size ? std::min<size_t>(*data % 24, size - 1) : 0;
    if (size) {
      ++data;
      --size;
    }
    std::string literal(reinterpret_cast<const char*>(data), length);
    data += length;
    size -= length;
    std::erase(literal, '/');
    if (literal == "." || literal == "..") literal = "dots";  // a folder to walk or fill (--export site) stays here
    args.push_back(literal);
  }
  return args;
}

// The checks every run passes: a status of 0, 1 or 2, no raw control byte in any message, and
// one line for a usage error, and a word for every failure.
inline void check(const testing_support::Ran& ran) {
  if (ran.status < 0 || ran.status > 2) std::abort();
  if (!testing_support::noControlBytes(ran.err)) std::abort();
  if (ran.status == 2 && !testing_support::oneCleanLine(ran.err)) std::abort();
  if (ran.status != 0 && ran.err.empty() && ran.out.empty()) std::abort();  // --check reports on stdout
}

}  // namespace command_line_fuzz
