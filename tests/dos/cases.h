// The cases that run on both builds: a table over the viewer's behaviours and random ones.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dostest {

struct Case {
  std::string name;
  std::string text;             // the document, LF line ends
  std::string keys;             // script words (see parseScript)
  std::string title = "Test";   //
  std::string machine = "vga";  // "vga" or "hercules" (mode 7)
  uint8_t videoMode = 3;        // set before the viewer starts
  std::string writes;           // the file the T command writes, compared with the text block
  bool runsCommand = false;     // a command must run (the tails are compared in every case)
  std::string known;            // why the builds may differ here, where that is left to each build
};

std::vector<Case> tableCases();

// `count` documents and key sequences from `seed`; the same seed gives the same cases.
std::vector<Case> randomCases(uint32_t seed, int count);

}  // namespace dostest
