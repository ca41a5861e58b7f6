// viewer: shows a document image full-screen in the terminal, as the PC showed it.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "console/terminal_console.h"
#include "document/appended.h"
#include "document/image.h"
#include "viewer/viewer.h"

extern const unsigned char builtinImage[];
extern const unsigned long builtinImageSize;

namespace {

constexpr const char* usage =
    "usage: viewer [--allow-commands] [FILE]\n"
    "Shows the document of the image FILE full-screen, as a PC showed it; without FILE, the\n"
    "document this program carries (or the built-in tour).\n"
    "Keys: PgUp PgDn Home End, arrows (Left/Right pan 20 columns), F1-F10 anchors, F find,\n"
    "C continue, N line number, T write to a file or LPT1/LPT2, Ctrl+S/U timed scrolling, Esc quit.\n"
    "  --allow-commands  let the document of FILE run its embedded commands (off by default: a\n"
    "                    document from elsewhere would run them with your rights)\n"
    "  --help, --version\n";

int fail(const std::string& message, int status) {
  std::cerr << "viewer: " << message << "\n";
  return status;
}

// The image appended to this very program, when there is one.
std::vector<uint8_t> ownImage() {
  std::ifstream self("/proc/self/exe", std::ios::binary | std::ios::ate);
  if (!self) return {};
  const auto size = static_cast<uint64_t>(self.tellg());
  if (size < document::TrailerSize) return {};
  std::vector<uint8_t> trailer(document::TrailerSize);
  self.seekg(static_cast<std::streamoff>(size - document::TrailerSize));
  self.read(reinterpret_cast<char*>(trailer.data()), document::TrailerSize);
  const auto found = document::parseTrailer(trailer, size);
  if (!self || !found) return {};
  std::vector<uint8_t> image(found->length);
  self.seekg(static_cast<std::streamoff>(found->offset));
  self.read(reinterpret_cast<char*>(image.data()), static_cast<std::streamsize>(image.size()));
  return self ? image : std::vector<uint8_t>{};
}

}  // namespace

int main(int argc, char** argv) {
  std::string file;
  bool allowCommands = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::cout << usage;
      return 0;
    }
    if (arg == "--version") {
      std::cout << "viewer " VIEWER_VERSION "\n";
      return 0;
    }
    if (arg == "--allow-commands") {
      allowCommands = true;
    } else if (arg.size() > 1 && arg[0] == '-') {
      return fail("unknown option " + arg + " (see --help)", 2);
    } else if (file.empty()) {
      file = arg;
    } else {
      return fail("more than one file: " + file + " and " + arg, 2);
    }
  }

  std::vector<uint8_t> bytes;
  std::string name = file;
  if (!file.empty()) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return fail(file + ": cannot open: " + std::strerror(errno), 1);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
    if (in.bad()) return fail(file + ": cannot read: " + std::strerror(errno), 1);
  } else {
    bytes = ownImage();
    name = "the appended document";
    if (bytes.empty()) {
      bytes.assign(builtinImage, builtinImage + builtinImageSize);
      name = "the built-in document";
    }
  }
  document::ReadResult read = document::readImage(bytes, name);
  if (!read.image) return fail(read.error, 1);

  // Commands of a document from elsewhere run only when the user says so; the program's own run.
  viewer::Options options;
  options.commandsAllowed = file.empty() || allowCommands;
  console::TerminalConsole terminal;
  viewer::Viewer viewer(terminal, std::move(*read.image), options);
  return viewer.run();
}
