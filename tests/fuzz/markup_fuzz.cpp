// The markup checker against the renderer, on lines rich in markup: at every place the checker
// names, the two agree on whether 80 cells were already shown (so the markup is never read),
// and a line whose argument the checker says runs to the end swallows whatever follows it.
// The whole-document exports against the renderer too: each line's first 80 cells, their
// colours and what is hidden are what the renderer draws line after line, the header row is what
// the first page leaves, and the archive HTML and the text are valid UTF-8 without control bytes.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/virtual_console.h"
#include "document_html.h"
#include "document_lines.h"
#include "markup_check.h"
#include "support/export_check.h"
#include "viewer/viewer.h"

namespace {

constexpr char alphabet[] = "~~~~~~//##{{}}0123456789ABCDEFabcdefUDTSBZQONWXHFPR x";
constexpr uint8_t Sentinel = 0xFE;  // never in a line: shown only if drawing reaches it

// Draws `line` and then "~/N" and the sentinel on row 1, with every directive that moves, searches
// or runs held; whether the sentinel was shown.
bool reachesTheEnd(const std::string& line) {
  std::vector<uint8_t> text(line.begin(), line.end());
  for (uint8_t b : std::initializer_list<uint8_t>{'~', '/', 'N', Sentinel, '\r', '\n'}) text.push_back(b);
  console::VirtualConsole console;
  // For the wait directives, which first drop the keys already waiting: one a tick, each still to come.
  for (size_t k = 0; k < line.size(); ++k) console.pushKey({'x', 0x2D}, static_cast<uint32_t>(k + 1));
  viewer::Viewer viewer(console, document::makeDocument({}, std::move(text)), {.commandsAllowed = false});
  viewer.screen.checkVideoMode();
  viewer.renderer.movesHeld = true;
  viewer.view.drawRow = 1;
  if (viewer.renderer.drawLine(viewer.doc.lineStart(0))) std::abort();  // held: nothing abandons the line
  for (int c = 0; c < vocab::Columns; ++c)
    if (console.cell(1, c).character == Sentinel) return true;
  return false;
}

[[noreturn]] void disagree(const pack::Finding& f, const std::string& line, const char* what) {
  std::fprintf(stderr, "line %d column %d (%s): %s\n%s\n", f.line, f.column, f.message.c_str(), what, line.c_str());
  std::abort();
}

// The cells of every line as the whole-document exports draw them.
struct Cells : web::LineSink {
  struct Cell {
    uint8_t character, attribute;
    bool hidden;
  };
  std::vector<std::vector<Cell>> lines{1};
  void cell(uint8_t character, uint8_t attribute) override { lines.back().push_back({character, attribute, false}); }
  void blank() override { lines.back().push_back({0, 0, true}); }
  void anchor(uint8_t) override {}
  void endLine() override { lines.emplace_back(); }
};

[[noreturn]] void differ(int line, int column, const std::string& text, const char* what) {
  std::fprintf(stderr, "line %d column %d: %s\n%s\n", line + 1, column, what, text.c_str());
  std::abort();
}

// Draws every line in order on row 1 as the renderer does, with the moves held and each line drawn
// even after a quit directive, against the exports' reading of the same lines.
void compareWholeDocument(const std::vector<uint8_t>& text) {
  const std::string shownText(text.begin(), text.end());
  console::VirtualConsole console;
  for (size_t k = 0; k <= text.size(); ++k) console.pushKey({'x', 0x2D}, static_cast<uint32_t>(k + 1));
  viewer::Viewer viewer(console, document::makeDocument({}, std::vector<uint8_t>(text)), {.commandsAllowed = false});
  viewer.screen.checkVideoMode();
  viewer.renderer.movesHeld = true;
  viewer.renderer.applyInitialColour();
  Cells exported;
  const web::DrawnDocument drawn = web::drawEveryLine(viewer.doc, exported);
  if (drawn.pageAttribute != viewer.view.textAttribute) differ(0, 0, shownText, "the starting colour");
  document::HeaderBuffer firstPageHeader = viewer.doc.headerBuffer;
  for (int line = 0; line <= viewer.doc.lastLine(); ++line) {
    for (int c = 0; c < vocab::Columns; ++c) viewer.screen.putCellAt(1, static_cast<uint8_t>(c), Sentinel, 0);
    viewer.view.quitRequested = 0;
    viewer.view.drawRow = 1;
    if (viewer.renderer.drawLine(viewer.doc.lineStart(line))) std::abort();  // held: nothing abandons the line
    if (line < vocab::BodyRows) firstPageHeader = viewer.doc.headerBuffer;
    const auto& cells = exported.lines[static_cast<size_t>(line)];
    for (int c = 0; c < vocab::Columns; ++c) {
      const console::Cell drawnCell = console.cell(1, c);
      const bool blank = static_cast<size_t>(c) >= cells.size() || cells[static_cast<size_t>(c)].hidden;
      if (blank ? drawnCell.character != Sentinel
                : drawnCell.character != cells[static_cast<size_t>(c)].character ||
                      drawnCell.attribute != cells[static_cast<size_t>(c)].attribute)
        differ(line, c + 1, shownText, "the exported cell is not the drawn one");
    }
  }
  if (drawn.header != firstPageHeader) differ(0, 0, shownText, "the header row the first page leaves");
  for (const auto& [format, bytes] : {std::pair<const char*, std::string>{"html", web::documentHtml(viewer.doc)},
                                      {"txt", web::documentText(viewer.doc)}}) {
    const std::string fault = testing_support::exportFault(format, bytes);
    if (!fault.empty()) differ(0, 0, shownText, (std::string(format) + " export: " + fault).c_str());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> lines(1);
  for (size_t i = 0; i < size && lines.size() < 40; ++i) {
    const uint8_t b = data[i];
    if (b == 0xFF)
      lines.emplace_back();
    else
      lines.back() += b < 200 ? alphabet[b % (sizeof alphabet - 1)] : static_cast<char>(b == Sentinel ? 'x' : b);
  }
  std::vector<uint8_t> text;
  for (const std::string& l : lines) {
    if (l.find_first_of("\r\n") != std::string::npos) return 0;
    text.insert(text.end(), l.begin(), l.end());
    text.push_back('\r');
    text.push_back('\n');
  }
  compareWholeDocument(text);
  const std::vector<pack::Finding> findings = pack::checkMarkup(text);
  const std::string late = "markup after the 80th shown cell";
  for (const pack::Finding& f : findings) {
    if (f.line < 1 || f.line > static_cast<int>(lines.size())) std::abort();
    const std::string& line = lines[f.line - 1];
    if (f.column < 1 || static_cast<size_t>(f.column) > line.size() || line[f.column - 1] != '~')
      disagree(f, line, "a finding that does not stand at a '~'");
    const bool checkerLate = std::any_of(findings.begin(), findings.end(), [&](const pack::Finding& g) {
      return g.line == f.line && g.column <= f.column && g.message.rfind(late, 0) == 0;
    });
    if (reachesTheEnd(line.substr(0, f.column - 1)) == checkerLate)
      disagree(f, line, checkerLate ? "drawing reads this markup" : "drawing has shown 80 cells before it");
    if (f.message.rfind("argument without '}'", 0) == 0 && reachesTheEnd(line))
      disagree(f, line, "drawing ends the argument before the line ends");
  }
  return 0;
}
