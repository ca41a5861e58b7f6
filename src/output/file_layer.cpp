#include "output/file_layer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <vector>

#include "output/process.h"

namespace output {

int FileLayer::create(const std::string& name) {
  return ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
}

int FileLayer::openReadWrite(const std::string& name) { return ::open(name.c_str(), O_RDWR | O_CLOEXEC); }

ssize_t FileLayer::write(int fd, const void* bytes, size_t count) { return ::write(fd, bytes, count); }

bool FileLayer::writeAll(int fd, const void* bytes, size_t count) {
  const auto* p = static_cast<const uint8_t*>(bytes);
  for (size_t done = 0; done < count;) {
    const ssize_t n = write(fd, p + done, count - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

bool FileLayer::isRegularFile(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

bool FileLayer::truncate(int fd, off_t length) { return ::ftruncate(fd, length) == 0; }

void FileLayer::close(int fd) { ::close(fd); }

bool FileLayer::spool(const std::string& destination, const std::string& text) {
  const bool lp = onPath("lp");
  if (!lp && !onPath("lpr")) return false;
  std::vector<std::string> args{lp ? "lp" : "lpr"};
  if (!destination.empty()) {
    args.push_back(lp ? "-d" : "-P");
    args.push_back(destination);
  }
  return runProgram(args, Streams::piped, text) == 0;
}

FileLayer& systemFiles() {
  static FileLayer files;
  return files;
}

}  // namespace output
