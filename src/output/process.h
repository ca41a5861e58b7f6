// Starting a program and waiting for it to end: the one process service the viewer uses, so a
// platform without processes links the none implementation and keeps the rest of output/.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace output {

// How a started program's standard streams are connected.
enum class Streams {
  terminal,  // the terminal handed over, as for a document's command
  piped,     // `input` on its standard input, its output discarded, as for the print spooler
};

// What runProgram returns when `stopWaiting` ended the wait: the program goes on by itself.
inline constexpr int StillRunning = -2;

// Runs args[0] (looked up on PATH) with `args` and waits for it; its exit status, or -1 when it
// could not be started or did not exit by itself. A piped program's wait polls `stopWaiting`,
// when given, and gives up when it says so.
int runProgram(const std::vector<std::string>& args, Streams streams, std::string_view input = {},
               const std::function<bool()>& stopWaiting = {});

// How the viewer stops itself while a program it waits for is stopped, so the shell gets the
// terminal back; raises SIGTSTP with its default action. Tests put a stand-in here.
extern void (*stopViewer)();

// Whether `program` is an executable file in a folder of PATH.
bool onPath(std::string_view program);

}  // namespace output
