// Test tool: the virtual console's screen after keys, as JSON, for the browser tests to hold the
// page against cell for cell. usage: web_cells IMAGE [TICK:KEYS]...   (KEYS as --keys takes them)
// Prints {"keys": [[character, scan, tick]...], "cells": [character, attribute, ...] (row by row),
// "cursor": [row, column], "now": tick, "bells": n, "ended": bool, "downloads": [...], "prints": [...]}.
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "charset/cp437.h"
#include "console/virtual_console.h"
#include "document/image.h"
#include "export/key_names.h"
#include "output/posix_files.h"
#include "viewer/viewer.h"

namespace {

// An export's keys run without waiting: a timed run ends after this many ticks, as the page's test clock does.
constexpr uint32_t TickBudget = 20000;

// Files become what the page's downloads are: the last part of the name, and the bytes.
class RecordedFiles : public output::PosixFiles {
 public:
  struct File {
    std::string name;
    std::vector<uint8_t> bytes;
  };
  std::vector<File> closed;
  std::vector<std::string> prints;

  output::NameTarget examine(const std::string&) override { return {}; }  // as the page's: all new
  int create(const std::string& name) override {
    const size_t cut = name.find_last_of("/\\:");
    const std::string base = cut == std::string::npos ? name : name.substr(cut + 1);
    if (base.empty()) return -1;
    open_[next_] = {base, {}};
    return next_++;
  }
  int openExisting(const std::string&) override { return -1; }
  std::optional<vocab::FileId> ownProgram() override { return std::nullopt; }
  ssize_t write(int fd, const void* bytes, size_t count) override {
    const auto* p = static_cast<const uint8_t*>(bytes);
    open_[fd].bytes.insert(open_[fd].bytes.end(), p, p + count);
    return static_cast<ssize_t>(count);
  }
  bool isRegularFile(int) override { return true; }
  bool isPipeOrSocket(int) override { return false; }
  bool truncate(int fd, off_t length) override {
    open_[fd].bytes.resize(static_cast<size_t>(length));
    return true;
  }
  bool sync(int) override { return true; }
  bool close(int fd) override {
    closed.push_back(open_[fd]);
    open_.erase(fd);
    return true;
  }
  bool spool(const std::string&, const std::string& text, const output::StopWaiting&) override {
    prints.push_back(text);
    return true;
  }

 private:
  std::map<int, File> open_;
  int next_ = 3;
};

std::string jsonString(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

template <typename T>
std::string numbers(const T& values) {
  std::string out = "[";
  for (const auto& v : values) out += (out.size() > 1 ? "," : "") + std::to_string(+v);
  return out + "]";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::cerr << "usage: web_cells IMAGE [TICK:KEYS]...\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
  document::ReadResult read = document::readImage(bytes, argv[1]);
  if (!read.image) {
    std::cerr << "web_cells: " << read.error << "\n";
    return 1;
  }
  console::VirtualConsole screen;
  screen.setTickBudget(TickBudget);
  screen.setArrival(console::VirtualConsole::Arrival::AsAsked);  // as the page presses the keys it starts with
  std::string keyList = "[";
  for (int i = 2; i < argc; ++i) {
    const std::string group = argv[i];
    const size_t colon = group.find(':');
    const uint32_t tick = static_cast<uint32_t>(std::stoul(group.substr(0, colon)));
    const exports::KeyNames keys = exports::parseKeyNames(group.substr(colon + 1));
    if (!keys.error.empty()) {
      std::cerr << "web_cells: \"" << keys.error << "\" names no key\n";
      return 1;
    }
    for (const console::KeyEvent& k : keys.keys) {
      screen.pushKey(k, tick);
      keyList += (keyList.size() > 1 ? "," : "") + numbers(std::vector<uint32_t>{k.character, k.scan, tick});
    }
  }
  keyList += "]";
  RecordedFiles files;
  viewer::Viewer viewer(screen, std::move(*read.image), {.commandsAllowed = false});
  viewer.files = &files;
  try {
    viewer.run();
  } catch (const console::ConsoleExhausted&) {  // the keys have run out: this is the screen they lead to
  }
  std::vector<uint8_t> cells;
  for (int r = 0; r < vocab::Rows; ++r)
    for (int c = 0; c < vocab::Columns; ++c) {
      cells.push_back(screen.cell(r, c).character);
      cells.push_back(screen.cell(r, c).attribute);
    }
  std::string downloads = "[", prints = "[";
  for (const auto& f : files.closed)
    downloads += (downloads.size() > 1 ? "," : "") + std::string("{\"name\":") + jsonString(f.name) +
                 ",\"bytes\":" + numbers(f.bytes) + "}";
  for (const auto& p : files.prints) prints += (prints.size() > 1 ? "," : "") + jsonString(p);
  const console::CursorPosition cursor = screen.model().cursor;
  std::cout << "{\"keys\":" << keyList << ",\"cells\":" << numbers(cells) << ",\"cursor\":[" << +cursor.row << ","
            << +cursor.column << "],\"now\":" << screen.now() << ",\"bells\":" << screen.bells()
            << ",\"ended\":" << (screen.terminated() ? "true" : "false") << ",\"downloads\":" << downloads
            << "],\"prints\":" << prints << "]}\n";
  return 0;
}
