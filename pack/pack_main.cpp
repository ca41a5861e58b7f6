// viewer-pack's command line: the option table, reading the input, and writing the image or program.
#include "pack_main.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "cli/files.h"
#include "cli/options.h"
#include "document/appended.h"
#include "findings.h"
#include "image_writer.h"
#include "source_text.h"
#include "text_options.h"
#include "web_export.h"

namespace pack {

namespace {

// Written by hand apart from the option table, so an option added or changed there has to be
// described here as well.
constexpr const char* usage =
    "usage: viewer-pack [--title TEXT] [--native [--viewer PATH] | --web] [ENCODING] [--codepage N]\n"
    "                   [--translit] [--tabs N] [--plain] [-q] [-o OUT] INPUT\n"
    "       viewer-pack --check [--format text|json] [ENCODING] [--codepage N] [--tabs N]\n"
    "                   [--plain] INPUT\n"
    "Packs the text file INPUT into a document image that `viewer OUT` shows; the markup is\n"
    "described in viewer-markup(5). What --check would report is written to standard error.\n"
    "  --title TEXT   the title on the header row (default: INPUT's file name), at most 80 characters\n"
    "  --native       write a self-displaying program instead: the viewer with the document appended\n"
    "  --viewer PATH  the viewer program to copy for --native (default: the viewer beside viewer-pack);\n"
    "                 a file that is no viewer program is refused\n"
    "  --web          write one HTML file instead, which shows the document in a browser, offline\n"
    "  -o OUT         the file to write (default: INPUT with .exe, .html for --web, or without an\n"
    "                 extension for --native);\n"
    "                 never INPUT itself\n"
    "  ENCODING       without one, INPUT is UTF-8 if it is valid UTF-8 with characters beyond ASCII,\n"
    "                 else bytes of the code page; the title follows the text\n"
    "    --utf8       INPUT is UTF-8: each character becomes its byte on the code page\n"
    "    --cp437      INPUT is bytes of the code page, taken as they are\n"
    "  --codepage N   the document's code page: 437 (the default), 737, 775, 850, 852, 855, 857,\n"
    "                 860, 861, 862, 863, 865, 866, 869, or auto (UTF-8: the first that has every\n"
    "                 character; bytes: the page they read best in); a program or page carries it,\n"
    "                 a DOS image cannot (viewer --codepage N shows it)\n"
    "  --translit     a UTF-8 character with no form on the code page becomes a stand-in (\"EUR\"\n"
    "                 for the euro sign, else \"?\") instead of refusing INPUT\n"
    "  --tabs N       expand tabs to stops every N columns (without it a tab stays the byte 0x09)\n"
    "  --plain        INPUT holds no markup: every '~' is shown as it stands\n"
    "  -q             pack without writing what --check would report\n"
    "  --check        write nothing; report each place where the markup will not do what it seems\n"
    "                 to mean and each command the document runs, as FILE:LINE:COLUMN: message,\n"
    "                 and exit 1 if there is any fault\n"
    "  --format json  with --check: one JSON object a finding and a line (JSON Lines), with the\n"
    "                 fields file, line, column, severity (\"error\" or \"note\") and message\n";

// The values are used as bit positions in the option table and follow the order of modeNames: Pack
// is bit 0 (1), Check is bit 1 (2), and Both is 3. A new mode needs a name in the same place.
enum Mode : unsigned { Pack, Check };
constexpr unsigned Both = 1u << Pack | 1u << Check;
constexpr std::string_view modeNames[] = {"packing", "--check"};

// Every option, with the modes it goes with; a new output format adds its row here.
constexpr cli::Option options[] = {
    {"--help", "", Both},
    {"-h", "", Both},
    {"--version", "", Both},
    {"--title", "TEXT", 1u << Pack},
    {"--native", "", 1u << Pack},
    {"--viewer", "PATH", 1u << Pack},
    {"--web", "", 1u << Pack},
    {"-o", "OUT", 1u << Pack},
    {"--utf8", "", Both},
    {"--cp437", "", Both},
    {"--codepage", "N", Both},
    {"--tabs", "N", Both},
    {"--plain", "", Both},
    {"--check", "", 1u << Check},
    {"--translit", "", 1u << Pack},
    {"-q", "", 1u << Pack},
    {"--format", "FORMAT", 1u << Check},
};
// Pairs that contradict each other. That --viewer needs --native is the opposite kind of rule, so
// packMain tests it by itself.
constexpr cli::Exclusion exclusions[] = {{"--utf8", "--cp437"}, {"--native", "--web"}};

// The largest viewer program --native copies.
constexpr uint64_t MaxViewerBytes = 1ull << 30;

// The kernel's link gives the path of the running program, so the neighbour is found whatever
// directory or symbolic link it was started from: /opt/bin/viewer-pack leads to /opt/bin/viewer.
// If the link cannot be read, the bare name is left, which is relative to the current directory.
std::string besideMe(const char* name) {
  std::error_code error;
  const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
  return error ? std::string(name) : (self.parent_path() / name).string();
}

// Hands the status back so that a caller can report and leave in one statement.
int fail(const cli::Io& io, const std::string& message, int status) {
  cli::say(io, "viewer-pack", message);
  return status;
}

}  // namespace

// Runs in stages, each returning at its first error: usage checks before any file is touched, then
// reading and converting, then findings, and last the one output file. --check leaves after the
// findings, so it never reaches the code that writes a file.
int packMain(std::span<const std::string> args, const cli::Io& io) {
  const cli::Arguments arguments = cli::parseArguments(options, args);
  // Answered before the parse error is looked at, and before an input file is required.
  if (const auto status = cli::helpOrVersion(arguments, io, "viewer-pack", VIEWER_VERSION, usage)) return *status;
  if (!arguments.error.empty()) return fail(io, arguments.error + " (see --help)", 2);
  const unsigned mode = arguments.has("--check") ? Check : Pack;
  // The mode has to be settled first, as the table is judged against it: --check with --native
  // fails because the row of --native holds only the Pack bit.
  if (std::string e = cli::checkCombination(options, exclusions, arguments, mode, modeNames); !e.empty())
    return fail(io, e + " (see --help)", 2);
  if (arguments.has("--viewer") && !arguments.has("--native"))
    return fail(io, "--viewer goes with --native (see --help)", 2);

  SourceOptions source;
  if (std::string e = sourceOptionsFrom(arguments, true, source); !e.empty()) return fail(io, e, 2);
  source.standIns = arguments.has("--translit");
  if (arguments.operands.empty()) return fail(io, "no input file (see --help)", 2);
  if (arguments.operands.size() > 1)
    return fail(io, "more than one input file: " + arguments.operands[0] + " and " + arguments.operands[1], 2);
  const std::string input = arguments.operands[0];
  // --format without --check has been turned away by the option table, so in packing mode this is
  // the default.
  const std::string format = arguments.has("--format") ? arguments.value("--format") : "text";
  if (format != "text" && format != "json") return fail(io, "--format " + format + ": expected text or json", 2);
  const bool json = format == "json";
  if (input == "-") return fail(io, "INPUT is a file name; standard input is not read (see --help)", 2);
  const bool native = arguments.has("--native"), webPage = arguments.has("--web");
  // Only the last path component is used: docs/guide.txt gives guide.txt. convertSource cuts such
  // a title to the header row, but refuses one from --title that is too long.
  const std::string title =
      arguments.has("--title") ? arguments.value("--title") : std::filesystem::path(input).filename().string();

  std::vector<uint8_t> bytes;
  cli::FileId inputId;
  // inputId identifies the file that was read and goes to every writeFile call below, so that the
  // output cannot replace the input under another spelling of its path.
  if (std::string e = cli::readRegularFile(input, MaxSourceBytes, bytes, &inputId); !e.empty()) return fail(io, e, 1);
  const SourceText text = convertSource(bytes, title, source);
  // Must come before the general error test: a title error fills text.error too, but it is a usage
  // error (2) and does not belong to the input file.
  if (text.titleError) return fail(io, text.error, 2);
  if (!text.error.empty()) return fail(io, input + ": " + text.error, 1);

  // --translit belongs to packing only, so under --check any character without a form counts as
  // refused. The size is then not checked.
  const bool refused = text.unmappableCount && !source.standIns;
  const std::string tooBig = refused ? "" : checkSize(text.text);
  if (refused && mode == Pack) {  // the characters that refuse it, not yet its markup
    // Written even with -q, since these lines are the reason for the failure and not warnings
    // about a finished pack.
    cli::writeLines(io.err, asText(findingsOf(input, text, true, "")));
    return 1;
  }
  // When packing, the size error is left out here because fail reports it below; under --check it
  // has to be among the findings.
  const std::vector<Report> findings = findingsOf(input, text, source.plain, mode == Check ? tooBig : "");
  if (mode == Check) {
    const std::string lines = json ? asJsonLines(findings) : "";
    // Under --check the findings are the result and go to standard output; when packing they go to
    // standard error.
    if (!(json ? cli::writeAll(io.out, lines.data(), lines.size()) : cli::writeLines(io.out, asText(findings))))
      return fail(io, "standard output: cannot write", 1);
    // Notes alone, such as a listed command, leave the status at 0.
    return anyFault(findings) || !tooBig.empty() ? 1 : 0;
  }
  // Not const: the DOS branch may add a line to it before it is written.
  std::string report = asText(findings);
  if (!tooBig.empty()) return fail(io, input + ": " + tooBig, 1);
  // Packed: what --check finds goes to the author all the same, as a compiler's warnings do.
  const auto packed = [&] {
    // `report` is captured by reference, so text added after this point is included. Each branch
    // calls this only once its file is written, so a failed write shows its error alone.
    if (!arguments.has("-q")) cli::writeLines(io.err, report);
    return 0;
  };
  const std::vector<uint8_t> image = buildImage(text.title, text.text);
  // A program and a page carry their code page after the image; a DOS image shows in the PC's own.
  const std::vector<uint8_t> marked = document::withCodePageMark(image, text.page->number);
  // The default keeps the input's directory: a/notes.txt gives a/notes.exe, a/notes.html or
  // a/notes. An input without an extension and --native give the input's own name, one case for
  // which writeFile needs inputId.
  const std::string out = arguments.has("-o") ? arguments.value("-o")
                                              : std::filesystem::path(input)
                                                    .replace_extension(native    ? ""
                                                                       : webPage ? ".html"
                                                                                 : ".exe")
                                                    .string();
  if (out.empty()) return fail(io, "-o: an empty file name", 2);

  if (webPage) {
    const web::Page page = web::documentPage(marked);
    if (!page.error.empty()) return fail(io, "--web: " + page.error, 1);
    const cli::FileId inputs[] = {inputId};
    const std::vector<uint8_t> html(page.html.begin(), page.html.end());
    if (std::string e = cli::writeFile(out, html, 0644, inputs); !e.empty()) return fail(io, e, 1);
    return packed();
  }
  if (!native) {
    // The image goes out without the code page mark, which is why `image` is kept apart from
    // `marked`.
    const cli::FileId inputs[] = {inputId};
    if (std::string e = cli::writeFile(out, image, 0644, inputs); !e.empty()) return fail(io, e, 1);
    // Added only after the write has succeeded, and only for pages other than 437, the default.
    if (text.page->number != 437 && !arguments.has("-q"))
      report += out + ": note: a DOS image does not carry its code page; viewer --codepage " +
                std::to_string(text.page->number) + " shows it as written\n";
    return packed();
  }
  // Looked up only in this branch, so the other outputs work with no viewer installed.
  const std::string viewerPath = arguments.has("--viewer") ? arguments.value("--viewer") : besideMe("viewer");
  std::vector<uint8_t> program;
  cli::FileId viewerId;
  // Read whole into memory, up to the limit of 1 GiB. The program is then edited in place of a
  // copy.
  if (std::string e = cli::readRegularFile(viewerPath, MaxViewerBytes, program, &viewerId); !e.empty())
    return fail(io, "the viewer: " + e, 1);
  // Whatever else it is, a program without the mark would not show the document appended to it.
  if (!document::carriesViewerMark(program))
    return fail(io, "the viewer: " + viewerPath + ": not a viewer program (no viewer mark in it)", 1);
  // A self-displaying program given as the viewer keeps its code and loses its own document.
  if (auto old = document::findAppendedImage(program))
    program.resize(static_cast<size_t>(old->data() - program.data()));
  // Taken after any old document is cut off and before the new one is added, so it is where the
  // image will start. For a 50,000-byte program whose old image began at 40,000, the offset is
  // 40,000; a marked image of 3,000 bytes then puts the trailer at 43,000.
  const uint64_t offset = program.size();
  program.insert(program.end(), marked.begin(), marked.end());
  // Records the size of the marked image, not of the plain one, because the code page mark is part
  // of what was appended.
  const auto trailer = document::makeTrailer(offset, marked.size());
  program.insert(program.end(), trailer.begin(), trailer.end());
  // Both files that were read are listed, so -o naming the viewer is covered as well as -o naming
  // the input.
  const cli::FileId inputs[] = {inputId, viewerId};
  // The result is a program, so it gets execute permission, unlike the 0644 of the other outputs.
  if (std::string e = cli::writeFile(out, program, 0755, inputs); !e.empty()) return fail(io, e, 1);
  return packed();
}

}  // namespace pack
