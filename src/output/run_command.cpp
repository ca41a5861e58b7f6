#include "output/run_command.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "document/layout.h"

namespace output {

namespace {
constexpr uint8_t CommandScreenAttribute = 0x1F;

// Waits for the child as system() does: Ctrl+C and Ctrl+\ stop the command, not the viewer.
void runAndWait(const std::vector<std::string>& args) {
  struct sigaction ignore {
  }, oldInt{}, oldQuit{};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGINT, &ignore, &oldInt);
  ::sigaction(SIGQUIT, &ignore, &oldQuit);
  const pid_t child = ::fork();
  if (child == 0) {
    ::sigaction(SIGINT, &oldInt, nullptr);
    ::sigaction(SIGQUIT, &oldQuit, nullptr);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    ::_exit(127);  // an interpreter that cannot start is ignored: the key prompt follows as usual
  }
  if (child > 0) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }
  ::sigaction(SIGINT, &oldInt, nullptr);
  ::sigaction(SIGQUIT, &oldQuit, nullptr);
}

}  // namespace

std::vector<uint8_t> buildCommandTail(std::string_view command) {
  std::vector<uint8_t> tail(4 + command.size() + 1);
  tail[0] = static_cast<uint8_t>(3 + command.size());
  tail[1] = '/';
  tail[2] = 'C';
  tail[3] = ' ';
  std::copy(command.begin(), command.end(), tail.begin() + 4);
  tail.back() = '\r';
  return tail;
}

std::vector<std::string> interpreterArguments(const std::vector<uint8_t>& tail) {
  const std::string command(tail.begin() + 4, tail.begin() + 1 + tail[0]);
  if (const char* comspec = std::getenv("COMSPEC"); comspec && *comspec) return {comspec, "/C", command};
  return {"/bin/sh", "-c", command};
}

void runCommand(console::Screen& screen, std::string_view command) {
  console::Console& console = screen.console();
  const std::vector<uint8_t> tail = buildCommandTail(command);
  console.scrollWindowDown(0, CommandScreenAttribute, 0, 0, console::Rows - 1, console::Columns - 1);
  screen.putCursor(0, 0);
  console.releaseForChild();
  runAndWait(interpreterArguments(tail));
  console.reclaimFromChild();
  console.printDosString(document::pressAnyKeyText);
  console.readKey();
}

}  // namespace output
