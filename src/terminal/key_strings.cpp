// Terminfo's key strings before the built-in table: the entry's own word for its keys wins.
#include "terminal/key_strings.h"

#include <algorithm>
#include <array>

#include "vocabulary/keys.h"

namespace terminal {

namespace {

namespace scan = vocab::scan;

constexpr KeyEvent extended(uint8_t scanCode) { return {0, scanCode}; }

// The PC's F11 and F12 come after the keypad's codes; kcbt is Shift+Tab, kb2 the keypad's centre.
constexpr std::array<TerminfoKey, 24> table = {{
    {"kcuu1", extended(scan::Up)},   {"kcud1", extended(scan::Down)}, {"kcuf1", extended(scan::Right)},
    {"kcub1", extended(scan::Left)}, {"khome", extended(scan::Home)}, {"kend", extended(scan::End)},
    {"kpp", extended(scan::PgUp)},   {"knp", extended(scan::PgDn)},   {"kich1", extended(scan::Ins)},
    {"kdch1", extended(scan::Del)},  {"kf1", extended(scan::F1)},     {"kf2", extended(scan::F1 + 1)},
    {"kf3", extended(scan::F1 + 2)}, {"kf4", extended(scan::F1 + 3)}, {"kf5", extended(scan::F1 + 4)},
    {"kf6", extended(scan::F1 + 5)}, {"kf7", extended(scan::F1 + 6)}, {"kf8", extended(scan::F1 + 7)},
    {"kf9", extended(scan::F1 + 8)}, {"kf10", extended(scan::F10)},   {"kf11", extended(0x85)},
    {"kf12", extended(0x86)},        {"kcbt", extended(0x0F)},        {"kb2", extended(0x4C)},
}};

// A string that a typed character would begin (a letter, a UTF-8 character) or that is Esc alone
// would take keys from the reader; those stay with the built-in decoding. An 8-bit control (CSI
// 0x9B) begins no UTF-8 character, so an entry's 8-bit strings are kept.
bool usable(std::string_view s) {
  if (s.empty() || s == "\x1b") return false;
  const auto first = static_cast<uint8_t>(s[0]);
  return first < 0x20 || (first >= 0x7F && first <= 0x9F);
}

}  // namespace

std::span<const TerminfoKey> terminfoKeys() { return table; }

KeyStrings::KeyStrings(const std::vector<std::pair<std::string, std::string>>& strings) {
  for (const auto& entry : strings) {
    const auto known =
        std::find_if(table.begin(), table.end(), [&](const TerminfoKey& k) { return entry.first == k.name; });
    if (known != table.end() && usable(entry.second)) strings_.emplace_back(entry.second, known->key);
  }
  std::stable_sort(strings_.begin(), strings_.end(),
                   [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
}

DecodedKey KeyStrings::decode(std::string_view input, bool complete, const charset::CodePage& page) const {
  if (input.empty()) return {};
  const DecodedKey builtIn = decodeKey(input, complete, page);
  bool waits = false;
  for (const auto& [bytes, key] : strings_) {
    if (input.starts_with(bytes)) {
      // Where the built-in table reads a longer sequence (or waits for one), the string is only
      // its beginning: an entry's kf1 of ESC [ 1 does not cut Ctrl+Left, ESC [ 1 ; 5 D, short.
      if (builtIn.consumed == 0 || builtIn.consumed > bytes.size()) return builtIn;
      return {key, bytes.size()};
    }
    waits = waits || bytes.starts_with(input);
  }
  if (waits && !complete) return {};
  return builtIn;
}

}  // namespace terminal
