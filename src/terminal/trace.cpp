// The trace file: opened so that a name can only ever mean a regular file, written line by line
// so that what a crash or a killed terminal leaves is complete up to its last event.
#include "terminal/trace.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace terminal {

std::string escapedBytes(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (const char c : bytes) {
    const auto b = static_cast<uint8_t>(c);
    if (b >= 0x20 && b < 0x7F && b != '\\') {
      out += c;
    } else {
      char hex[5];
      std::snprintf(hex, sizeof hex, "\\x%02x", b);
      out += hex;
    }
  }
  return out;
}

bool Trace::open(const char* path, std::string& problem) {
  // Looked at before it is opened, as opening a device can do something by itself (a tape
  // rewinds, a modem line waits for its carrier); a name changed in between is caught below.
  struct stat before {};
  if (lstat(path, &before) == 0 && !S_ISREG(before.st_mode)) {
    problem = S_ISLNK(before.st_mode) ? "is a symbolic link" : "is not a regular file";
    return false;
  }
  // O_NONBLOCK: a pipe with no reader fails at once instead of waiting for one.
  const int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) {
    problem = errno == ELOOP ? "is a symbolic link" : std::string("cannot be opened: ") + std::strerror(errno);
    return false;
  }
  UniqueFd opened(fd);
  struct stat after {};
  if (fstat(fd, &after) != 0 || !S_ISREG(after.st_mode)) {
    problem = "is not a regular file";
    return false;
  }
  fd_ = std::move(opened);
  start_ = std::chrono::steady_clock::now();
  line("start", "");
  return true;
}

void Trace::line(std::string_view what, std::string_view text) {
  if (!fd_) return;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, "%.6f ", seconds);
  std::string out = stamp;
  out += what;
  if (!text.empty()) {
    out += ' ';
    out += text;
  }
  out += '\n';
  // A regular file takes a write whole; a trace that cannot be written is given up, and the
  // viewer goes on as without one.
  if (::write(fd_.get(), out.data(), out.size()) != static_cast<ssize_t>(out.size())) fd_.reset();
}

void Trace::written(std::string_view what, std::string_view bytes) {
  if (fd_) line(what, std::to_string(bytes.size()) + ": " + escapedBytes(bytes));
}

void Trace::decoded(std::string_view bytes, const DecodedKey& key) {
  if (!fd_) return;
  std::string text = escapedBytes(bytes) + " ->";
  char buffer[64];
  if (key.key) {
    std::snprintf(buffer, sizeof buffer, " key %02x/%02x", key.key->character, key.key->scan);
    text += buffer;
    if (key.repeat != 1) text += " x" + std::to_string(key.repeat);
  } else if (key.report) {
    std::snprintf(buffer, sizeof buffer, " cursor at %d;%d", key.report->row, key.report->column);
    text += buffer;
  } else if (key.mode) {
    std::snprintf(buffer, sizeof buffer, " mode %d is %d", key.mode->mode, key.mode->value);
    text += buffer;
  } else {
    text += " nothing";
  }
  line("in", text);
}

void Trace::note(std::string_view text) { line("note", text); }

}  // namespace terminal
