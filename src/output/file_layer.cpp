#include "output/file_layer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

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

namespace {

bool onPath(std::string_view program) {
  const char* path = std::getenv("PATH");
  std::string_view rest = path ? path : "/usr/bin:/bin";
  while (!rest.empty()) {
    const size_t colon = rest.find(':');
    const std::string dir(rest.substr(0, colon));
    const std::string candidate = (dir.empty() ? "." : dir) + "/" + std::string(program);
    if (::access(candidate.c_str(), X_OK) == 0) return true;
    if (colon == std::string_view::npos) break;
    rest.remove_prefix(colon + 1);
  }
  return false;
}

}  // namespace

bool FileLayer::spool(const std::string& destination, const std::string& text) {
  const bool lp = onPath("lp");
  if (!lp && !onPath("lpr")) return false;
  std::vector<std::string> args{lp ? "lp" : "lpr"};
  if (!destination.empty()) {
    args.push_back(lp ? "-d" : "-P");
    args.push_back(destination);
  }
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int pipeFds[2];
  if (::pipe2(pipeFds, O_CLOEXEC) != 0) return false;
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    return false;
  }
  if (child == 0) {  // the spooler reads the text and its own output stays off the screen
    const int devnull = ::open("/dev/null", O_WRONLY);
    ::dup2(pipeFds[0], 0);
    ::dup2(devnull, 1);
    ::dup2(devnull, 2);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(pipeFds[0]);
  // A spooler that stops reading early must not kill the viewer with SIGPIPE.
  struct sigaction ignore {
  }, previous{};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &previous);
  const bool ok = writeAll(pipeFds[1], text.data(), text.size());
  ::close(pipeFds[1]);
  ::sigaction(SIGPIPE, &previous, nullptr);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

FileLayer& systemFiles() {
  static FileLayer files;
  return files;
}

}  // namespace output
