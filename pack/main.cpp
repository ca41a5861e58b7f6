// viewer-pack: turns a text file into a document image, or into a self-displaying program.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "document/appended.h"
#include "document/cp437.h"
#include "image_writer.h"
#include "markup_check.h"
#include "web_command.h"

namespace {

constexpr const char* usage =
    "usage: viewer-pack [--title TEXT] [--native | --web] [--viewer PATH] [--utf8] [--tabs N] [-o OUT] INPUT\n"
    "       viewer-pack --check [--utf8] [--tabs N] INPUT\n"
    "Packs the text file INPUT into a document image that `viewer OUT` shows.\n"
    "  --title TEXT   the title on the header row (default: INPUT's file name), at most 80 bytes\n"
    "  --native       write a self-displaying program instead: the viewer with the document appended\n"
    "  --web          write one HTML file instead, which shows the document in a browser, offline\n"
    "  --viewer PATH  the viewer program to copy for --native (default: the viewer beside viewer-pack)\n"
    "  -o OUT         the file to write (default: INPUT with .exe, .html for --web, none for --native)\n"
    "  --utf8         INPUT is UTF-8: each character becomes its code page 437 byte\n"
    "  --tabs N       expand tabs to stops every N columns (without it a tab stays the byte 0x09)\n"
    "  --check        write nothing; report each place where the markup will not do what it seems\n"
    "                 to mean, as FILE:LINE:COLUMN: message, and exit 1 if there is any\n";

// Returns `status` so that callers can report and leave in one statement. main passes 2 for a
// wrong command line and 1 for trouble with a file or its contents.
int fail(const std::string& message, int status) {
  std::cerr << "viewer-pack: " << message << "\n";
  return status;
}

bool readFile(const std::string& path, std::vector<uint8_t>& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  bytes.assign(std::istreambuf_iterator<char>(in), {});
  return !in.bad();
}

// Closing before the test makes a failed final flush count as a failure. The chmod sets the mode
// whatever the umask is, and also on a file that existed before.
bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes, mode_t mode) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) return false;
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  return out.good() && ::chmod(path.c_str(), mode) == 0;
}

// Follows the link to the running program, so the viewer is found in the real directory even when
// viewer-pack was started through a symbolic link. If the link cannot be read, the bare name is
// left, which opens relative to the current directory.
std::string besideMe(const char* name) {
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string(name) : (self.parent_path() / name).string();
}

}  // namespace

