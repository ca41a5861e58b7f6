// The least work any viewer of a document in a terminal does before its first screen, linked as
// the viewer is: it learns the terminal's character set from the locale, reads the terminfo
// entry and the capabilities the viewer asks of it, reads the document, puts the terminal in raw
// mode and writes a screen's bytes. Then it waits for its input to end, as the empty program does.
// usage: work_floor DOCUMENT BYTES   (BYTES: how many bytes the first screen takes)
#include <fcntl.h>
#include <langinfo.h>
#include <termios.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int setupterm(const char* term, int fd, int* err);
extern "C" char* tigetstr(const char* name);
extern "C" int tigetflag(const char* name);
extern "C" int tigetnum(const char* name);

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  std::vector<std::string> keep(static_cast<size_t>(argc));  // the C++ runtime, in use
  std::setlocale(LC_CTYPE, "");
  const bool utf8 = std::string(nl_langinfo(CODESET)) == "UTF-8";
  int error = 0;
  if (setupterm(nullptr, -1, &error) != 0) return 1;
  int found = 0;
  for (const char* name :
       {"cup",   "home", "cr",   "hpa",   "vpa",   "cub",   "cuf",   "cuu",  "cud",   "cub1",  "cuf1",
        "cuu1",  "cud1", "csr",  "ind",   "ri",    "indn",  "rin",   "el",   "clear", "sgr0",  "bold",
        "blink", "rev",  "smul", "setaf", "setab", "smacs", "rmacs", "acsc", "enacs", "civis", "cnorm",
        "tsl",   "fsl",  "u7",   "kmous", "rmkx",  "smam",  "rmir",  "sc",   "rc"})
    found += tigetstr(name) != nullptr;
  for (const char* name : {"hs", "am", "xenl", "bce"}) found += tigetflag(name) > 0;
  found += tigetnum("colors") > 0;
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
  return found + static_cast<int>(document.size() + keep.size()) < 0;
}
