// The least a C++ terminal program pays to start and to stay: linked as the viewer is (the C++
// runtime static, libc and libtinfo shared), it waits for its input to end and does nothing else.
#include <unistd.h>

#include <string>
#include <vector>

extern "C" int setupterm(const char* term, int fd, int* err);

int main(int argc, char**) {
  std::vector<std::string> keep(static_cast<size_t>(argc));  // the C++ runtime, in use
  if (argc > 99) setupterm(nullptr, 1, nullptr);             // libtinfo, needed but not called
  char c;
  while (read(STDIN_FILENO, &c, 1) > 0)
    if (c == 'q') break;
  return static_cast<int>(keep.size()) > 99;
}
