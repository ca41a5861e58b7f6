// Processes on POSIX: fork, exec and wait, with the signal dispositions system() uses, job
// control passed through, and the viewer's own descriptors kept from the program.
//
// A document's command stays in the viewer's process group. The shell's job is then the viewer
// and its command together: Ctrl+Z at the terminal stops both, Ctrl+C reaches the command (the
// viewer ignores it meanwhile), and `fg` continues both, with no terminal hand-over (tcsetpgrp)
// of the viewer's own to get wrong. A command that stops by itself is reported by waitpid
// (WUNTRACED); the viewer then stops itself the same way, so the shell gets the terminal back,
// and continues the command when it is continued. SIGTERM and SIGHUP are passed on to what the
// command started as well: to the whole process group where the viewer leads it (a shell's job),
// else to the command's descendants, as the group then holds the shell's other processes too.
// A command whose standard input is not the terminal (the document came through a pipe) gets
// the terminal there.
//
// The print spooler needs no terminal: it runs in a process group of its own, out of reach of
// the keys, and reads the text from a memory file, so it never waits for the viewer. The viewer
// waits for it only as long as the reader does (a key ends the wait and the job goes on), and
// a Ctrl+Z meanwhile suspends the viewer and never leaves the spooler stopped.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "output/posix_files.h"
#include "output/process.h"

