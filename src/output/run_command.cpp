// A document's command: the DOS command tail, the interpreter that takes it, and the run itself.
#include "output/run_command.h"

#include <algorithm>
#include <cstdlib>

#include "document/layout.h"
#include "output/process.h"

namespace output {

std::vector<uint8_t> buildCommandTail(std::string_view command) {
  std::vector<uint8_t> tail(4 + command.size() + 1);
  // The count leaves out itself and the CR: "DIR" gives 6 in a tail of 8 bytes. One byte holds it,
  // so a command may have at most 252 bytes.
  tail[0] = static_cast<uint8_t>(3 + command.size());
  tail[1] = '/';
  tail[2] = 'C';
  tail[3] = ' ';
  std::copy(command.begin(), command.end(), tail.begin() + 4);
  tail.back() = '\r';
  return tail;
}

std::vector<std::string> interpreterArguments(const std::vector<uint8_t>& tail) {
  // Ends where the count says, which drops the CR: a count of 6 takes bytes 4 to 6.
  const std::string command(tail.begin() + 4, tail.begin() + 1 + tail[0]);
  // An empty COMSPEC counts as unset.
  if (const char* comspec = std::getenv("COMSPEC"); comspec && *comspec) return {comspec, "/C", command};
  return {"/bin/sh", "-c", command};
}

// The exit status is dropped, so a command that fails or never starts still leads to the key
// prompt.
void CommandRunner::run(const std::vector<std::string>& args) { runProgram(args, Streams::terminal); }

CommandRunner& systemCommands() {
  static CommandRunner runner;
  return runner;
}

void runCommand(frame::Screen& screen, console::Console& console, std::string_view command, CommandRunner& runner) {
  const std::vector<uint8_t> tail = buildCommandTail(command);
  screen.clearForCommand();
  console.releaseForChild();
  runner.run(interpreterArguments(tail));
  // Must come before the prompt and the key wait, which need the console back.
  console.reclaimFromChild();
  screen.printDosString(document::pressAnyKeyText);
  console.readKey();
}

}  // namespace output
