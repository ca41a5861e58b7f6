// The operating system's file and print services, behind a seam so tests can make them fail.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace output {

// What a name stands for before anything is opened, symbolic links followed.
struct NameTarget {
  enum class Kind {
    missing,       // nothing there yet (or not to be examined): created as it is named
    regular,       // an existing file, replaced whole once every byte is written
    pipeOrSocket,  // a FIFO or a socket: refused, as opening one can wait for ever
    other,         // a device, a directory, ...: written as the name says
  };
  Kind kind = Kind::missing;
  std::string path;  // the file that is replaced: the link's final target for a symbolic link
  mode_t mode = 0;   // its permission bits
};

class FileLayer {
 public:
  virtual ~FileLayer() = default;
  virtual NameTarget examine(const std::string& name);
  // A normal file, emptied if it exists; -1 on failure. Neither waits for a FIFO's reader.
  virtual int create(const std::string& name);
  virtual int openReadWrite(const std::string& name);  // an existing file, not emptied; -1 on failure
  // A new empty file in the folder of `beside`, its name in `path`; -1 on failure.
  virtual int createTemporary(const std::string& beside, std::string& path);
  virtual ssize_t write(int fd, const void* bytes, size_t count);
  // Every byte through write(), carrying on after short writes and interrupted calls.
  bool writeAll(int fd, const void* bytes, size_t count);
  virtual bool isRegularFile(int fd);
  virtual bool isPipeOrSocket(int fd);
  virtual bool truncate(int fd, off_t length);
  virtual bool setMode(int fd, mode_t mode);
  virtual bool sync(int fd);  // the bytes on the disk, where a full disk shows at the latest
  virtual bool close(int fd);
  virtual bool rename(const std::string& from, const std::string& to);
  virtual void remove(const std::string& path);
  // Hands `text` to the print spooler (lp, else lpr) for `destination` (empty: the default).
  virtual bool spool(const std::string& destination, const std::string& text);
};

FileLayer& systemFiles();

// Files and printers that take nothing: for runs that must leave no trace, such as an export.
class NoFiles : public FileLayer {
 public:
  NameTarget examine(const std::string&) override { return {}; }
  int create(const std::string&) override { return -1; }
  int openReadWrite(const std::string&) override { return -1; }
  int createTemporary(const std::string&, std::string&) override { return -1; }
  bool spool(const std::string&, const std::string&) override { return true; }
};

}  // namespace output
