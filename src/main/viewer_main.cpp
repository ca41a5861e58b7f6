// viewer's command line: the option table, loading an image or a text, and the mode it runs in.
#include "viewer_main.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "charset/code_page.h"
#include "charset/guess.h"
#include "cli/files.h"
#include "cli/options.h"
#include "cli/shown.h"
#include "document/appended.h"
#include "document/image.h"
#include "document_html.h"
#include "document_lines.h"
#include "export/key_names.h"
#include "export_command.h"
#include "file_watch.h"
#include "findings.h"
#include "image_writer.h"
#include "info.h"
#include "load.h"
#include "own_file.h"
#include "site_export.h"
#include "source_text.h"
#include "terminal/terminal_console.h"
#include "text_options.h"
#include "viewer/viewer.h"
#include "web_export.h"

extern const unsigned char builtinImage[];
extern const unsigned long builtinImageSize;

namespace viewer_main {

namespace {

constexpr const char* usage =
    "usage: viewer [--allow-commands] [--no-mouse] [--codepage N] [TEXT OPTIONS] [FILE]\n"
    "       viewer --watch [--source TEXT] [--watch-log LOG] [--allow-commands] [--no-mouse]\n"
    "              [--codepage N] [TEXT OPTIONS] FILE\n"
    "       viewer --extract [--utf8] [--codepage N] [-o OUT] [TEXT OPTIONS] [FILE]\n"
    "       viewer --export txt|ansi|html|png|web [--keys KEYS] [--codepage N] [-o OUT]\n"
    "                     [TEXT OPTIONS] [FILE]\n"
    "       viewer --export html|txt --all [--codepage N] [-o OUT] [TEXT OPTIONS] [FILE]\n"
    "       viewer --info FILE...\n"
    "       viewer --export site [-j N] -o DIR INPUT...\n"
    "       viewer --export site --merge -o DIR SHARD...\n"
    "Shows the document of FILE full-screen, as a PC showed it: a document image, a program that\n"
    "carries one, or a text, shown as viewer-pack would pack it; FILE - is standard input. Without\n"
    "FILE, the document this program carries (or the built-in tour). When standard output is not a\n"
    "terminal, every line is written instead as the pages draw it, as --export txt --all writes it.\n"
    "Keys: PgUp PgDn Home End, arrows (Left/Right pan 20 columns), F1-F10 anchors, F find,\n"
    "C continue, N line number, T write to a file or LPT1/LPT2, Ctrl+S/U timed scrolling, Esc quit;\n"
    "also q quits, Space and b page down and up, g and G go home and to the end, / finds,\n"
    "Ctrl+L repaints, Ctrl+C quits (in a prompt it leaves the prompt, as Esc), the mouse wheel\n"
    "scrolls three lines a notch.\n"
    "  --allow-commands  let the document of FILE run its embedded commands (off by default: a\n"
    "                    document from elsewhere would run them with your rights)\n"
    "  --no-mouse        leave the mouse to the terminal, for selecting text\n"
    "  --watch           read FILE again whenever it is saved and redraw at the same place; a text\n"
    "                    that cannot be shown keeps the page, and the status row says why\n"
    "  --source TEXT     with --watch: FILE is an image made from TEXT; TEXT is watched and shown\n"
    "  --watch-log LOG   with --watch: viewer-pack --check's findings for each version, into LOG\n"
    "  --extract         write the document's text block byte for byte, markup and all (what T\n"
    "                    writes); with --utf8, as UTF-8 with the code page's glyphs, LF line\n"
    "                    ends and tabs as tabs\n"
    "  --codepage N      the code page the document's bytes are shown in: 437, 737, 775, 850, 852,\n"
    "                    855, 857, 860, 861, 862, 863, 865, 866, 869, or auto (guessed from the\n"
    "                    bytes); without it, the page a program or page was made with, else 437\n"
    "  --export FORMAT   write the 80x25 screen that KEYS lead to, as txt (UTF-8), ansi, html\n"
    "                    or png, without a terminal; the document's commands are not run\n"
    "  --export web      write one HTML file that shows the document in a browser, offline, with\n"
    "                    the viewer itself; KEYS are pressed when it opens\n"
    "  --all             with --export html or txt: every line of the document as the pages draw\n"
    "                    it, not one screen; in html each anchor a link target (for archives,\n"
    "                    search engines and screen readers), in txt hidden text as blanks\n"
    "  --export site     every document found in the files and folders INPUT (by content, folders\n"
    "                    walked) as its archive page, its page and a picture of its first screen, in\n"
    "                    DIR with index.html (sortable, searchable offline) and manifest.json (every\n"
    "                    input); a second run redoes what changed. -j N threads (default: one a core)\n"
    "  --merge           with --export site: one site in DIR from the site folders SHARD...\n"
    "  --keys KEYS       for --export, for example \"PgDn F1 'abc' Enter Ctrl+S\"\n"
    "  -o OUT            for --extract and --export: the file to write (default: standard output)\n"
    "  --info            for each FILE one line of JSON: what it is, its title, lines, anchors,\n"
    "                    directives, commands, code page and the page guessed from its bytes,\n"
    "                    and the markup's findings; exit 1 if any FILE is no document\n"
    "TEXT OPTIONS, for a FILE that is a text, as viewer-pack takes them (see viewer-pack(1)):\n"
    "  --utf8, --cp437 (the encoding; without either it is found; with --extract, --utf8 is the\n"
    "  output's; --cp437 shows even a file with NUL bytes), --tabs N (default 8, but --extract\n"
    "  keeps tabs), --plain (no markup: every '~' as it stands), --title TEXT. A character with no\n"
    "  form on the code page is shown as a stand-in, and counted on standard error after exit.\n"
    "The markup is described in viewer-markup(5).\n"
    "  --help, --version\n";

enum Mode : unsigned { View, Extract, Export, Info };
constexpr unsigned All = 1u << View | 1u << Extract | 1u << Export;
constexpr std::string_view modeNames[] = {"the full-screen view", "--extract", "--export", "--info"};

// Every option, with the modes it goes with; a new export format is one more value of --export.
constexpr cli::Option options[] = {
    {"--help", "", All},
    {"-h", "", All},
    {"--version", "", All},
    {"--allow-commands", "", 1u << View},
    {"--no-mouse", "", 1u << View},
    {"--watch", "", 1u << View},
    {"--source", "TEXT", 1u << View},
    {"--watch-log", "LOG", 1u << View},
    {"--extract", "", 1u << Extract},
    {"--export", "FORMAT", 1u << Export},
    {"--keys", "KEYS", 1u << Export},
    {"--all", "", 1u << Export},
    {"--info", "", 1u << Info},
    {"-o", "OUT", 1u << Extract | 1u << Export},
    {"-j", "N", 1u << Export},
    {"--merge", "", 1u << Export},
    {"--utf8", "", All},
    {"--cp437", "", All},
    {"--codepage", "N", All},
    {"--tabs", "N", All},
    {"--plain", "", All},
    {"--title", "TEXT", All},
};
// With --extract, --utf8 is the output's encoding, so a text may still be read as code page 437.
constexpr cli::Exclusion exclusions[] = {{"--extract", "--export"},
                                         {"--info", "--extract"},
                                         {"--info", "--export"},
                                         {"--utf8", "--cp437", All & ~(1u << Extract)}};
constexpr std::string_view exportFormats[] = {"txt", "ansi", "html", "png", "web", "site"};
// The options that say how to read a text; they mean nothing for an image.
constexpr std::string_view textOptions[] = {"--utf8", "--cp437", "--tabs", "--plain", "--title"};

constexpr uint64_t MaxImageFile = document::MaxImageFileSize;
// A file with a NUL byte this early is a program or data, not text, as grep and less judge it.
constexpr size_t BinaryProbeBytes = 8192;
// A text shown as it comes has its tabs at every 8 columns, as less and the terminal put them.
constexpr int ShownTabStops = 8;

int fail(const cli::Io& io, const std::string& message, int status) {
  cli::say(io, "viewer", message);
  return status;
}

bool looksBinary(std::span<const uint8_t> bytes) {
  const auto probe = bytes.first(std::min(bytes.size(), BinaryProbeBytes));
  return std::find(probe.begin(), probe.end(), 0) != probe.end();
}

std::string notText(const std::string& name) { return name + ": not a document image, and not text"; }

}  // namespace

uint16_t markedPage(std::span<const uint8_t> image) {
  return charset::codePageOr437(document::codePageMark(image).value_or(437)).number;
}

Loaded load(const std::string& path, const cli::Io& io, const pack::SourceOptions& source,
            const std::optional<std::string>& title, bool findings) {
  Loaded out;
  cli::InputFile file = cli::InputFile::open(path, io.in);
  if (!file.ok()) return {std::nullopt, false, {}, file.error};
  out.id = file.id();
  const std::string& name = file.name;
  std::vector<uint8_t> bytes;
  bool appended = false;  // the bytes are what a trailer named: an image, whatever they hold
  if (file.regular()) {
    const uint64_t size = static_cast<uint64_t>(file.status.st_size);
    if (!file.readAt(0, static_cast<size_t>(std::min<uint64_t>(size, std::max(pack::MaxSourceBytes, MaxImageFile))),
                     bytes))
      return {std::nullopt, false, out.id, file.error};
    if (document::startsWithMz(bytes)) {
      if (bytes.size() > MaxImageFile) {  // bytes after an image are padding, never read
        // Page fields that give no size are left for the reader to name.
        if (const auto loadSize = document::loadSize(bytes); loadSize && *loadSize > MaxImageFile)
          return {std::nullopt, false, out.id,
                  name + ": header gives " + std::to_string(*loadSize) + " bytes, more than a document image holds (" +
                      std::to_string(MaxImageFile) + ")"};
        bytes.resize(MaxImageFile);
      }
    } else if (size >= document::TrailerSize) {
      std::vector<uint8_t> last;
      if (!file.readAt(size - document::TrailerSize, document::TrailerSize, last))
        return {std::nullopt, false, out.id, file.error};
      if (document::hasTrailerMagic(last)) {
        const auto found = document::parseTrailer(last, size);
        if (!found) return {std::nullopt, false, out.id, document::trailerMismatch(name)};
        if (found->length > MaxImageFile)
          return {std::nullopt, false, out.id,
                  name + ": the appended document of " + std::to_string(found->length) +
                      " bytes is larger than an image can be (" + std::to_string(MaxImageFile) + ")"};
        if (!file.readAt(found->offset, static_cast<size_t>(found->length), bytes))
          return {std::nullopt, false, out.id, file.error};
        appended = true;
      } else if (size > pack::MaxSourceBytes) {
        return {std::nullopt, false, out.id,
                name + ": file of " + std::to_string(size) +
                    " bytes is neither a document image nor a text that fits in one (at most " +
                    std::to_string(pack::MaxSourceBytes) + " bytes)"};
      }
    }
  } else {
    bool more = false;
    if (!file.readStream(pack::MaxSourceBytes, bytes, more)) return {std::nullopt, false, out.id, file.error};
    if (!document::startsWithMz(bytes)) {
      const std::span<const uint8_t> all(bytes);
      if (!more && bytes.size() >= document::TrailerSize &&
          document::hasTrailerMagic(all.last(document::TrailerSize))) {
        const auto image = document::findAppendedImage(all);
        if (!image) return {std::nullopt, false, out.id, document::trailerMismatch(name)};
        bytes.assign(image->begin(), image->end());
        appended = true;
      } else if (more) {
        return {std::nullopt, false, out.id,
                name + ": more than " + std::to_string(pack::MaxSourceBytes) + " bytes, more than a document holds"};
      }
    } else if (bytes.size() > MaxImageFile) {
      bytes.resize(MaxImageFile);
    }
  }

  if (appended || document::startsWithMz(bytes)) {
    document::ReadResult read = document::readImage(bytes, name);
    if (!read.image) return {std::nullopt, false, out.id, read.error};
    if (appended) read.image->codePage = markedPage(bytes);
    out.doc = std::move(read.image);
    out.warnings = std::move(read.warnings);
    out.appended = appended;
    return out;
  }
  // A text: packed as viewer-pack packs it, with the stand-ins, tab stops and line ends a reader
  // wants; NUL bytes near the start make it a program or data, which --cp437 alone shows.
  out.text = true;
  if (source.encoding != pack::Encoding::cp437 && looksBinary(bytes))
    return {std::nullopt, true, out.id, notText(name)};
  const std::string shownTitle = title         ? *title
                                 : path == "-" ? std::string("standard input")
                                               : std::filesystem::path(path).filename().string();
  const pack::SourceText text = pack::convertSource(bytes, shownTitle, source);
  if (text.titleError) return {std::nullopt, true, out.id, text.error, 2};
  if (!text.error.empty()) return {std::nullopt, true, out.id, name + ": " + text.error};
  out.standIns = text.unmappableCount;
  out.utf8 = text.utf8;
  if (findings) out.findings = pack::findingsOf(name, text, source.plain, pack::checkSize(text.text));
  if (std::string tooBig = pack::checkSize(text.text); !tooBig.empty())
    return {std::nullopt, true, out.id, name + ": " + tooBig};
  document::ReadResult read = document::readImage(pack::buildImage(text.title, text.text), name);
  if (!read.image) return {std::nullopt, true, out.id, read.error};
  read.image->codePage = text.page->number;
  out.doc = std::move(read.image);
  return out;
}

namespace {

// What the reader should know once the document has been shown, one line each.
void sayAfterwards(const cli::Io& io, const Loaded& loaded, size_t skippedCommands) {
  if (loaded.standIns)
    cli::say(io, "viewer",
             "replaced " + std::to_string(loaded.standIns) + (loaded.standIns == 1 ? " character" : " characters") +
                 " not in code page " + std::to_string(loaded.doc->codePage) + " (see viewer-pack --check)");
  if (skippedCommands)
    cli::say(io, "viewer",
             skippedCommands == 1 ? "1 command of the document was not run; --allow-commands runs it"
                                  : std::to_string(skippedCommands) +
                                        " commands of the document were not run; --allow-commands runs them");
}

// The image appended to this very program: none when it has no trailer (the built-in tour is
// shown), an error when the trailer does not match or this program's file cannot be found.
Loaded ownImage() {
  const OwnFile own = findOwnFile(selfNames());
  if (!own.error.empty()) return {std::nullopt, false, {}, own.error};
  Loaded out;
  if (!own.image) return out;
  document::ReadResult read = document::readImage(*own.image, own.name);
  if (!read.image) return {std::nullopt, false, {}, read.error};
  read.image->codePage = markedPage(*own.image);
  out.doc = std::move(read.image);
  return out;
}

// The bytes to standard output or to OUT, which must not be the file they came from.
int emit(const cli::Io& io, const std::string& out, std::span<const uint8_t> bytes, const cli::FileId* input) {
  if (out.empty()) {
    if (cli::writeAll(io.out, bytes.data(), bytes.size())) return 0;
    return fail(io, std::string("standard output: cannot write: ") + std::strerror(errno), 1);
  }
  std::vector<cli::FileId> inputs;
  if (input) inputs.push_back(*input);
  if (std::string e = cli::writeFile(out, bytes, 0644, inputs); !e.empty()) return fail(io, e, 1);
  return 0;
}

std::span<const uint8_t> bytesOf(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// --watch: the file watched (FILE, or the TEXT of --source), how to read it, and the log of what
// viewer-pack --check finds in each version.
struct Watching {
  std::string path, log;
  pack::SourceOptions source;
  std::optional<std::string> title;
  std::vector<cli::FileId> inputs{};  // FILE and TEXT, which the log must never replace
  uint16_t codePage = 437;            // the terminal shows every version in the page the first had
  FileWatch watch;

  // Each finding, or the reason the text cannot be shown, one line each as --check writes them.
  // A log that cannot be written goes unwritten: the screen stays quiet about it.
  std::string writeLog(const Loaded& loaded) const {
    if (log.empty()) return {};
    std::string lines;
    const std::string raw = loaded.error.empty() ? pack::asText(loaded.findings) : loaded.error + "\n";
    for (size_t start = 0, end; (end = raw.find('\n', start)) != std::string::npos; start = end + 1)
      lines += cli::shown(std::string_view(raw).substr(start, end - start)) + "\n";
    return cli::writeFile(log, bytesOf(lines), 0644, inputs);
  }

  viewer::Reloaded reload(const cli::Io& io) {
    if (!watch.drain()) return {};  // another file of the directory
    Loaded again = load(path, io, source, title, true);
    writeLog(again);
    if (!again.error.empty()) return {std::nullopt, std::nullopt, again.error};
    again.doc->codePage = codePage;
    return {std::move(again.doc), again.id, {}};
  }
};

// The title an image shows, for the text it is made from when --title does not name another.
std::string titleOf(const document::DocumentImage& doc) {
  std::string title(doc.headerBuffer.begin(), doc.headerBuffer.end());
  return title.substr(0, title.find_last_not_of(std::string(" \0", 2)) + 1);
}

// Sets `watching` up for FILE, already loaded as `loaded`; empty, or the one-line reason.
std::string startWatching(Watching& watching, const cli::Arguments& arguments, const std::string& file,
                          const Loaded& loaded, const cli::Io& io) {
  watching.inputs.push_back(loaded.id);
  watching.path = file;
  if (arguments.has("--source")) {
    watching.path = arguments.value("--source");
    if (!watching.title) watching.title = titleOf(*loaded.doc);
    const Loaded text = load(watching.path, io, watching.source, watching.title, true);
    if (!text.error.empty()) return "--source " + text.error;
    watching.inputs.push_back(text.id);
    if (std::string e = watching.writeLog(text); !e.empty()) return "--watch-log " + e;
  } else if (std::string e = watching.writeLog(loaded); !e.empty()) {
    return "--watch-log " + e;
  }
  return watching.watch.open(watching.path);
}

}  // namespace

int viewerMain(std::span<const std::string> args, const cli::Io& io) {
  const cli::Arguments arguments = cli::parseArguments(options, args);
  if (const auto status = cli::helpOrVersion(arguments, io, "viewer", VIEWER_VERSION, usage)) return *status;
  if (!arguments.error.empty()) return fail(io, arguments.error + " (see --help)", 2);
  const unsigned mode = arguments.has("--info")      ? Info
                        : arguments.has("--extract") ? Extract
                        : arguments.has("--export")  ? Export
                                                     : View;
  if (std::string e = cli::checkCombination(options, exclusions, arguments, mode, modeNames); !e.empty())
    return fail(io, e + " (see --help)", 2);
  if (mode == Info)
    return arguments.operands.empty() ? fail(io, "--info needs a FILE to describe (see --help)", 2)
                                      : infoCommand(arguments.operands, io);
  const std::string format = arguments.value("--export");
  if (mode == Export &&
      std::find(std::begin(exportFormats), std::end(exportFormats), format) == std::end(exportFormats))
    return fail(io, "--export " + format + ": the formats are txt, ansi, html, png, web and site", 2);
  if (mode == Export && format == "site") return siteCommand(arguments, io);
  if (arguments.has("-j") || arguments.has("--merge"))
    return fail(io, std::string(arguments.has("-j") ? "-j" : "--merge") + " goes with --export site (see --help)", 2);
  if (arguments.has("--all") && format != "html" && format != "txt")
    return fail(io, "--all goes with --export html or txt (see --help)", 2);
  if (arguments.has("--all") && arguments.has("--keys"))
    return fail(io, "--all writes every line, so --keys has nothing to do (see --help)", 2);
  pack::SourceOptions source;
  if (std::string e = pack::sourceOptionsFrom(arguments, mode != Extract, source); !e.empty()) return fail(io, e, 2);
  // A reader wants the text shown; an author gets the list of what would not do from viewer-pack.
  source.standIns = true;
  source.loneCrEndsLine = true;
  if (!arguments.has("--tabs") && mode != Extract) source.tabStops = ShownTabStops;  // --extract keeps them
  if (arguments.operands.size() > 1)
    return fail(io, "more than one file: " + arguments.operands[0] + " and " + arguments.operands[1], 2);
  if (arguments.has("-o") && arguments.value("-o").empty()) return fail(io, "-o: an empty file name", 2);
  exports::KeyNames keys = exports::parseKeyNames(arguments.value("--keys"));
  if (!keys.error.empty()) return fail(io, "--keys: " + exports::keyNamesError(keys), 2);
  const bool haveFile = !arguments.operands.empty();
  const std::string file = haveFile ? arguments.operands[0] : "";
  const std::optional<std::string> title =
      arguments.has("--title") ? std::optional<std::string>(arguments.value("--title")) : std::nullopt;
  // As gzip does: a terminal has no document to give, and waiting on it would look like a hang.
  if (file == "-" && isatty(io.in))
    return fail(io, "standard input is a terminal; pipe a document in, or name a FILE", 2);

  const bool watch = arguments.has("--watch");
  for (std::string_view option : {"--source", "--watch-log"})
    if (arguments.has(option) && !watch) return fail(io, std::string(option) + " goes with --watch (see --help)", 2);
  if (watch && (!haveFile || file == "-"))
    return fail(io, "--watch needs a FILE to watch; standard input is not watched (see --help)", 2);
  if (arguments.has("--watch-log") && arguments.value("--watch-log").empty())
    return fail(io, "--watch-log: an empty file name", 2);
  if (watch && !isatty(io.out)) return fail(io, "--watch shows the page on a terminal; standard output is not one", 2);

  Loaded loaded = haveFile ? load(file, io, source, title, watch) : ownImage();
  if (!loaded.error.empty()) return fail(io, loaded.error, loaded.status);
  for (const std::string& warning : loaded.warnings) cli::say(io, "viewer", warning);
  if (!loaded.doc) loaded.doc = document::readImage({builtinImage, builtinImageSize}, "the built-in document").image;
  if (!loaded.text && !arguments.has("--source"))  // with --source they say how to read TEXT
    for (std::string_view option : textOptions)
      if (arguments.has(option) && !(option == "--utf8" && mode == Extract))
        return fail(io,
                    std::string(option) + " goes with a FILE that is a text; " +
                        (haveFile ? file + " is a document image" : "the document shown is an image") + " (see --help)",
                    2);
  const cli::FileId* input = haveFile && file != "-" ? &loaded.id : nullptr;
  // A text was read in the page asked for; an image's bytes are shown in it, or in the one guessed.
  if (!loaded.text && arguments.has("--codepage"))
    loaded.doc->codePage =
        source.guessPage ? charset::guessCodePage(loaded.doc->textBytes()).page : source.page->number;
  const charset::CodePage& codePage = charset::codePageOr437(loaded.doc->codePage);
  if (codePage.number != 437) keys = exports::parseKeyNames(arguments.value("--keys"), codePage);  // typed as its bytes

  // Said once the document is written or shown; a failure has its one line alone.
  const auto afterwards = [&](int status, size_t skippedCommands = 0) {
    if (status == 0) sayAfterwards(io, loaded, skippedCommands);
    return status;
  };
  if (mode == Extract) {
    const std::string text = extractText(*loaded.doc, arguments.has("--utf8"));
    return afterwards(emit(io, arguments.value("-o"), bytesOf(text), input));
  }
  // Like less: with standard output not a terminal there is nothing to show, so the text goes out,
  // every line as the pages draw it, as --export txt --all writes it.
  if ((mode == Export && arguments.has("--all")) || (mode == View && !isatty(io.out))) {
    const std::string page = format == "html" ? web::documentHtml(*loaded.doc) : web::documentText(*loaded.doc);
    return afterwards(emit(io, arguments.value("-o"), bytesOf(page), input));
  }
  if (mode == Export && format == "web") {
    const document::DocumentImage& doc = *loaded.doc;
    const web::Page page = web::documentPage(
        document::withCodePageMark(pack::buildImage(doc.headerBuffer, {doc.textBytes().begin(), doc.textBytes().end()}),
                                   doc.codePage),
        keys.keys);
    if (!page.error.empty()) return fail(io, "--export web: " + page.error, 1);
    return afterwards(emit(io, arguments.value("-o"), bytesOf(page.html), input));
  }
  if (mode == Export) {
    return afterwards(emit(io, arguments.value("-o"), exportScreen(std::move(*loaded.doc), format, keys.keys), input));
  }

  // Commands of a document from elsewhere run only when the user says so; the program's own run.
  viewer::Options viewerOptions;
  viewerOptions.commandsAllowed = !haveFile || arguments.has("--allow-commands");
  if (haveFile) viewerOptions.shownFile = loaded.id;  // T must not replace it
  Watching watching;                                  // outlives the viewer, whose reloads it serves
  watching.log = arguments.value("--watch-log");
  watching.source = source;
  watching.title = title;
  watching.codePage = codePage.number;
  if (watch) {
    if (std::string e = startWatching(watching, arguments, file, loaded, io); !e.empty()) return fail(io, e, 1);
    viewerOptions.reload = [&watching, &io] { return watching.reload(io); };
  }
  // Keys come from the terminal even when the document came through standard input: the console
  // then opens /dev/tty for them, or says why it cannot.
  // On the heap: with its frames the console is some 40 KB, which made this the largest stack
  // frame of the program on every path, an --export's or a --help's too.
  const auto terminal = std::make_unique<terminal::TerminalConsole>(terminal::TerminalOptions{
      .mouse = !arguments.has("--no-mouse"), .input = io.in, .output = io.out, .page = &codePage});
  terminal->setWakeSource(watching.watch.fd());
  viewer::Viewer viewer(*terminal, std::move(*loaded.doc), viewerOptions);
  const int status = viewer.run();
  return afterwards(status, viewer.renderer.skippedCommands());
}

}  // namespace viewer_main
