// The file and print services on POSIX (and on WASI's POSIX layer), and the ones that take
// nothing.
#pragma once

#include "output/files.h"

namespace output {

// The operating system's services; a test derives from it to make one call fail.
class PosixFiles : public Files {
 public:
  NameTarget examine(const std::string& name) override;
  std::optional<vocab::FileId> ownProgram() override;
  bool mayWrite(const std::string& path) override;
  int create(const std::string& name) override;
  int openExisting(const std::string& name) override;
  int createTemporary(const std::string& beside, std::string& path) override;
  ssize_t write(int fd, const void* bytes, size_t count) override;
  bool isRegularFile(int fd) override;
  bool isPipeOrSocket(int fd) override;
  bool truncate(int fd, off_t length) override;
  bool setMode(int fd, mode_t mode) override;
  bool setOwner(int fd, uid_t owner, gid_t group) override;
  bool reserve(int fd, off_t offset, off_t length) override;
  bool sync(int fd) override;
  bool close(int fd) override;
  bool rename(const std::string& from, const std::string& to) override;
  void remove(const std::string& path) override;
  bool spool(const std::string& destination, const std::string& text, const StopWaiting& stopWaiting) override;
};

PosixFiles& systemFiles();

// Files and printers that take nothing: for runs that must leave no trace, such as an export.
class NoFiles : public PosixFiles {
 public:
  NameTarget examine(const std::string&) override { return {}; }
  int create(const std::string&) override { return -1; }
  int openExisting(const std::string&) override { return -1; }
  int createTemporary(const std::string&, std::string&) override { return -1; }
  bool spool(const std::string&, const std::string&, const StopWaiting&) override { return true; }
};

}  // namespace output
