// The file services on POSIX, and the print spooler as a started program.
#include "output/posix_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifndef __wasi__
#include <sys/xattr.h>
#endif

#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string_view>
#include <vector>

#include "output/process.h"
#include "vocabulary/write_all.h"

namespace output {

namespace {

// Opens without waiting: a FIFO without a reader would otherwise block the open for ever. The
// flag is cleared again, so a slow device takes a blocking write rather than failing it.
int openNow(const std::string& name, int flags, mode_t mode = 0) {
  const int fd = ::open(name.c_str(), flags | O_NONBLOCK | O_CLOEXEC, mode);
  if (fd >= 0) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

#ifndef __wasi__  // WASI has no symbolic links to follow, no owners and no extended attributes
// The name a chain of symbolic links ends in when its last target does not exist yet, so that
// creating it creates that target, as the shell's `>` does; empty when the chain is broken
// otherwise (a loop, a missing folder).
std::string danglingTarget(std::string name) {
  for (int hops = 0; hops < 40; ++hops) {
    struct stat st {};
    if (::lstat(name.c_str(), &st) != 0) return errno == ENOENT ? name : std::string();
    if (!S_ISLNK(st.st_mode)) return {};
    std::vector<char> target(static_cast<size_t>(st.st_size > 0 ? st.st_size : PATH_MAX) + 1);
    const ssize_t n = ::readlink(name.c_str(), target.data(), target.size());
    if (n <= 0 || static_cast<size_t>(n) >= target.size()) return {};
    std::string next(target.data(), static_cast<size_t>(n));
    const size_t slash = name.rfind('/');
    if (next[0] != '/' && slash != std::string::npos) next = name.substr(0, slash + 1) + next;
    name = next;
  }
  return {};
}

// Extended attributes other than the security label (which the system gives a new file by
// itself): a new file in place of the old one would come without them.
bool hasOwnAttributes(const std::string& path) {
  const ssize_t size = ::listxattr(path.c_str(), nullptr, 0);
  if (size <= 0) return false;
  std::vector<char> names(static_cast<size_t>(size));
  const ssize_t n = ::listxattr(path.c_str(), names.data(), names.size());
  if (n < 0) return true;  // they changed meanwhile: taken to be there
  for (size_t at = 0; at < static_cast<size_t>(n); at += std::strlen(names.data() + at) + 1)
    if (std::string_view(names.data() + at).rfind("security.", 0) != 0) return true;
  return false;
}
#endif

}  // namespace

NameTarget PosixFiles::examine(const std::string& name) {
  struct stat st {};
  if (::stat(name.c_str(), &st) != 0) {  // missing, or a link to nothing: created as named
#ifdef __wasi__
    return {NameTarget::Kind::missing, name};
#else
    const std::string target = danglingTarget(name);
    return {NameTarget::Kind::missing, target.empty() ? name : target};
#endif
  }
  const vocab::FileId id{st.st_dev, st.st_ino};
  if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) return {NameTarget::Kind::pipeOrSocket, name, 0, id};
  if (!S_ISREG(st.st_mode)) return {NameTarget::Kind::other, name, 0, id};
  NameTarget target{.kind = NameTarget::Kind::regular,
                    .path = name,
                    .mode = static_cast<mode_t>(st.st_mode & 07777),
                    .id = id,
                    .links = st.st_nlink,
                    .owner = st.st_uid,
                    .group = st.st_gid,
                    .size = st.st_size};
#ifndef __wasi__
  char* resolved = ::realpath(name.c_str(), nullptr);
  if (!resolved) return {NameTarget::Kind::other, name, 0, id};
  target.path = resolved;
  std::free(resolved);
  target.attributes = hasOwnAttributes(target.path);
#endif
  return target;
}

std::optional<vocab::FileId> PosixFiles::ownProgram() {
  struct stat st {};
  if (::stat("/proc/self/exe", &st) != 0) return std::nullopt;
  return vocab::FileId{st.st_dev, st.st_ino};
}

bool PosixFiles::mayWrite(const std::string& path) {
#ifdef __wasi__  // no users there
  (void)path;
  return true;
#else
  // The effective user's right, as open() would judge it: a read-only file in a folder the user
  // may write is still refused, though a rename beside it would succeed.
  return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
#endif
}

int PosixFiles::create(const std::string& name) { return openNow(name, O_WRONLY | O_CREAT | O_EXCL, 0666); }

int PosixFiles::openExisting(const std::string& name) { return openNow(name, O_WRONLY); }

int PosixFiles::createTemporary(const std::string& beside, std::string& path) {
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

ssize_t PosixFiles::write(int fd, const void* bytes, size_t count) { return ::write(fd, bytes, count); }

bool PosixFiles::isRegularFile(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

bool PosixFiles::isPipeOrSocket(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) != 0 || S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode);
}

bool PosixFiles::truncate(int fd, off_t length) { return ::ftruncate(fd, length) == 0; }

bool PosixFiles::setMode(int fd, mode_t mode) {
#ifdef __wasi__  // no permission bits there
  (void)fd, (void)mode;
  return true;
#else
  return ::fchmod(fd, mode) == 0;
#endif
}

bool PosixFiles::setOwner(int fd, uid_t owner, gid_t group) {
#ifdef __wasi__
  (void)fd, (void)owner, (void)group;
  return true;
#else
  return ::fchown(fd, owner, group) == 0;
#endif
}

bool PosixFiles::reserve(int fd, off_t offset, off_t length) {
#ifdef __wasi__
  (void)fd, (void)offset, (void)length;
  return true;
#else
  // The size stays as it is until the bytes are there; a file system that cannot reserve
  // (EOPNOTSUPP) cannot promise the room, and the file is left alone.
  return ::fallocate(fd, FALLOC_FL_KEEP_SIZE, offset, length) == 0;
#endif
}

bool PosixFiles::sync(int fd) { return ::fsync(fd) == 0; }

bool PosixFiles::close(int fd) { return ::close(fd) == 0; }

bool PosixFiles::rename(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0;
}

void PosixFiles::remove(const std::string& path) { ::unlink(path.c_str()); }

bool PosixFiles::spool(const std::string& destination, const std::string& text, const StopWaiting& stopWaiting) {
  const bool lp = onPath("lp");
  if (!lp && !onPath("lpr")) return false;
  std::vector<std::string> args{lp ? "lp" : "lpr"};
  if (!destination.empty()) {
    args.push_back(lp ? "-d" : "-P");
    args.push_back(destination);
  }
  const int status = runProgram(args, Streams::piped, text, stopWaiting);
  return status == 0 || status == StillRunning;
}

PosixFiles& systemFiles() {
  static PosixFiles files;
  return files;
}

}  // namespace output
