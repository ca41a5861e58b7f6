// The least work any viewer of a document in a terminal does before its first screen, linked as
// the viewer is: it learns the terminal's character set from the locale, reads the terminfo entry
// with the viewer's own reader, reads the document, puts the terminal in raw mode and writes a
// screen's bytes. Then it waits for its input to end, as the empty program does.
// usage: work_floor DOCUMENT BYTES   (BYTES: how many bytes the first screen takes)
#include <fcntl.h>
#include <langinfo.h>
#include <termios.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <string>
#include <vector>

#include "terminal/capabilities.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  std::vector<std::string> keep(static_cast<size_t>(argc));  // the C++ runtime, in use
  std::setlocale(LC_CTYPE, "");
  const bool utf8 = std::string(nl_langinfo(CODESET)) == "UTF-8";
  terminal::Capabilities caps;  // what the viewer reads of the entry, read as it reads it
  std::string problem;
  if (!terminal::Capabilities::load(nullptr, caps, problem)) return 1;
  std::string document;  // what any viewer keeps of the document: all of it
  if (const int fd = open(argv[1], O_RDONLY); fd >= 0) {
    char buffer[65536];
    for (ssize_t n; (n = read(fd, buffer, sizeof buffer)) > 0;) document.append(buffer, static_cast<size_t>(n));
    close(fd);
  }
  termios modes;
  if (tcgetattr(STDIN_FILENO, &modes) == 0) {
    cfmakeraw(&modes);
    tcsetattr(STDIN_FILENO, TCSANOW, &modes);
  }
  const std::string screen(std::strtoul(argv[2], nullptr, 10), utf8 ? 'x' : 'y');
  if (write(STDOUT_FILENO, screen.data(), screen.size()) < 0) return 1;
  char c;
  while (read(STDIN_FILENO, &c, 1) > 0)
    if (c == 'q') break;
  return static_cast<int>(document.size() + keep.size()) < 0;
}
