// The extract and export front ends: the viewer run on a virtual console, its screen exported.
#include "export_command.h"

#include "charset/code_page.h"
#include "console/virtual_console.h"
#include "export/screen_export.h"
#include "output/posix_files.h"
#include "viewer/viewer.h"

namespace viewer_main {

namespace {

// A safety net past the rule that ends a run: keys that hold a timed scroll's step back wait
// this many ticks of virtual time at most.
constexpr uint32_t ExportTicks = 20000;

}  // namespace

std::string extractText(const document::DocumentImage& doc, bool utf8) {
  const auto text = doc.textBytes();
  if (!utf8) return std::string(text.begin(), text.end());
  const charset::CodePage& page = charset::codePageOr437(doc.codePage);
  std::string out;
  out.reserve(text.size() + text.size() / 4);
  for (size_t i = 0; i < text.size(); ++i) {
    const uint8_t b = text[i];
    if (b == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;  // the LF alone ends the line
    if (b == '\n' || b == '\t')
      out.push_back(static_cast<char>(b));
    else
      charset::appendGlyph(out, b, page);
  }
  return out;
}

std::vector<uint8_t> exportScreen(document::DocumentImage doc, const std::string& format,
                                  const std::vector<console::KeyEvent>& keys, int pngLevel) {
  std::string title;  // the header row's text, for the page's title
  for (size_t i = 0; i < 80; ++i) title += doc.headerBuffer[i] ? static_cast<char>(doc.headerBuffer[i]) : ' ';
  title = title.substr(title.find_first_not_of(' ') == std::string::npos ? 0 : title.find_first_not_of(' '));
  while (!title.empty() && title.back() == ' ') title.pop_back();
  const charset::CodePage& page = charset::codePageOr437(doc.codePage);
  console::VirtualConsole screen;
  screen.setArrival(console::VirtualConsole::Arrival::AsAsked);
  screen.setEndWhenKeysSpent(true);
  screen.setTickBudget(ExportTicks);
  for (const auto& k : keys) screen.pushKey(k);
  output::NoFiles files;
  viewer::Viewer viewer(screen, std::move(doc), {.commandsAllowed = false});
  viewer.files = &files;
  try {
    viewer.run();
  } catch (const console::ConsoleExhausted&) {  // the keys are spent and the viewer waits: the screen they lead to
  }
  const console::ScreenModel& model = screen.model();
  if (format == "png") return exports::exportPng(model, page, pngLevel);
  const std::string out = format == "txt"    ? exports::exportText(model, page)
                          : format == "ansi" ? exports::exportAnsi(model, page)
                                             : exports::exportHtml(model, title, page);
  return {out.begin(), out.end()};
}

}  // namespace viewer_main
