// viewer: shows a document image full-screen in the terminal, as the PC showed it.
#include <string>
#include <vector>

#include "viewer_main.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return viewer_main::viewerMain(args, {});
}
