// The markup checker: every place where the markup will not do what its author most likely meant.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pack {

struct Finding {
  int line;    // from 1
  int column;  // from 1: the byte of the '~' that starts the markup
  std::string message;
  bool note = false;  // information for the author (a command the document runs), not a fault
};

// `text` is CR LF lines, as prepareText makes them.
std::vector<Finding> checkMarkup(const std::vector<uint8_t>& text);

}  // namespace pack
