// Processes on POSIX: fork, exec and wait, with the signal dispositions system() uses.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>

#include "output/file_layer.h"
#include "output/process.h"

namespace output {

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

int runProgram(const std::vector<std::string>& args, Streams streams, std::string_view input) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  int pipeFds[2] = {-1, -1};
  if (streams == Streams::piped && ::pipe2(pipeFds, O_CLOEXEC) != 0) return -1;
  // While a command has the terminal, Ctrl+C and Ctrl+\ stop the command, not the viewer (as
  // system() does); a spooler that stops reading early must not end the viewer with SIGPIPE.
  struct sigaction ignore {
  }, oldInt{}, oldQuit{}, oldPipe{};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGINT, &ignore, &oldInt);
  ::sigaction(SIGQUIT, &ignore, &oldQuit);
  ::sigaction(SIGPIPE, &ignore, &oldPipe);
  const pid_t child = ::fork();
  if (child == 0) {
    ::sigaction(SIGINT, &oldInt, nullptr);
    ::sigaction(SIGQUIT, &oldQuit, nullptr);
    ::sigaction(SIGPIPE, &oldPipe, nullptr);
    if (streams == Streams::piped) {  // the spooler's own output stays off the screen
      const int devnull = ::open("/dev/null", O_WRONLY);
      ::dup2(pipeFds[0], 0);
      ::dup2(devnull, 1);
      ::dup2(devnull, 2);
    }
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  bool fed = true;
  if (streams == Streams::piped) {
    ::close(pipeFds[0]);
    fed = child > 0 && systemFiles().writeAll(pipeFds[1], input.data(), input.size());
    ::close(pipeFds[1]);
  }
  int status = -1;
  if (child > 0) {
    int raw = 0;
    while (::waitpid(child, &raw, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(raw)) status = WEXITSTATUS(raw);
  }
  ::sigaction(SIGINT, &oldInt, nullptr);
  ::sigaction(SIGQUIT, &oldQuit, nullptr);
  ::sigaction(SIGPIPE, &oldPipe, nullptr);
  return fed ? status : -1;
}

}  // namespace output
