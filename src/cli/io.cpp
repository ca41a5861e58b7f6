// One line per message, and never a raw control byte on a terminal.
#include "cli/io.h"

#include <string>

#include "cli/files.h"
#include "cli/shown.h"

namespace cli {

// The program name goes out as it is; only the message is escaped. A line feed inside it becomes
// \x0a, so the output stays one line.
void say(const Io& io, std::string_view program, std::string_view message) {
  const std::string line = std::string(program) + ": " + shown(message) + "\n";
  writeAll(io.err, line.data(), line.size());
}

bool writeLines(int fd, std::string_view text) {
  std::string out;
  for (size_t start = 0; start < text.size();) {
    // Split before escaping, since shown would turn the line feeds themselves into \x0a. A last
    // line without one gains it, "a\n" gives one line, and empty text gives none.
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    out += shown(text.substr(start, end - start)) + "\n";
    start = end + 1;
  }
  return writeAll(fd, out.data(), out.size());
}

std::optional<int> helpOrVersion(const Arguments& arguments, const Io& io, std::string_view program,
                                 std::string_view version, std::string_view usage) {
  // Help wins when both options are given.
  if (arguments.has("--help") || arguments.has("-h")) return writeAll(io.out, usage.data(), usage.size()) ? 0 : 1;
  if (!arguments.has("--version")) return std::nullopt;
  const std::string line = std::string(program) + " " + std::string(version) + "\n";
  return writeAll(io.out, line.data(), line.size()) ? 0 : 1;
}

}  // namespace cli
