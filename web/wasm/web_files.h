// The page's file layer: a file the viewer writes becomes a download when it is closed, and
// the printer is the browser's print dialog.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "output/posix_files.h"

namespace web {

class WebFiles : public output::PosixFiles {
 public:
  // Every name is a new download: nothing exists to replace, and nothing is a FIFO.
  output::NameTarget examine(const std::string&) override { return {}; }
  int create(const std::string& name) override;
  int openExisting(const std::string&) override { return -1; }  // nothing exists
  std::optional<vocab::FileId> ownProgram() override { return std::nullopt; }
  ssize_t write(int fd, const void* bytes, size_t count) override;
  bool isRegularFile(int) override { return true; }
  bool isPipeOrSocket(int) override { return false; }
  bool truncate(int fd, off_t length) override;
  bool sync(int) override { return true; }
  void remove(const std::string&) override {}  // writes here never fail: nothing to take back
  bool close(int fd) override;
  bool spool(const std::string& destination, const std::string& text, const output::StopWaiting&) override;

 private:
  struct OpenFile {
    std::string name;
    std::vector<uint8_t> bytes;
  };
  std::map<int, OpenFile> open_;
  int next_ = 3;
};

}  // namespace web
