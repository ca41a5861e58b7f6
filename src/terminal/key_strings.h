// The keys' strings from the terminal's terminfo entry, tried before the built-in sequences, as
// less reads them: a terminal whose keys send what no common terminal sends still has its keys.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "terminal/key_decoder.h"

namespace terminal {

// A terminfo key capability (kcuu1, kf1...) and the PC key it stands for.
struct TerminfoKey {
  const char* name;
  KeyEvent key;
};

// The key capabilities read from the entry.
std::span<const TerminfoKey> terminfoKeys();

class KeyStrings {
 public:
  KeyStrings() = default;
  // From capability names and their strings; a name not among terminfoKeys() is left out, and so
  // is a string that a typed character or a lone Esc would begin.
  explicit KeyStrings(const std::vector<std::pair<std::string, std::string>>& strings);

  // The first key in `input`: the longest terminfo string it starts with, unless the built-in
  // decoding reads a longer sequence there; else the built-in decoding. Without `complete`, a
  // beginning of a terminfo string waits for the rest. A typed character is its byte on the page.
  DecodedKey decode(std::string_view input, bool complete, const charset::CodePage& page = charset::cp437Page()) const;

 private:
  std::vector<std::pair<std::string, KeyEvent>> strings_;  // longest first
};

}  // namespace terminal
