// The watched file: inotify on its directory, the events that concern it picked by name.
#include "file_watch.h"

#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "cli/shown.h"

namespace viewer_main {

FileWatch::~FileWatch() {
  if (fd_ >= 0) ::close(fd_);
}

std::string FileWatch::open(const std::string& path) {
  // Through a symbolic link the editor saves the file it leads to, in that file's directory.
  std::error_code error;
  std::filesystem::path file = std::filesystem::weakly_canonical(path, error);
  if (error) file = path;
  const std::filesystem::path directory = file.has_parent_path() ? file.parent_path() : ".";
  name_ = file.filename().string();
  fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (fd_ < 0) return std::string("--watch: cannot watch files: ") + std::strerror(errno);
  // Written and closed (in place, truncated and written, or deleted and made anew), or another
  // file renamed over it. Bare modifications are left out, so a save is read once it is complete.
  if (::inotify_add_watch(fd_, directory.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO) < 0)
    return "--watch: " + cli::shown(directory.string()) + ": cannot watch: " + std::strerror(errno);
  return {};
}

bool FileWatch::drain() {
  bool concerned = false;
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n <= 0) break;  // EAGAIN: nothing more waits
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      if (event->len && name_ == event->name) concerned = true;
      if (event->mask & IN_Q_OVERFLOW) concerned = true;  // events were lost: read it again anyway
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
  }
  return concerned;
}

}  // namespace viewer_main
