// Reading inputs in one read and writing outputs that are never an input.
#include "cli/files.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "cli/shown.h"
#include "vocabulary/write_all.h"

namespace cli {

namespace {

std::string kindOf(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  return "a special file";
}

}  // namespace

// A descriptor passed in as standard input is not owned, so it stays open for the caller.
InputFile::~InputFile() {
  if (owned_ && fd_ >= 0) ::close(fd_);
}

InputFile::InputFile(InputFile&& other) noexcept { *this = std::move(other); }

InputFile& InputFile::operator=(InputFile&& other) noexcept {
  if (this != &other) {
    if (owned_ && fd_ >= 0) ::close(fd_);
    name = std::move(other.name);
    status = other.status;
    error = std::move(other.error);
    // Emptying `other` leaves one owner; without it both destructors would close the same
    // descriptor number.
    fd_ = std::exchange(other.fd_, -1);
    owned_ = std::exchange(other.owned_, false);
  }
  return *this;
}

// An InputFile comes back even on failure, so callers must test ok() before reading. A refused
// file keeps its descriptor until the object goes.
InputFile InputFile::open(const std::string& path, int standardInput) {
  InputFile file;
  if (path == "-") {
    file.name = "standard input";
    file.fd_ = standardInput;
    if (::fstat(file.fd_, &file.status) != 0)
      file.error = "standard input: cannot read: " + std::string(std::strerror(errno));
    else if (S_ISDIR(file.status.st_mode))
      file.error = "standard input: is a directory";
    return file;
  }
  file.name = shown(path);
  // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
  file.fd_ = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (file.fd_ < 0) {
    file.error = file.name + ": cannot open: " + std::strerror(errno);
    return file;
  }
  // Ownership is set before the checks below, so the failing paths close the descriptor too.
  file.owned_ = true;
  if (::fstat(file.fd_, &file.status) != 0) {
    file.error = file.name + ": cannot read: " + std::strerror(errno);
  } else if (!S_ISREG(file.status.st_mode)) {
    file.error = file.name + ": is " + kindOf(file.status.st_mode) + ", not a regular file";
  }
  return file;
}

// pread takes its own offset, so the descriptor's position stays put and calls can come in any
// order. Short reads are continued from `done`; an early end of file still returns true, with
// `bytes` cut to what was read.
bool InputFile::readAt(uint64_t offset, size_t size, std::vector<uint8_t>& bytes) {
  bytes.resize(size);
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::pread(fd_, bytes.data() + done, size - done, static_cast<off_t>(offset + done));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = name + ": cannot read: " + std::strerror(errno);
      return false;
    }
    if (n == 0) break;  // the file shrank while it was read
    done += static_cast<size_t>(n);
  }
  bytes.resize(done);
  return true;
}

bool InputFile::readStream(size_t limit, std::vector<uint8_t>& bytes, bool& more) {
  // One byte beyond the limit is asked for to learn whether more follows: with limit 10, reading
  // 11 sets `more` and keeps 10, while a stream ending at 10 leaves it false.
  bytes.resize(limit + 1);
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::read(fd_, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {  // a stream another program left non-blocking
      // Waits without a time limit instead of spinning; the next read tells whether data, the end
      // or an error woke it.
      pollfd ready{fd_, POLLIN, 0};
      ::poll(&ready, 1, -1);
      continue;
    }
    if (n < 0) {
      error = name + ": cannot read: " + std::strerror(errno);
      return false;
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  more = done > limit;
  bytes.resize(more ? limit : done);
  return true;
}

std::string readRegularFile(const std::string& path, uint64_t limit, std::vector<uint8_t>& bytes, FileId* id) {
  // The -1 makes "-" fail in fstat, so standard input is refused here.
  InputFile file = InputFile::open(path, -1);
  if (!file.ok()) return file.error;
  const uint64_t size = static_cast<uint64_t>(file.status.st_size);
  if (size > limit)
    return file.name + ": file of " + std::to_string(size) + " bytes is too large (at most " + std::to_string(limit) +
           ")";
  if (!file.readAt(0, static_cast<size_t>(size), bytes)) return file.error;
  if (id) *id = file.id();
  return {};
}

bool writeAll(int fd, const void* data, size_t size) {
  return vocab::writeAll([fd](const void* p, size_t n) { return ::write(fd, p, n); }, data, size);
}

std::string writeFile(const std::string& path, std::span<const uint8_t> bytes, mode_t mode,
                      std::span<const FileId> inputs) {
  const std::string name = shown(path);
  // Opened without O_TRUNC: the file is cut only once it is known not to be an input.
  // O_NONBLOCK keeps a FIFO with no reader from blocking the open (it fails with ENXIO instead).
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, mode);
  if (fd < 0) return name + ": cannot write: " + std::strerror(errno);
  struct stat status {};
  std::string error;
  if (::fstat(fd, &status) != 0) {
    error = name + ": cannot write: " + std::strerror(errno);
  } else {
    // Device and inode are compared, so a hard link or symbolic link to an input is caught as
    // well.
    for (const FileId& input : inputs)
      if (input == FileId{status.st_dev, status.st_ino}) error = name + ": is the input file; give another output";
  }
  if (error.empty()) {
    const int flags = ::fcntl(fd, F_GETFL);
    // Non-blocking mode served only the open; left on, a full pipe would make write fail with
    // EAGAIN.
    if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    // The mode given to open applies only to a new file and is cut by the umask, so fchmod sets it
    // in full. Pipes and devices skip both calls, as they cannot be truncated.
    if (S_ISREG(status.st_mode) && (::ftruncate(fd, 0) != 0 || ::fchmod(fd, mode) != 0))
      error = name + ": cannot write: " + std::strerror(errno);
    else if (!writeAll(fd, bytes.data(), bytes.size()))
      error = name + ": cannot write: " + std::strerror(errno);
  }
  // close can report a delayed write failure; an earlier error is kept because it came first.
  if (::close(fd) != 0 && error.empty()) error = name + ": cannot write: " + std::strerror(errno);
  return error;
}

}  // namespace cli
