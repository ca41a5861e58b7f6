// The terminal key decoder on arbitrary bytes: it always makes progress once input pauses,
// never consumes more than it was given, and waits only on a prefix; and so does it with an
// entry's key strings tried first.
#include <cstdlib>
#include <string_view>

#include "terminal/key_decoder.h"
#include "terminal/key_strings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  while (!input.empty()) {
    const terminal::DecodedKey open = terminal::decodeKey(input, false);
    const terminal::DecodedKey paused = terminal::decodeKey(input, true);
    if (open.consumed > input.size() || paused.consumed > input.size()) std::abort();
    if (paused.consumed == 0) std::abort();  // a pause always decides
    if (open.consumed == 0 && input[0] != '\x1b' && static_cast<uint8_t>(input[0]) < 0xC2) std::abort();
    input.remove_prefix(paused.consumed);
  }
  // Strings that share beginnings with each other and with the built-in sequences, and an 8-bit one.
  static const terminal::KeyStrings strings({{"kcuu1", "\x1bOA"},
                                             {"kf1", "\x1b[1"},
                                             {"khome", "\x1b[1~"},
                                             {"kcud1", "\233B"},
                                             {"knp", "\x1b[98~"},
                                             {"kcbt", "\033A"}});
  input = std::string_view(reinterpret_cast<const char*>(data), size);
  while (!input.empty()) {
    const terminal::DecodedKey open = strings.decode(input, false);
    const terminal::DecodedKey paused = strings.decode(input, true);
    if (open.consumed > input.size() || paused.consumed > input.size()) std::abort();
    if (paused.consumed == 0) std::abort();
    input.remove_prefix(paused.consumed);
  }
  return 0;
}
