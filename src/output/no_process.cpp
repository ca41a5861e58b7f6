// Processes on a platform that has none: nothing starts, as when the interpreter is missing.
#include "output/process.h"

namespace output {

int runProgram(const std::vector<std::string>&, Streams, std::string_view, const std::function<bool()>&) { return -1; }

bool onPath(std::string_view) { return false; }

}  // namespace output
