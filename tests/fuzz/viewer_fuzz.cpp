// The whole viewer on the virtual console. The input makes a document rich in markup (through
// the converter, or built directly up to the image's limits of 64 KB and 14,885 lines) and a key
// sequence with arrival ticks; commands may be allowed. The run must end within bounds of
// operations and ticks, keep every placement on the screen, never be busy without looking at
// keys or the clock, run only commands the document shows whole, and write with T exactly the
// text block to every file it writes and every printer it spools to.
#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <string>

#include "charset/cp437.h"
#include "console/virtual_console.h"
#include "output/posix_files.h"
#include "output/run_command.h"
#include "support/test_document.h"
#include "viewer/viewer.h"

namespace {

// The console with every placement checked.
class CheckedConsole : public console::VirtualConsole {
 public:
  void setCursor(uint8_t row, uint8_t column) override {
    if (row >= vocab::Rows || column >= vocab::Columns) std::abort();
    VirtualConsole::setCursor(row, column);
  }
};

// Files that exist only here: what T writes is kept per descriptor and checked when it closes.
class RecordingFiles : public output::PosixFiles {
 public:
  explicit RecordingFiles(const std::string& text) : text_(text) {}
  ~RecordingFiles() override {
    if (!temporaries_.empty() || !open_.empty()) std::abort();  // a temporary or a descriptor left behind
  }
  output::NameTarget examine(const std::string& name) override {
    using Kind = output::NameTarget::Kind;
    if (name.empty()) return {};
    if (name[0] == 'a') return {Kind::regular, name, 0644};  // an existing file: replaced whole
    if (name[0] == '1') return {Kind::pipeOrSocket, name, 0};
    return {};
  }
  int create(const std::string& name) override { return name.empty() ? -1 : open(); }
  int openExisting(const std::string&) override { return -1; }
  std::optional<vocab::FileId> ownProgram() override { return std::nullopt; }
  bool mayWrite(const std::string&) override { return true; }
  bool setOwner(int, uid_t, gid_t) override { return true; }
  bool reserve(int, off_t, off_t) override { return true; }
  int createTemporary(const std::string& beside, std::string& path) override {
    path = beside + ".tmp" + std::to_string(next_);
    temporaries_.insert(path);
    return open();
  }
  ssize_t write(int fd, const void* bytes, size_t count) override {
    if (!open_.count(fd)) std::abort();
    open_[fd].append(static_cast<const char*>(bytes), count);
    return static_cast<ssize_t>(count);
  }
  bool isRegularFile(int) override { return true; }
  bool isPipeOrSocket(int) override { return false; }
  bool truncate(int, off_t) override { return true; }
  bool setMode(int, mode_t) override { return true; }
  bool sync(int) override { return true; }
  bool close(int fd) override {
    const auto it = open_.find(fd);
    if (it == open_.end() || it->second != text_) std::abort();  // not every byte, or other bytes
    open_.erase(it);
    return true;
  }
  bool rename(const std::string& from, const std::string&) override {
    if (temporaries_.erase(from) != 1) std::abort();
    return true;
  }
  void remove(const std::string& path) override {
    if (temporaries_.erase(path) != 1) std::abort();
  }
  bool spool(const std::string&, const std::string& text, const output::StopWaiting&) override {
    if (text != charset::toUtf8({reinterpret_cast<const uint8_t*>(text_.data()), text_.size()})) std::abort();
    return true;
  }

 private:
  int open() {
    open_[next_] = "";
    return next_++;
  }
  std::string text_;
  int next_ = 100;
  std::map<int, std::string> open_;
  std::set<std::string> temporaries_;
};

// Commands are recorded, never run: only those the document shows whole, and only when allowed.
class RecordingCommands : public output::CommandRunner {
 public:
  explicit RecordingCommands(bool allowed) : allowed_(allowed) {}
  void run(const std::vector<std::string>& args) override {
    if (!allowed_ || args.size() != 3) std::abort();
    const std::string& command = args[2];
    if (command.size() > 128 || command.find('\0') != std::string::npos) std::abort();
  }