namespace output {

namespace {

// Where SIGTERM and SIGHUP are passed on to while a program runs: its pid, or minus its
// process group; 0 when none runs. With `forwardTree` set, the pid's descendants get it too.
volatile sig_atomic_t forwardTo = 0;
volatile sig_atomic_t forwardTree = 0;
struct sigaction previousTerm {
}, previousHup{};

// The children of `pid` as /proc lists them, appended to `pids`; async-signal-safe.
void appendChildren(pid_t pid, pid_t* pids, size_t& count, size_t capacity) {
  char path[64] = "/proc/";
  char digits[24];
  size_t n = 0;
  for (auto v = static_cast<unsigned long>(pid); v > 0 || n == 0; v /= 10)
    digits[n++] = static_cast<char>('0' + v % 10);
  size_t at = 6;
  for (int round = 0; round < 2; ++round) {  // /proc/PID/task/PID/children
    for (size_t k = n; k > 0; --k) path[at++] = digits[k - 1];
    const char* next = round == 0 ? "/task/" : "/children";
    while (*next) path[at++] = *next++;
  }
  path[at] = '\0';
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  char buffer[4096];
  const ssize_t got = ::read(fd, buffer, sizeof buffer);
  ::close(fd);
  pid_t value = 0;
  for (ssize_t k = 0; k <= got; ++k) {  // one step past the end, for a last number without a space
    if (k < got && buffer[k] >= '0' && buffer[k] <= '9') {
      value = value * 10 + (buffer[k] - '0');
    } else if (value > 0) {
      if (count < capacity) pids[count++] = value;
      value = 0;
    }
  }
}

// Signals `root` and everything started under it: all are found first, so none is reparented
// out of sight by a parent that the signal ended.
void signalTree(pid_t root, int sig) {
  pid_t pids[512];
  size_t count = 0;
  pids[count++] = root;
  for (size_t k = 0; k < count; ++k) appendChildren(pids[k], pids, count, sizeof pids / sizeof pids[0]);
  for (size_t k = count; k > 0; --k) ::kill(pids[k - 1], sig);
}

void forwardThenChain(int sig, siginfo_t* info, void* context) {
  const struct sigaction& previous = sig == SIGTERM ? previousTerm : previousHup;
  const bool siginfo = (previous.sa_flags & SA_SIGINFO) != 0;
  if (!siginfo && previous.sa_handler == SIG_IGN) return;  // the viewer was told to ignore it: so is the program
  if (forwardTo > 0 && forwardTree)
    signalTree(static_cast<pid_t>(forwardTo), sig);
  else if (forwardTo != 0)
    ::kill(static_cast<pid_t>(forwardTo), sig);
  if (siginfo) {
    previous.sa_sigaction(sig, info, context);
  } else if (previous.sa_handler == SIG_DFL) {
    ::signal(sig, SIG_DFL);
    ::raise(sig);  // taken as the handler returns: the viewer ends as the signal would have ended it
  } else {
    previous.sa_handler(sig);  // the terminal console's: it restores the terminal, then ends the viewer
  }
}

void stopWithTheDefaultAction() {
  struct sigaction standard {
  }, saved{};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  ::sigaction(SIGTSTP, &standard, &saved);
  // Stopped here until `fg`. In a process group with no shell to continue it (orphaned) the
  // signal is discarded, and the program is simply continued at once.
  ::raise(SIGTSTP);
  ::sigaction(SIGTSTP, &saved, nullptr);
}

// Spoolers the reader stopped waiting for; reaped once they end, so none stays a zombie.
std::vector<pid_t> abandoned;

void reapAbandoned() {
  std::erase_if(abandoned, [](pid_t pid) { return ::waitpid(pid, nullptr, WNOHANG) != 0; });
}

// The text the spooler reads: a memory file it takes at its own pace, where a pipe would have
// the viewer wait until the spooler had read it all. -1 when none could be made.
int memoryFileWith(std::string_view input) {
  const int fd = ::memfd_create("print job", MFD_CLOEXEC);
  if (fd < 0) return -1;
  if (!systemFiles().writeAll(fd, input.data(), input.size()) || ::lseek(fd, 0, SEEK_SET) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// A command's standard input is the terminal: the viewer's own is that, or else the document,
// which came through a pipe or a file, and then the terminal is opened for the command.
void terminalOnStandardInput() {
  if (::isatty(0)) return;
  const int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (tty >= 0) ::dup2(tty, 0);
}

// The descriptors above the standard three are the viewer's (the terminal, the console's
// wake-up pipe, files): none of them is the program's business.
void closeInheritedDescriptors() {
  if (::close_range(3, ~0U, 0) == 0) return;
  const long limit = ::sysconf(_SC_OPEN_MAX);
  for (int fd = 3; fd < (limit > 0 && limit < 65536 ? limit : 65536); ++fd) ::close(fd);
}

}  // namespace

void (*stopViewer)() = stopWithTheDefaultAction;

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

int runProgram(const std::vector<std::string>& args, Streams streams, std::string_view input,
               const std::function<bool()>& stopWaiting) {
  reapAbandoned();
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const bool piped = streams == Streams::piped;

  const int job = piped ? memoryFileWith(input) : -1;
  if (piped && job < 0) return -1;
  // While a command has the terminal, Ctrl+C and Ctrl+\ stop the command, not the viewer (as
  // system() does).
  struct sigaction ignore {
  }, standard{}, forward{}, oldInt{}, oldQuit{}, oldStop{};
  ignore.sa_handler = SIG_IGN;
  standard.sa_handler = SIG_DFL;
  forward.sa_sigaction = forwardThenChain;
  forward.sa_flags = SA_SIGINFO;
  sigemptyset(&forward.sa_mask);
  ::sigaction(SIGINT, &ignore, &oldInt);
  ::sigaction(SIGQUIT, &ignore, &oldQuit);
  ::sigaction(SIGTERM, &forward, &previousTerm);
  ::sigaction(SIGHUP, &forward, &previousHup);
  // Ctrl+Z stops the viewer with its command, by the kernel, rather than through the terminal
  // console's handler, which would only note it for later.
  if (!piped) ::sigaction(SIGTSTP, &standard, &oldStop);
  auto restore = [&] {
    ::sigaction(SIGINT, &oldInt, nullptr);
    ::sigaction(SIGQUIT, &oldQuit, nullptr);
    ::sigaction(SIGTERM, &previousTerm, nullptr);
    ::sigaction(SIGHUP, &previousHup, nullptr);
    if (!piped) ::sigaction(SIGTSTP, &oldStop, nullptr);
  };
  // SIGTERM and SIGHUP wait until the parent knows whom to pass them on to.
  sigset_t forwarded, oldMask;
  sigemptyset(&forwarded);
  sigaddset(&forwarded, SIGTERM);
  sigaddset(&forwarded, SIGHUP);
  ::sigprocmask(SIG_BLOCK, &forwarded, &oldMask);
  const pid_t child = ::fork();
  if (child == 0) {
    restore();
    ::sigprocmask(SIG_SETMASK, &oldMask, nullptr);
    if (piped) {  // the spooler's own output stays off the screen
      ::setpgid(0, 0);
      const int devnull = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
      ::dup2(job, 0);
      ::dup2(devnull, 1);
      ::dup2(devnull, 2);
    } else {
      terminalOnStandardInput();
    }
    closeInheritedDescriptors();
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  if (child > 0) {
    if (piped) ::setpgid(child, child);  // also here, so it holds before anything is forwarded
    const bool leadsGroup = ::getpgrp() == ::getpid();
    forwardTo = piped ? -child : leadsGroup ? -::getpid() : child;
    forwardTree = !piped && !leadsGroup;
  }
  ::sigprocmask(SIG_SETMASK, &oldMask, nullptr);
  if (piped) ::close(job);
  const bool polled = piped && stopWaiting;
  int status = -1;
  if (child > 0) {
    for (;;) {
      int raw = 0;
      const pid_t reported = ::waitpid(child, &raw, WUNTRACED | (polled ? WNOHANG : 0));
      if (reported < 0) {
        if (errno == EINTR) continue;
        break;
      }
      if (reported == 0) {  // still running: a look at the keys, then a moment's wait
        if (stopWaiting()) {
          abandoned.push_back(child);
          status = StillRunning;
          break;
        }
        ::poll(nullptr, 0, 20);
        continue;
      }
      if (WIFSTOPPED(raw)) {
        // A Ctrl+Z stops the viewer with its command; when the viewer took the report before it
        // stopped, `fg` has continued both by now, and stopping again would take a second `fg`.
        siginfo_t since{};
        if (::waitid(P_PID, static_cast<id_t>(child), &since, WCONTINUED | WNOHANG) == 0 && since.si_pid == child)
          continue;
        stopViewer();  // the shell gets the terminal back, and `fg` continues both
        ::kill(static_cast<pid_t>(forwardTo), SIGCONT);
        continue;
      }
      if (WIFEXITED(raw)) status = WEXITSTATUS(raw);
      break;
    }
  }
  forwardTo = 0;
  forwardTree = 0;
  restore();
  return status;
}

}  // namespace output
