// viewer-pack: turns a text file into a document image, or into a self-displaying program.
#include <string>
#include <vector>

#include "pack_main.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return pack::packMain(args, {});
}
