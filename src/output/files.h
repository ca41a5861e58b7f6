// The file and print services T writes through: one interface, so that tests can make any call
// fail, exports refuse them all and the web build has its own.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "vocabulary/file_id.h"
#include "vocabulary/write_all.h"

namespace output {

// What a name stands for before anything is opened, symbolic links followed.
struct NameTarget {
  enum class Kind {
    missing,       // nothing there yet (or not to be examined): created as it is named
    regular,       // an existing file, rewritten only once the whole text is sure to fit
    pipeOrSocket,  // a FIFO or a socket: refused, as opening one can wait for ever
    other,         // a device, a directory, ...: written as the name says
  };
  Kind kind = Kind::missing;
  // The file that is written: the link's final target for a symbolic link, also a dangling one;
  // empty for the name itself.
  std::string path;
  mode_t mode = 0;  // its permission bits
  // The rest for an existing file (a device's identity too): what a rewrite must keep.
  vocab::FileId id{};
  nlink_t links = 1;
  uid_t owner = 0;
  gid_t group = 0;
  off_t size = 0;
  bool attributes = false;  // extended attributes (an ACL, user attributes) a new file would not get
};

// Polled while the print spooler runs; true once the reader no longer wants to wait for it.
using StopWaiting = std::function<bool()>;

class Files {
 public:
  virtual ~Files() = default;
  virtual NameTarget examine(const std::string& name) = 0;
  // The running program's own file, which T must never replace; none when it cannot be told.
  virtual std::optional<vocab::FileId> ownProgram() = 0;
  // Whether the user may write this existing file: the file's own permission, as for `echo >`.
  virtual bool mayWrite(const std::string& path) = 0;
  // A new file of that name, never one that exists; -1 on failure. Neither open waits for a FIFO.
  virtual int create(const std::string& name) = 0;
  virtual int openExisting(const std::string& name) = 0;  // for writing, not emptied; -1 on failure
  // A new empty file in the folder of `beside`, its name in `path`; -1 on failure.
  virtual int createTemporary(const std::string& beside, std::string& path) = 0;
  virtual ssize_t write(int fd, const void* bytes, size_t count) = 0;
  // Every byte through write(), carrying on after short writes and interrupted calls.
  bool writeAll(int fd, const void* bytes, size_t count) {
    return vocab::writeAll([&](const void* p, size_t n) { return write(fd, p, n); }, bytes, count);
  }
  virtual bool isRegularFile(int fd) = 0;
  virtual bool isPipeOrSocket(int fd) = 0;
  virtual bool truncate(int fd, off_t length) = 0;
  virtual bool setMode(int fd, mode_t mode) = 0;
  virtual bool setOwner(int fd, uid_t owner, gid_t group) = 0;
  // The disk space from `offset` for `length` bytes, set aside so writing there cannot run out.
  virtual bool reserve(int fd, off_t offset, off_t length) = 0;
  virtual bool sync(int fd) = 0;  // the bytes on the disk, where a full disk shows at the latest
  virtual bool close(int fd) = 0;
  virtual bool rename(const std::string& from, const std::string& to) = 0;
  virtual void remove(const std::string& path) = 0;
  // Hands `text` to the print spooler (lp, else lpr) for `destination` (empty: the default); true
  // also when `stopWaiting` ended the wait while the job goes on.
  virtual bool spool(const std::string& destination, const std::string& text, const StopWaiting& stopWaiting) = 0;
};

}  // namespace output
