// The file services on POSIX, and the print spooler as a started program.
#include "output/file_layer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "output/process.h"

namespace output {

namespace {

// Opens without waiting: a FIFO without a reader would otherwise block the open for ever. The
// flag is cleared again, so a slow device takes a blocking write rather than failing it.
int openNow(const std::string& name, int flags, mode_t mode = 0) {
  const int fd = ::open(name.c_str(), flags | O_NONBLOCK | O_CLOEXEC, mode);
  if (fd >= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

}  // namespace

NameTarget FileLayer::examine(const std::string& name) {
  struct stat st {};
  if (::stat(name.c_str(), &st) != 0) return {};  // missing, or a link to nothing: created as named
  if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) return {NameTarget::Kind::pipeOrSocket, name, 0};
  if (!S_ISREG(st.st_mode)) return {NameTarget::Kind::other, name, 0};
  NameTarget target{NameTarget::Kind::regular, name, static_cast<mode_t>(st.st_mode & 07777)};
#ifndef __wasi__  // WASI has no symbolic links to follow, and no realpath
  char* resolved = ::realpath(name.c_str(), nullptr);
  if (!resolved) return {NameTarget::Kind::other, name, 0};
  target.path = resolved;
  std::free(resolved);
#endif
  return target;
}

int FileLayer::create(const std::string& name) { return openNow(name, O_WRONLY | O_CREAT | O_TRUNC, 0666); }

int FileLayer::openReadWrite(const std::string& name) { return openNow(name, O_RDWR); }

int FileLayer::createTemporary(const std::string& beside, std::string& path) {
  const size_t slash = beside.rfind('/');
  const std::string folder = slash == std::string::npos ? "" : beside.substr(0, slash + 1);
  // A dot and a random number around the name, which is shortened to keep within NAME_MAX; made
  // here with O_EXCL rather than by mkostemp, which WASI lacks.
  const std::string base = beside.substr(slash == std::string::npos ? 0 : slash + 1).substr(0, NAME_MAX - 16);
  static std::minstd_rand numbers(std::random_device{}());
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".%08x", static_cast<unsigned>(numbers()));
    const std::string candidate = folder + "." + base + suffix;
    const int fd = ::open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      path = candidate;
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  return -1;
}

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

bool FileLayer::isPipeOrSocket(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) != 0 || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode);
}

bool FileLayer::truncate(int fd, off_t length) { return ::ftruncate(fd, length) == 0; }

bool FileLayer::setMode(int fd, mode_t mode) {
#ifdef __wasi__  // no permission bits there
  (void)fd, (void)mode;
  return true;
#else
  return ::fchmod(fd, mode) == 0;
#endif
}

bool FileLayer::sync(int fd) { return ::fsync(fd) == 0; }

bool FileLayer::close(int fd) { return ::close(fd) == 0; }

bool FileLayer::rename(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0;
}

void FileLayer::remove(const std::string& path) { ::unlink(path.c_str()); }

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
