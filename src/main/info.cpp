// viewer --info: what a file is and what its document holds, as one JSON object a file.
#include "info.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "charset/code_page.h"
#include "charset/cp437.h"
#include "charset/guess.h"
#include "cli/files.h"
#include "cli/json.h"
#include "cli/shown.h"
#include "load.h"
#include "locate/anchors.h"
#include "markup_check.h"
#include "vocabulary/geometry.h"

namespace viewer_main {

namespace {

// Document bytes as the glyphs the screen shows for them on the document's page (CR and LF as
// glyphs too).
std::string glyphs(std::span<const uint8_t> bytes, const document::DocumentImage& doc) {
  const charset::CodePage& page = charset::codePageOr437(doc.codePage);
  std::string out;
  for (uint8_t b : bytes) charset::appendGlyph(out, b, page);
  return out;
}

// The title as row 0 shows it before any header directive: the shown bytes, blanks trimmed.
std::string titleOf(const document::DocumentImage& doc) {
  std::vector<uint8_t> shown(doc.headerBuffer.begin(), doc.headerBuffer.begin() + vocab::HeaderWidth);
  for (uint8_t& b : shown)
    if (b == 0) b = ' ';  // a NUL cell shows as a blank
  const auto first = std::find_if(shown.begin(), shown.end(), [](uint8_t b) { return b != ' '; });
  const auto last = std::find_if(shown.rbegin(), shown.rend(), [](uint8_t b) { return b != ' '; }).base();
  return first < last ? glyphs({&*first, static_cast<size_t>(last - first)}, doc) : std::string();
}

struct Argument {
  int line;  // from 1
  std::string text;
};

// The directives of the document that --info reports, each where it stands.
struct Directives {
  std::vector<Argument> headers, footers, commands;
  std::vector<int> scrollDown, scrollUp, lock, release;
};

// Every directive as drawing reads the markup from the start of each line, past the 80th column
// too (panning and anchor jumps bring those in).
Directives directivesOf(const document::DocumentImage& doc) {
  Directives found;
  for (int line = 0; line <= doc.lastLine(); ++line) {
    const uint32_t start = doc.lineStart(line), end = start + doc.lineLength(line);
    for (uint32_t p = start; p < end;) {
      if (doc.byteAt(p) != '~') {
        ++p;
        continue;
      }
      const uint8_t next = doc.byteAt(p + 1);
      if (next == '~') {  // a doubled '~' shows one
        p += 2;
        continue;
      }
      if (next == '#') {  // an anchor: '#' and the byte after it are skipped unseen
        p += 3;
        continue;
      }
      if (next != '/') {  // a colour code's digits and an ordinary '~' hold no directive
        ++p;
        continue;
      }
      const uint8_t selector = doc.byteAt(p + 2);
      p += 3;
      std::vector<Argument>* argument = selector == 'H'   ? &found.headers
                                        : selector == 'F' ? &found.footers
                                        : selector == 'X' ? &found.commands
                                                          : nullptr;
      if (selector == 'S') found.scrollDown.push_back(line + 1);
      if (selector == 'B') found.scrollUp.push_back(line + 1);
      if (selector == 'P') found.lock.push_back(line + 1);
      if (selector == 'R') found.release.push_back(line + 1);
      if (selector == '{') {  // a search: its argument is passed over
        while (p < end && doc.byteAt(p) != '}') ++p;
        ++p;
      }
      if (!argument) continue;
      const bool braced = doc.byteAt(p++) == '{';
      if (!braced && selector == 'X') continue;  // no command: the view only goes home
      const uint32_t from = p;
      while (braced && p < end && doc.byteAt(p) != '}') ++p;
      argument->push_back({line + 1, glyphs({doc.text.data() + from, p - from}, doc)});
      if (braced) ++p;  // the '}'
    }
  }
  return found;
}

void appendLines(std::string& out, const std::vector<int>& lines) {
  out += '[';
  for (size_t i = 0; i < lines.size(); ++i) out += (i ? "," : "") + std::to_string(lines[i]);
  out += ']';
}

void appendArguments(std::string& out, const std::vector<Argument>& arguments) {
  out += '[';
  for (size_t i = 0; i < arguments.size(); ++i) {
    out += i ? ",{\"line\":" : "{\"line\":";
    out += std::to_string(arguments[i].line) + ",\"text\":";
    cli::appendJsonString(out, arguments[i].text);
    out += '}';
  }
  out += ']';
}

// Each digit's anchors by the line they stand in, as F1-F10 find them: the one at the very start
// of the first line no jump reaches (a jump looks past the left edge, and the wrap starts at line 1).
void appendAnchors(std::string& out, const document::DocumentImage& doc) {
  out += '[';
  bool firstDigit = true;
  for (const uint8_t digit : {'1', '2', '3', '4', '5', '6', '7', '8', '9', '0'}) {
    std::vector<int> lines;
    int unreached = 0;
    for (int line = 0; line <= doc.lastLine(); ++line)
      for (uint32_t p = doc.lineStart(line);;) {
        const locate::AnchorScan scan = locate::findAnchorInLine(doc, p, digit);
        if (!scan.found) break;
        if (scan.position == 3) {
          ++unreached;
        } else {
          lines.push_back(line + 1);
        }
        p = scan.position;
      }
    if (lines.empty() && !unreached) continue;
    out += firstDigit ? "{\"digit\":\"" : ",{\"digit\":\"";
    firstDigit = false;
    out += static_cast<char>(digit);
    out += "\",\"key\":\"F" + std::to_string(digit == '0' ? 10 : digit - '0') + "\",\"lines\":";
    appendLines(out, lines);
    if (unreached) out += ",\"unreached\":" + std::to_string(unreached);
    out += '}';
  }
  out += ']';
}

const char* kindName(FileKind kind) {
  switch (kind) {
    case FileKind::dosImage: return "dos-image";
    case FileKind::nativeProgram: return "native-program";
    case FileKind::text: return "text";
    case FileKind::notADocument: break;
  }
  return "not-a-document";
}

// The file as given; a name that is not UTF-8 is shown escaped, with its bytes in hex beside it.
void appendFile(std::string& out, const std::string& path) {
  out += "{\"file\":";
  const bool ascii = std::all_of(path.begin(), path.end(), [](char c) { return static_cast<uint8_t>(c) < 0x80; });
  if (ascii || charset::isUtf8BeyondAscii(path)) {
    cli::appendJsonString(out, path);
    return;
  }
  cli::appendJsonString(out, cli::shown(path));
  out += ",\"fileBytes\":\"";
  char hex[3];
  for (char c : path) {
    std::snprintf(hex, sizeof hex, "%02x", static_cast<uint8_t>(c));
    out += hex;
  }
  out += '"';
}

// The reason a load gave, without the file name it starts with (the record names the file).
std::string reasonOf(const std::string& path, const std::string& error) {
  const std::string prefix = (path == "-" ? std::string("standard input") : cli::shown(path)) + ": ";
  return cli::shown(error.starts_with(prefix) ? error.substr(prefix.size()) : error);
}

}  // namespace

InfoRecord describeFile(const std::string& path) { return describeFile(path, STDIN_FILENO); }

InfoRecord describeFile(const std::string& path, int standardInput) {
  // A text is read as the viewer shows it: titled with its file name, cut to fit, stand-ins, lone
  // CRs ending lines, tabs every 8 columns.
  pack::SourceOptions source;
  source.titleGiven = false;
  source.standIns = true;
  source.loneCrEndsLine = true;
  source.tabStops = 8;
  Loaded loaded = load(path, cli::Io{.in = standardInput}, source, std::nullopt);
  InfoRecord record;
  appendFile(record.json, path);
  std::string& out = record.json;
  if (!loaded.doc) {
    out += ",\"document\":false,\"kind\":\"not-a-document\",\"reason\":";
    cli::appendJsonString(out, reasonOf(path, loaded.error));
    out += '}';
    return record;
  }
  const document::DocumentImage& doc = *loaded.doc;
  record.document = true;
  record.kind = loaded.text ? FileKind::text : loaded.appended ? FileKind::nativeProgram : FileKind::dosImage;
  out += ",\"document\":true,\"kind\":\"";
  out += kindName(record.kind);
  out += "\",\"title\":";
  cli::appendJsonString(out, titleOf(doc));
  out += ",\"lines\":" + std::to_string(doc.lines()) + ",\"textBytes\":" + std::to_string(doc.textLength);
  out += ",\"anchors\":";
  appendAnchors(out, doc);
  const Directives directives = directivesOf(doc);
  out += ",\"header\":";
  appendArguments(out, directives.headers);
  out += ",\"footer\":";
  appendArguments(out, directives.footers);
  out += ",\"commands\":{\"count\":" + std::to_string(directives.commands.size()) + ",\"list\":";
  appendArguments(out, directives.commands);
  out += "},\"timedScrolls\":{\"down\":";
  appendLines(out, directives.scrollDown);
  out += ",\"up\":";
  appendLines(out, directives.scrollUp);
  out += "},\"keyLocks\":{\"lock\":";
  appendLines(out, directives.lock);
  out += ",\"release\":";
  appendLines(out, directives.release);
  // The page the viewer shows it in (a program's mark, else 437), and the one its bytes suggest;
  // a text read from UTF-8 named its characters, so there is nothing to guess.
  out += "},\"codepage\":\"" + std::to_string(doc.codePage) + "\",\"codepageGuess\":";
  if (loaded.utf8) {
    out += "null";
  } else {
    const charset::CodePageGuess guess = charset::guessCodePage(doc.textBytes());
    // Two decimals, written by hand: printf's decimal point follows LC_NUMERIC. Not negative, so
    // a half added and cut off rounds it (lround would be the program's one need of libm).
    const long hundredths = static_cast<long>(std::clamp(guess.confidence, 0.0, 1.0) * 100 + 0.5);
    out += "{\"page\":\"" + std::to_string(guess.page) + "\",\"confidence\":" + std::to_string(hundredths / 100) + "." +
           std::to_string(hundredths % 100 / 10) + std::to_string(hundredths % 10) + "}";
  }
  const std::vector<pack::Finding> findings = pack::checkMarkup({doc.textBytes().begin(), doc.textBytes().end()});
  const auto notes = std::count_if(findings.begin(), findings.end(), [](const pack::Finding& f) { return f.note; });
  out += ",\"findings\":{\"faults\":" + std::to_string(findings.size() - static_cast<size_t>(notes)) +
         ",\"notes\":" + std::to_string(notes) + "}}";
  return record;
}

int infoCommand(std::span<const std::string> files, const cli::Io& io) {
  int status = 0;
  for (const std::string& file : files) {
    if (file == "-" && isatty(io.in)) {
      cli::say(io, "viewer", "standard input is a terminal; pipe a document in, or name a FILE");
      return 2;
    }
    InfoRecord record = describeFile(file, io.in);
    if (!record.document) status = 1;
    record.json += '\n';
    if (!cli::writeAll(io.out, record.json.data(), record.json.size())) {
      cli::say(io, "viewer", std::string("standard output: cannot write: ") + std::strerror(errno));
      return 1;
    }
  }
  return status;
}

}  // namespace viewer_main
