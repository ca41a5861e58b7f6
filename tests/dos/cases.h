// The cases that run on both builds: a table over the viewer's behaviours and random ones.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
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
  // In what follows, and in `keys` and `writes`, '@' stands for the case's id (its file is @.EXE).
  int idleMin = -1, idleMax = -1;  // the INT 2Fh AX=1680h calls DOS must count, when not -1
  bool anyView = false;            // the builds may stop at different views: DOS must read a key and end, that is all
  std::vector<std::pair<uint32_t, uint16_t>> headerWords;  // set in the executable header after packing
  std::string dosRefuses;  // the one line DOS prints as it ends at once; Linux shows the document
  std::vector<std::pair<std::string, std::string>> files;  // name, content: there before the run
  // A DOS file after the run and the file it must equal; with no file, it must not be there.
  std::vector<std::pair<std::string, std::string>> keeps;
  std::vector<std::string> before, after;  // DOS commands around the run
};

// A blank 360 KB floppy disk image, FAT12, for DOSBox's imgmount.
std::string blankFloppy();

std::vector<Case> tableCases();

// `count` documents and key sequences from `seed`; the same seed gives the same cases.
std::vector<Case> randomCases(uint32_t seed, int count);

}  // namespace dostest
