// Running a document's command through the command interpreter, then "Press any key".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "frame/screen.h"

namespace output {

// The command tail in the DOS form: count byte 3 + n, "/C ", the command, CR.
std::vector<uint8_t> buildCommandTail(std::string_view command);

// What is started for the tail: COMSPEC with "/C" and the command, else /bin/sh -c.
std::vector<std::string> interpreterArguments(const std::vector<uint8_t>& tail);

// Starts the interpreter with the terminal handed over and waits for it: the one step of a
// command that reaches outside, so tests and fuzzing can put a stand-in here.
class CommandRunner {
 public:
  virtual ~CommandRunner() = default;
  virtual void run(const std::vector<std::string>& args);
};

CommandRunner& systemCommands();

// Clears the screen to 0x1F, runs the command with the terminal handed over, then waits for a key.
void runCommand(frame::Screen& screen, console::Console& console, std::string_view command,
                CommandRunner& runner = systemCommands());

}  // namespace output
