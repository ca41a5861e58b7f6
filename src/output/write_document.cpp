// The T command: the prompt, printer names to the spooler, and files written whole or not at all.
#include "output/write_document.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "charset/code_page.h"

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

// Rewrites the file where it stands, for what a new file in its place could not keep (its other
// links, its owner or group, its attributes, a folder the user may not write). The room the
// text needs beyond the old size is reserved first, so a full disk leaves the old contents be.
bool overwriteInPlace(std::span<const uint8_t> text, const NameTarget& target, Files& files) {
  const int fd = files.openExisting(target.path);
  if (fd < 0) return false;
  const off_t size = static_cast<off_t>(text.size());
  bool ok = files.isRegularFile(fd) && (size <= target.size || files.reserve(fd, target.size, size - target.size));
  ok = ok && files.writeAll(fd, text.data(), text.size()) && files.truncate(fd, size) && files.sync(fd);
  return files.close(fd) && ok;
}

// An existing file is replaced only once the whole text stands in a new file beside it, which
// takes the old one's owner, group and mode, so any failure leaves the old contents as they were.
bool replaceFile(std::span<const uint8_t> text, const NameTarget& target, Files& files) {
  if (!files.mayWrite(target.path)) return false;
  std::string temporary;
  const int fd = target.links == 1 && !target.attributes ? files.createTemporary(target.path, temporary) : -1;
  if (fd < 0) return overwriteInPlace(text, target, files);
  // The owner before the mode: a change of owner clears the set-user-ID and set-group-ID bits.
  if (!files.setOwner(fd, target.owner, target.group) || !files.setMode(fd, target.mode)) {
    files.close(fd);
    files.remove(temporary);
    return overwriteInPlace(text, target, files);
  }
  bool ok = files.writeAll(fd, text.data(), text.size()) && files.sync(fd);
  ok = files.close(fd) && ok;
  ok = ok && files.rename(temporary, target.path);
  if (!ok) files.remove(temporary);
  return ok;
}

// A new file, removed again when not every byte reached it: a failed write leaves no empty file.
bool createFile(std::span<const uint8_t> text, const std::string& path, Files& files) {
  const int fd = files.create(path);
  if (fd < 0) return false;
  bool ok = files.writeAll(fd, text.data(), text.size()) && files.sync(fd);
  ok = files.close(fd) && ok;
  if (!ok) files.remove(path);
  return ok;
}

// A device or another special file, written as the name says; a FIFO or socket put there since
// the name was examined is refused, and a file put there is cut after the text.
bool writeDevice(std::span<const uint8_t> text, const NameTarget& target, Files& files) {
  const int fd = files.openExisting(target.path);
  if (fd < 0) return false;
  bool ok = !files.isPipeOrSocket(fd) && files.writeAll(fd, text.data(), text.size());
  if (ok && files.isRegularFile(fd)) ok = files.truncate(fd, static_cast<off_t>(text.size()));
  return files.close(fd) && ok;
}

}  // namespace

bool writeText(std::span<const uint8_t> text, const std::string& name, Files& files,
               std::span<const vocab::FileId> untouchable, const StopWaiting& stopWaiting,
               const charset::CodePage& page) {
  switch (deviceName(name)) {
    case Device::nul: return true;
    case Device::lpt1: return files.spool("", charset::toUtf8(text, page), stopWaiting);
    case Device::lpt2: {
      const char* destination = std::getenv("LPT2");
      return files.spool(destination ? destination : "", charset::toUtf8(text, page), stopWaiting);
    }
    case Device::none: break;
  }
  const NameTarget target = files.examine(name);
  if (target.kind != NameTarget::Kind::missing) {
    // The document being shown, or this very program, under any name: replacing it would lose it.
    if (std::find(untouchable.begin(), untouchable.end(), target.id) != untouchable.end()) return false;
    if (files.ownProgram() == target.id) return false;
  }
  switch (target.kind) {
    case NameTarget::Kind::pipeOrSocket: return false;
    case NameTarget::Kind::regular: return replaceFile(text, target, files);
    case NameTarget::Kind::missing: return createFile(text, target.path.empty() ? name : target.path, files);
    case NameTarget::Kind::other: return writeDevice(text, target, files);
  }
  return false;
}

void writeDocument(frame::Screen& screen, console::Console& keyboard, const document::DocumentImage& doc,
                   uint8_t textAttribute, input::InputField& outputNameField, uint8_t& insertMode, Files& files,
                   std::span<const vocab::FileId> untouchable) {
  screen.clearBody(textAttribute);
  screen.setCursor(2, 0);
  screen.printDosString(prompt);
  if (input::editField(screen, keyboard, outputNameField, insertMode) == vocab::character::Esc) return;
  // Any key ends the wait for a slow spooler, the job going on; Esc (Ctrl+C) and q are taken for
  // that, any other key is left for the viewer to carry out.
  const StopWaiting stopWaiting = [&keyboard] {
    const std::optional<console::KeyEvent> key = keyboard.peekKey();
    if (!key) return false;
    if (key->character == vocab::character::Esc || key->character == 'q' || key->character == 'Q') keyboard.readKey();
    return true;
  };
  if (!writeText(doc.textBytes(), outputNameField.text(), files, untouchable, stopWaiting,
                 charset::codePageOr437(doc.codePage)))
    screen.bell();  // the only sign of a failure: the user is not left to think it worked
}

}  // namespace output
