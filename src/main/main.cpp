// viewer: shows a document image full-screen in the terminal, as the PC showed it.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "document/appended.h"
#include "document/image.h"
#include "export_command.h"
#include "terminal/terminal_console.h"
#include "viewer/viewer.h"

// Parses the command line, loads one document and hands it to one of three ends: extraction, a
// screen export, or the interactive viewer. The bytes come from the named file, else from an image
// appended to the running executable, else from the image linked in here. All three sources meet
// in document::readImage, so the later steps don't depend on where the bytes came from. Option
// conflicts are settled before any file is opened, and a terminal is set up only once both
// non-interactive ends are ruled out.
extern const unsigned char builtinImage[];
// The array is declared without a bound, so sizeof can't measure it; its length has to come from
// here.
extern const unsigned long builtinImageSize;

namespace {

constexpr const char* usage =
    "usage: viewer [--allow-commands] [FILE]\n"
    "       viewer --extract [--utf8] [-o OUT] [FILE]\n"
    "       viewer --export txt|ansi|html|png [--keys KEYS] [-o OUT] [FILE]\n"
    "Shows the document of the image FILE full-screen, as a PC showed it; without FILE, the\n"
    "document this program carries (or the built-in tour).\n"
    "Keys: PgUp PgDn Home End, arrows (Left/Right pan 20 columns), F1-F10 anchors, F find,\n"
    "C continue, N line number, T write to a file or LPT1/LPT2, Ctrl+S/U timed scrolling, Esc quit.\n"
    "  --allow-commands  let the document of FILE run its embedded commands (off by default: a\n"
    "                    document from elsewhere would run them with your rights)\n"
    "  --extract         write the document's text block byte for byte, markup and all (what T\n"
    "                    writes); with --utf8, as UTF-8 with the code page 437 glyphs\n"
    "  --export FORMAT   write the 80x25 screen that KEYS lead to, as txt (UTF-8), ansi, html\n"
    "                    or png, without a terminal; the document's commands are not run\n"
    "  --keys KEYS       for --export, for example \"PgDn F1 'abc' Enter Ctrl+S\"\n"
    "  -o OUT            for --extract and --export: the file to write (default: standard output)\n"
    "  --help, --version\n";

// Hands the status back so that a caller can report and leave in one return: 2 for a bad command
// line, 1 for a file or image that can't be read.
int fail(const std::string& message, int status) {
  std::cerr << "viewer: " << message << "\n";
  return status;
}

// The image appended to this very program, when there is one.
std::vector<uint8_t> ownImage() {
  std::ifstream self("/proc/self/exe", std::ios::binary | std::ios::ate);
  if (!self) return {};
  const auto size = static_cast<uint64_t>(self.tellg());
  // Keeps the unsigned subtraction in the seek below from wrapping on a file shorter than a
  // trailer.
  if (size < document::TrailerSize) return {};
  std::vector<uint8_t> trailer(document::TrailerSize);
  self.seekg(static_cast<std::streamoff>(size - document::TrailerSize));
  self.read(reinterpret_cast<char*>(trailer.data()), document::TrailerSize);
  const auto found = document::parseTrailer(trailer, size);
  if (!self || !found) return {};
  std::vector<uint8_t> image(found->length);
  self.seekg(static_cast<std::streamoff>(found->offset));
  self.read(reinterpret_cast<char*>(image.data()), static_cast<std::streamsize>(image.size()));
  // A short read sets the stream's fail state, so a partly filled image is dropped instead of
  // returned.
  return self ? image : std::vector<uint8_t>{};
}

}  // namespace

int main(int argc, char** argv) {
  std::string file, exportFormat, keyNames, out;
  bool allowCommands = false, extract = false, utf8 = false;
  // Arguments act in order: --help before an unknown option prints the usage and returns 0, after
  // it the unknown option has already returned 2.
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
    } else if (arg == "--extract") {
      extract = true;
    } else if (arg == "--utf8") {
      utf8 = true;
    } else if (arg == "--export" || arg == "--keys" || arg == "-o") {
      // The next argument is taken whatever it looks like, even with a leading dash, and ++i keeps
      // the loop from reading it again. The nested conditional picks which string to assign to; a
      // repeated option overwrites the earlier value.
      if (i + 1 >= argc) return fail("option " + arg + " needs a value", 2);
      (arg == "--export" ? exportFormat : arg == "--keys" ? keyNames : out) = argv[++i];
    } else if (arg.size() > 1 && arg[0] == '-') {
      // A lone "-" fails the length test above and so is taken as a file name.
      return fail("unknown option " + arg + " (see --help)", 2);
    } else if (file.empty()) {
      file = arg;
    } else {
      return fail("more than one file: " + file + " and " + arg, 2);
    }
  }

  if (!exportFormat.empty() && exportFormat != "txt" && exportFormat != "ansi" && exportFormat != "html" &&
      exportFormat != "png")
    return fail("--export " + exportFormat + ": the formats are txt, ansi, html and png", 2);
  if (extract && !exportFormat.empty()) return fail("--extract and --export: one at a time", 2);
  if (!extract && exportFormat.empty() && (utf8 || !keyNames.empty() || !out.empty()))
    return fail("--utf8, --keys and -o go with --extract or --export", 2);

  std::vector<uint8_t> bytes;
  std::string name = file;
  if (!file.empty()) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return fail(file + ": cannot open: " + std::strerror(errno), 1);
    // One read for a file of known size; a pipe or device is read as it comes.
    in.seekg(0, std::ios::end);
    // Yields -1 where the stream can't seek, and 0 for files that report no size, as many under
    // /proc do; both go to the else branch.
    const std::streamoff size = in.tellg();
    if (size > 0) {
      in.seekg(0);
      bytes.resize(static_cast<size_t>(size));
      in.read(reinterpret_cast<char*>(bytes.data()), size);
      // Trims to what arrived: if a file of 5000 bytes shrinks to 4000 before the read, 4000 are
      // kept and no zero padding follows them.
      bytes.resize(static_cast<size_t>(in.gcount()));
    } else {
      // A failed seek leaves the fail state set, which would make the read yield nothing. It is
      // cleared before rewinding, and again after, since rewinding a pipe fails too.
      in.clear();
      in.seekg(0);
      in.clear();
      bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    // Tests bad() alone, because a short read sets only the end and fail bits and is accepted.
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

  if (extract) return viewer_main::extractText(*read.image, utf8, out);
  if (!exportFormat.empty()) return viewer_main::exportScreen(std::move(*read.image), exportFormat, keyNames, out);

  // Commands of a document from elsewhere run only when the user says so; the program's own run.
  viewer::Options options;
  options.commandsAllowed = file.empty() || allowCommands;
  // Declared before the viewer built on it, so it is destroyed after it.
  terminal::TerminalConsole terminal;
  viewer::Viewer viewer(terminal, std::move(*read.image), options);
  return viewer.run();
}
