// Processes on POSIX: fork, exec and wait, with the signal dispositions system() uses, job
// control passed through, and the viewer's own descriptors kept from the program.
//
// A document's command stays in the viewer's process group. The shell's job is then the viewer
// and its command together: Ctrl+Z at the terminal stops both, Ctrl+C reaches the command (the
// viewer ignores it meanwhile), and `fg` continues both, with no terminal hand-over (tcsetpgrp)
// of the viewer's own to get wrong. A command that stops by itself is reported by waitpid
// (WUNTRACED); the viewer then stops itself the same way, so the shell gets the terminal back,
// and continues the command when it is continued. The print spooler needs no terminal: it runs
// in a process group of its own, out of reach of the keys, so a Ctrl+Z meanwhile suspends the
// viewer (once the spooler is done) and never leaves the spooler stopped.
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

namespace {

// Where SIGTERM and SIGHUP are passed on to while a program runs: its pid, or minus its
// process group; 0 when none runs.
volatile sig_atomic_t forwardTo = 0;
struct sigaction previousTerm {
}, previousHup{};

void forwardThenChain(int sig, siginfo_t* info, void* context) {
  const struct sigaction& previous = sig == SIGTERM ? previousTerm : previousHup;
  const bool siginfo = (previous.sa_flags & SA_SIGINFO) != 0;
  if (!siginfo && previous.sa_handler == SIG_IGN) return;  // the viewer was told to ignore it: so is the program
  if (forwardTo != 0) ::kill(static_cast<pid_t>(forwardTo), sig);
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

int runProgram(const std::vector<std::string>& args, Streams streams, std::string_view input) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const bool piped = streams == Streams::piped;

  int pipeFds[2] = {-1, -1};
  if (piped && ::pipe2(pipeFds, O_CLOEXEC) != 0) return -1;
  // While a command has the terminal, Ctrl+C and Ctrl+\ stop the command, not the viewer (as
  // system() does); a spooler that stops reading early must not end the viewer with SIGPIPE.
  struct sigaction ignore {
  }, standard{}, forward{}, oldInt{}, oldQuit{}, oldPipe{}, oldStop{};
  ignore.sa_handler = SIG_IGN;
  standard.sa_handler = SIG_DFL;
  forward.sa_sigaction = forwardThenChain;
  forward.sa_flags = SA_SIGINFO;
  sigemptyset(&forward.sa_mask);
  ::sigaction(SIGINT, &ignore, &oldInt);
  ::sigaction(SIGQUIT, &ignore, &oldQuit);
  ::sigaction(SIGPIPE, &ignore, &oldPipe);
  ::sigaction(SIGTERM, &forward, &previousTerm);
  ::sigaction(SIGHUP, &forward, &previousHup);
  // Ctrl+Z stops the viewer with its command, by the kernel, rather than through the terminal
  // console's handler, which would only note it for later.
  if (!piped) ::sigaction(SIGTSTP, &standard, &oldStop);
  auto restore = [&] {
    ::sigaction(SIGINT, &oldInt, nullptr);
    ::sigaction(SIGQUIT, &oldQuit, nullptr);
    ::sigaction(SIGPIPE, &oldPipe, nullptr);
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
      ::dup2(pipeFds[0], 0);
      ::dup2(devnull, 1);
      ::dup2(devnull, 2);
    }
    closeInheritedDescriptors();
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  if (child > 0) {
    if (piped) ::setpgid(child, child);  // also here, so it holds before anything is forwarded
    forwardTo = piped ? -child : child;
  }
  ::sigprocmask(SIG_SETMASK, &oldMask, nullptr);
  bool fed = true;
  if (piped) {
    ::close(pipeFds[0]);
    fed = child > 0 && systemFiles().writeAll(pipeFds[1], input.data(), input.size());
    ::close(pipeFds[1]);
  }
  int status = -1;
  if (child > 0) {
    for (;;) {
      int raw = 0;
      if (::waitpid(child, &raw, WUNTRACED) < 0) {
        if (errno == EINTR) continue;
        break;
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
  restore();
  return fed ? status : -1;
}

}  // namespace output
