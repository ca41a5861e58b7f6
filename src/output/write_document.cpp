// The T command: the prompt, printer names to the spooler, and files written whole or not at all.
#include "output/write_document.h"

#include <cerrno>
#include <cstdlib>

#include "charset/cp437.h"

namespace output {

namespace {

constexpr std::string_view prompt =
    "  If you want to write to a file enter the file name.\r\n"
    "  If you want to print the file enter LPT1 or LPT2\r\n"
    "\n"
    "  ENTER: $";

std::string upperCase(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 0x20);
  return s;
}

// The PC's device names, which this platform does not have: the printers and the null device.
enum class Device { none, lpt1, lpt2, nul };

Device deviceName(const std::string& name) {
  std::string n = upperCase(name);
  if (!n.empty() && n.back() == ':') n.pop_back();
  if (n == "LPT1" || n == "PRN") return Device::lpt1;
  if (n == "LPT2") return Device::lpt2;
  if (n == "NUL") return Device::nul;
  return Device::none;
}

// An existing file is replaced only once the whole text stands in a new file beside it, so a
// full disk or any other failure leaves the old contents as they were.
bool replaceFile(std::span<const uint8_t> text, const NameTarget& target, FileLayer& files) {
  std::string temporary;
  const int fd = files.createTemporary(target.path, temporary);
  if (fd < 0) return false;
  bool ok = files.writeAll(fd, text.data(), text.size()) && files.setMode(fd, target.mode) && files.sync(fd);
  ok = files.close(fd) && ok;
  ok = ok && files.rename(temporary, target.path);
  if (!ok) files.remove(temporary);
  return ok;
}

}  // namespace

bool writeText(std::span<const uint8_t> text, const std::string& name, FileLayer& files) {
  switch (deviceName(name)) {
    case Device::nul: return true;
    case Device::lpt1: return files.spool("", charset::toUtf8(text));
    case Device::lpt2: {
      const char* destination = std::getenv("LPT2");
      return files.spool(destination ? destination : "", charset::toUtf8(text));
    }
    case Device::none: break;
  }
  const NameTarget target = files.examine(name);
  switch (target.kind) {
    case NameTarget::Kind::pipeOrSocket: return false;
    case NameTarget::Kind::regular: return replaceFile(text, target, files);
    case NameTarget::Kind::missing:
    case NameTarget::Kind::other: break;
  }
  bool fallback = false;
  int fd = files.create(name);
  if (fd < 0) {
    fd = files.openReadWrite(name);
    fallback = true;
  }
  if (fd < 0) return false;
  if (files.isPipeOrSocket(fd)) {  // one put there since the name was examined
    files.close(fd);
    return false;
  }
  bool ok = files.writeAll(fd, text.data(), text.size());
  // The file opened without emptying it may be longer than the text: cut it, or stale bytes stay.
  if (ok && fallback && files.isRegularFile(fd)) ok = files.truncate(fd, static_cast<off_t>(text.size()));
  return files.close(fd) && ok;
}

void writeDocument(frame::Screen& screen, console::Console& keyboard, const document::DocumentImage& doc,
                   uint8_t textAttribute, input::InputField& outputNameField, uint8_t& insertMode, FileLayer& files) {
  screen.clearBody(textAttribute);
  screen.setCursor(2, 0);
  screen.printDosString(prompt);
  if (input::editField(screen, keyboard, outputNameField, insertMode) == vocab::character::Esc) return;
  if (!writeText(doc.textBytes(), outputNameField.text(), files))
    screen.bell();  // the only sign of a failure: the user is not left to think it worked
}

}  // namespace output