// Reads all options before touching a file, then passes the bytes through optional UTF-8
// conversion, optional tab expansion, line ends and the size test. --check stops there; otherwise
// the image is built and goes out as a web page, as a plain file or behind a copy of the viewer.
int main(int argc, char** argv) {
  std::string title, out, input, viewerPath, tabs;
  // `haveTitle` tells an empty title given on purpose from no --title at all; only the latter
  // falls back to the file name.
  bool haveTitle = false, native = false, utf8 = false, check = false, webPage = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // Moves `i` past the value, so the loop does not read it as an option: in `--title -o`, the
    // title is "-o". Null when the option is the last argument.
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    if (arg == "--help" || arg == "-h") {
      std::cout << usage;
      return 0;
    } else if (arg == "--version") {
      std::cout << "viewer-pack " VIEWER_VERSION "\n";
      return 0;
    } else if (arg == "--title" || arg == "-o" || arg == "--viewer" || arg == "--tabs") {
      const char* v = value();
      if (!v) return fail("option " + arg + " needs a value", 2);
      (arg == "--title" ? (haveTitle = true, title) : arg == "-o" ? out : arg == "--tabs" ? tabs : viewerPath) = v;
    } else if (arg == "--utf8") {
      utf8 = true;
    } else if (arg == "--check") {
      check = true;
    } else if (arg == "--native") {
      native = true;
    } else if (arg == "--web") {
      webPage = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      // A lone "-" is too short for this branch and is taken as a file name.
      return fail("unknown option " + arg + " (see --help)", 2);
    } else if (input.empty()) {
      input = arg;
    } else {
      return fail("more than one input file: " + input + " and " + arg, 2);
    }
  }
  if (input.empty()) return fail("no input file (see --help)", 2);
  if (!haveTitle) title = std::filesystem::path(input).filename().string();
  // Tested here because centredTitle would cut a longer title without a word. The default title is
  // held to the limit too, so an input with a longer file name needs --title.
  if (title.size() > document::HeaderShownBytes)
    return fail("title of " + std::to_string(title.size()) + " bytes is longer than the 80 the header row shows", 2);
  if (native && webPage) return fail("--native and --web: one at a time", 2);
  if (out.empty())
    out = std::filesystem::path(input).replace_extension(native ? "" : webPage ? ".html" : ".exe").string();

  // 0 means tabs stay as they are.
  int tabStops = 0;
  if (!tabs.empty()) {
    char* end = nullptr;
    const long n = std::strtol(tabs.c_str(), &end, 10);
    // `*end` catches trailing characters, as in "8x". The lower bound also keeps expandTabs from
    // dividing by 0.
    if (*end || n < 1 || n > 80) return fail("--tabs " + tabs + ": expected a number of columns from 1 to 80", 2);
    tabStops = static_cast<int>(n);
  }

  std::vector<uint8_t> source;
  if (!readFile(input, source)) return fail(input + ": cannot read: " + std::strerror(errno), 1);
  // Conversion comes before tab expansion because expandTabs counts bytes as columns. With stops
  // of 8, a tab after a single "é" gives 7 spaces once that is one byte, but would give 6 while it
  // is still two.
  if (utf8) {
    document::FromUtf8 converted = document::fromUtf8({reinterpret_cast<const char*>(source.data()), source.size()});
    if (!converted.error.empty()) return fail(input + ": " + converted.error, 1);
    source = std::move(converted.bytes);
  }
  if (tabStops) source = pack::expandTabs(source, tabStops);
  const pack::PreparedText prepared = pack::prepareText(source);
  if (!prepared.error.empty()) return fail(input + ": " + prepared.error, 1);
  // Kept rather than acted on at once: --check prints it beside the markup findings, while packing
  // stops on it before buildImage could throw.
  const std::string tooBig = pack::checkSize(prepared.text);
  if (check) {
    const auto findings = pack::checkMarkup(prepared.text);
    for (const auto& f : findings) std::cout << input << ":" << f.line << ":" << f.column << ": " << f.message << "\n";
    if (!tooBig.empty()) std::cout << input << ":1:1: " << tooBig << "\n";
    return findings.empty() && tooBig.empty() ? 0 : 1;
  }
  if (!tooBig.empty()) return fail(input + ": " + tooBig, 1);
  std::vector<uint8_t> image = pack::buildImage(title, prepared.text);

  if (webPage) return web::writePage("viewer-pack", "--web", image, "", out);
  if (!native) {
    if (!writeFile(out, image, 0644)) return fail(out + ": cannot write: " + std::strerror(errno), 1);
    return 0;
  }
  if (viewerPath.empty()) viewerPath = besideMe("viewer");
  std::vector<uint8_t> program;
  if (!readFile(viewerPath, program)) return fail(viewerPath + ": cannot read the viewer: " + std::strerror(errno), 1);
  // A self-displaying program given as the viewer keeps its code and loses its own document.
  if (auto old = document::findAppendedImage(program))
    program.resize(static_cast<size_t>(old->data() - program.data()));
  // Taken after any old document is cut off and before the insert changes the size: this is where
  // the new image starts. For a program of 1,000,000 bytes and an image of 20,000, the trailer is
  // made from those two numbers and lands at 1,020,000.
  const uint64_t offset = program.size();
  program.insert(program.end(), image.begin(), image.end());
  const auto trailer = document::makeTrailer(offset, image.size());
  program.insert(program.end(), trailer.begin(), trailer.end());
  // Mode 0755, since this output is itself a program to run; a plain image is written with 0644.
  if (!writeFile(out, program, 0755)) return fail(out + ": cannot write: " + std::strerror(errno), 1);
  return 0;
}
