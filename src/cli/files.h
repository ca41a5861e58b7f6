// Files for the command lines: inputs that must be regular files read in one go, outputs that
// must not be an input under another name.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "vocabulary/file_id.h"

namespace cli {

using FileId = vocab::FileId;

// An input opened for reading; closed when it goes.
class InputFile {
 public:
  InputFile() = default;
  ~InputFile();
  InputFile(InputFile&& other) noexcept;
  InputFile& operator=(InputFile&& other) noexcept;

  // Opens `path` without waiting (a FIFO would block in open) and keeps it only if it is a regular
  // file; "-" is standard input, which may also be a pipe. `error` says why not, naming the file.
  static InputFile open(const std::string& path, int standardInput);

  bool ok() const { return error.empty(); }
  FileId id() const { return {status.st_dev, status.st_ino}; }
  bool regular() const { return S_ISREG(status.st_mode); }

  // Up to `size` bytes from `offset` (regular files); false with `error` set on a failed read.
  bool readAt(uint64_t offset, size_t size, std::vector<uint8_t>& bytes);
  // A stream's bytes, at most `limit`; `more` tells whether it held further bytes.
  bool readStream(size_t limit, std::vector<uint8_t>& bytes, bool& more);

  std::string name;  // as messages show it
  struct stat status {};
  std::string error;

 private:
  int fd_ = -1;
  bool owned_ = false;
};

// Reads a regular file whole if it holds at most `limit` bytes; the error names the file.
std::string readRegularFile(const std::string& path, uint64_t limit, std::vector<uint8_t>& bytes, FileId* id = nullptr);

// Writes `bytes` to `path` with the mode given, refusing when `path` is one of `inputs`: the
// output is checked after it is opened and before anything of it is cut, so no other name fools it.
// Empty on success, else the one-line reason.
std::string writeFile(const std::string& path, std::span<const uint8_t> bytes, mode_t mode,
                      std::span<const FileId> inputs);

// Every byte out to a descriptor, retrying short writes; false with errno set.
bool writeAll(int fd, const void* data, size_t size);

}  // namespace cli
