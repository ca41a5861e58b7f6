#include "export_command.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>

#include "charset/cp437.h"
#include "console/virtual_console.h"
#include "export/key_names.h"
#include "export/screen_export.h"
#include "output/file_layer.h"
#include "viewer/viewer.h"
#include "vocabulary/geometry.h"

namespace viewer_main {

namespace {

// An export's keys run without waiting: a timed run ends after this many ticks of virtual time.
constexpr uint32_t ExportTicks = 20000;

int emit(const std::string& out, const void* data, size_t size) {
  if (out.empty()) {
    std::cout.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
    std::cout.flush();
    return std::cout ? 0 : 1;
  }
  std::ofstream file(out, std::ios::binary | std::ios::trunc);
  file.write(static_cast<const char*>(data), static_cast<std::streamsize>(size));
  file.close();
  if (file) return 0;
  std::cerr << "viewer: " << out << ": cannot write: " << std::strerror(errno) << "\n";
  return 1;
}

}  // namespace

int extractText(const document::DocumentImage& doc, bool utf8, const std::string& out) {
  if (!utf8) return emit(out, doc.textBytes().data(), doc.textLength);
  const std::string text = charset::toUtf8(doc.textBytes());
  return emit(out, text.data(), text.size());
}

int exportScreen(document::DocumentImage doc, const std::string& format, const std::string& keyNames,
                 const std::string& out) {
  const exports::KeyNames keys = exports::parseKeyNames(keyNames);
  if (!keys.error.empty()) {
    std::cerr << "viewer: --keys: \"" << keys.error << "\" names no key\n";
    return 1;
  }
  std::string title;  // the header row's text, for the page's title
  for (size_t i = 0; i < vocab::HeaderWidth; ++i)
    title += doc.headerBuffer[i] ? static_cast<char>(doc.headerBuffer[i]) : ' ';
  title = title.substr(title.find_first_not_of(' ') == std::string::npos ? 0 : title.find_first_not_of(' '));
  while (!title.empty() && title.back() == ' ') title.pop_back();
  console::VirtualConsole screen;
  screen.setTickBudget(ExportTicks);
  for (const auto& k : keys.keys) screen.pushKey(k);
  output::NoFiles files;
  viewer::Viewer viewer(screen, std::move(doc), {.commandsAllowed = false});
  viewer.files = &files;
  try {
    viewer.run();
  } catch (const console::ConsoleExhausted&) {  // the keys have run out: this is the screen they lead to
  }
  const console::ScreenModel& model = screen.model();
  if (format == "png") {
    const std::vector<uint8_t> png = exports::exportPng(model);
    return emit(out, png.data(), png.size());
  }
  std::string page = format == "txt"    ? exports::exportText(model)
                     : format == "ansi" ? exports::exportAnsi(model)
                                        : exports::exportHtml(model, title);
  return emit(out, page.data(), page.size());
}

}  // namespace viewer_main