 private:
  bool allowed_;
};

constexpr char alphabet[] = "~~~~//##{}}0123456789ABCDEFabcdefUDTSBZQONWXHFPR x\n\n\n";

console::KeyEvent keyFrom(uint8_t b) {
  static constexpr console::KeyEvent keys[] = {
      {0, 0x51},    {0, 0x49},   {0, 0x48},    {0, 0x50},    {0, 0x4B},    {0, 0x4D},    {0, 0x47},
      {0, 0x4F},    {0, 0x3B},   {0, 0x3D},    {0, 0x44},    {0x13, 0x1F}, {0x15, 0x16}, {0, 0x52},
      {0, 0x53},    {' ', 0x39}, {'s', 0x1F},  {'f', 0x21},  {'c', 0x2E},  {'n', 0x31},  {'t', 0x14},
      {'a', 0x1E},  {'1', 0x02}, {0x0D, 0x1C}, {0x08, 0x0E}, {0x1B, 0x01}, {'q', 0x10},  {0x03, 0x2E},
      {0x0C, 0x26}, {'g', 0x22}, {'G', 0x22},  {'b', 0x30},  {'/', 0x35},  {'x', 0x2D},
  };
  return keys[b % (sizeof keys / sizeof keys[0])];
}

// CR LF lines straight from the bytes, as an image may hold them: 0xFE and a count repeat the
// last line (so a short input reaches the limits), and the text is cut at a line end to fit.
document::DocumentImage directDocument(const uint8_t* data, size_t size) {
  std::vector<uint8_t> text;
  size_t lineStart = 0;
  for (size_t i = 0; i < size; ++i) {
    const uint8_t b = data[i];
    if (b == 0xFE && i + 1 < size) {
      const std::vector<uint8_t> last(text.begin() + static_cast<long>(lineStart), text.end());
      for (int k = (data[++i] % 128 + 1) * 32; k > 0 && text.size() < 70000; --k) {
        text.insert(text.end(), last.begin(), last.end());
        text.push_back('\r');
        text.push_back('\n');
      }
      lineStart = text.size();
      continue;
    }
    if (b == '\n' || b == '\r' || b == 0xFF) {
      text.push_back('\r');
      text.push_back('\n');
      lineStart = text.size();
      continue;
    }
    text.push_back(b < 200 && b > 0x7F ? static_cast<uint8_t>(alphabet[b % (sizeof alphabet - 1)]) : b);
    if (text.back() == '\n') {
      text.back() = '\r';
      text.push_back('\n');
      lineStart = text.size();
    }
  }
  if (text.size() < 2 || text[text.size() - 1] != '\n') {
    text.push_back('\r');
    text.push_back('\n');
  }
  // Cut at a line end until the text, the line table and the fixed part fit in one segment.
  auto lines = static_cast<uint32_t>(std::count(text.begin(), text.end(), '\n'));
  size_t end = text.size();
  while (end > 0 && document::imageEnd(static_cast<uint32_t>(end), lines + 1) > document::SegmentSize) {
    end -= 2;
    while (end > 0 && text[end - 1] != '\n') --end;
    --lines;
  }
  text.resize(end);
  document::HeaderBuffer header{};
  std::copy_n(data, std::min<size_t>(size, 80), header.begin());
  return document::makeDocument(header, std::move(text));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  const uint8_t mode = data[0];
  const bool commandsAllowed = mode & 1, direct = mode & 2;
  const size_t textBytes = std::clamp<size_t>(size / 2 + data[1] % 64, 2, size);
  document::DocumentImage doc;
  if (direct) {
    doc = directDocument(data + 2, textBytes - 2);
  } else {
    std::string text;
    for (size_t i = 2; i < textBytes; ++i) {
      const uint8_t b = data[i];
      text += b < 200 ? alphabet[b % (sizeof alphabet - 1)] : static_cast<char>(b);
    }
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    try {
      doc = testing_support::makeDocument(text);
    } catch (const std::exception&) {
      return 0;
    }
  }
  CheckedConsole console;
  // About 2 minutes of the viewer's time. Waits cost nothing here, so a longer budget only lets
  // a timed run repeat what its first steps did, as fast as the machine goes.
  console.setTickBudget(2000);
  uint32_t tick = 0;
  for (size_t i = textBytes; i + 1 < size; i += 2) {
    tick += data[i + 1] % 32;
    console.pushKey(keyFrom(data[i]), tick);
  }
  RecordingFiles files(std::string(doc.textBytes().begin(), doc.textBytes().end()));
  RecordingCommands commands(commandsAllowed);
  viewer::Viewer viewer(console, std::move(doc), {.commandsAllowed = commandsAllowed});
  viewer.files = &files;
  viewer.commands = &commands;
  try {
    viewer.run();
  } catch (const console::ConsoleExhausted&) {
  }
  if (console.spun()) std::abort();  // busy without ever looking at the keyboard or the clock
  if (!console.terminated() && console.keysLeft() > 0 && !console.outOfTicks()) std::abort();  // keys left unread
  return 0;
}
