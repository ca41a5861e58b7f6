// The file an author saves, watched through inotify on its directory, so that a save that
// writes a new file and renames it over the old one counts as much as a write in place.
#pragma once

#include <string>

namespace viewer_main {

class FileWatch {
 public:
  FileWatch() = default;
  ~FileWatch();
  FileWatch(const FileWatch&) = delete;
  FileWatch& operator=(const FileWatch&) = delete;

  // Starts watching `path`; empty on success, else the one-line reason.
  std::string open(const std::string& path);
  // Readable when events wait; -1 before open.
  int fd() const { return fd_; }
  // Reads every event that waits, without blocking; true when one was the file's being written
  // and closed, or another file's being renamed to its name.
  bool drain();

 private:
  int fd_ = -1;
  std::string name_;  // the file's name in the directory watched
};

}  // namespace viewer_main
