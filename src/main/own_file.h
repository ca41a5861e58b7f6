// This program's own file, where a native program finds the document appended to it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace viewer_main {

// The names this program's file may go by, best first.
struct SelfNames {
  std::string procSelfExe = "/proc/self/exe";  // the running program, where /proc is there
  std::string execFn;                          // the name the kernel ran (AT_EXECFN)
  std::string argv0;                           // the name it was started by
  std::string path;                            // PATH, along which a bare argv[0] was found
};

// The mark every viewer program carries (document::viewerMark() makes the same at run time).
extern const char viewerProgramMark[];

// The names of the running process.
SelfNames selfNames();

struct OwnFile {
  std::string name;                           // the file that is this program, as messages show it
  std::optional<std::vector<uint8_t>> image;  // the document appended to it
  std::string error;                          // one line: no name leads to this program, or its trailer is wrong
};

// The first of the names that is a viewer program (it carries the viewer mark), with the image
// appended to it, if any. /proc/self/exe is the dynamic loader when the program runs through it,
// and missing without /proc: then the name the kernel ran, then argv[0], as given or along PATH.
OwnFile findOwnFile(const SelfNames& names);

}  // namespace viewer_main
