// The operating system's file and print services, behind a seam so tests can make them fail.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace output {

class FileLayer {
 public:
  virtual ~FileLayer() = default;
  virtual int create(const std::string& name);         // a normal file, emptied if it exists; -1 on failure
  virtual int openReadWrite(const std::string& name);  // an existing file, not emptied; -1 on failure
  virtual ssize_t write(int fd, const void* bytes, size_t count);
  // Every byte through write(), carrying on after short writes and interrupted calls.
  bool writeAll(int fd, const void* bytes, size_t count);
  virtual bool isRegularFile(int fd);
  virtual bool truncate(int fd, off_t length);
  virtual void close(int fd);
  // Hands `text` to the print spooler (lp, else lpr) for `destination` (empty: the default).
  virtual bool spool(const std::string& destination, const std::string& text);
};

FileLayer& systemFiles();

// Files and printers that take nothing: for runs that must leave no trace, such as an export.
class NoFiles : public FileLayer {
 public:
  int create(const std::string&) override { return -1; }
  int openReadWrite(const std::string&) override { return -1; }
  bool spool(const std::string&, const std::string&) override { return true; }
};

}  // namespace output
