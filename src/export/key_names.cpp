// Key names to PC key presses; typed characters are read as a terminal's typed keys are.
#include "export/key_names.h"

#include <map>

#include "charset/ascii_case.h"
#include "keyboard/typed_keys.h"

namespace exports {

using console::KeyEvent;

namespace {

std::string lower(std::string_view s) {
  std::string l(s);
  for (char& c : l) c = static_cast<char>(charset::asciiLower(static_cast<uint8_t>(c)));
  return l;
}

// The PC's names, then the ones tmux, browsers and xdotool use for the same keys.
const std::map<std::string, KeyEvent>& namedKeys() {
  // Each pair is the character code and the PC scan code, with 0 as the character for keys that
  // type none. Names must be in lower case here, as the lookup uses the lowered word.
  static const std::map<std::string, KeyEvent> names = {
      {"esc", {0x1B, 0x01}},       {"enter", {0x0D, 0x1C}}, {"space", {0x20, 0x39}}, {"tab", {0x09, 0x0F}},
      {"backspace", {0x08, 0x0E}}, {"up", {0, 0x48}},       {"down", {0, 0x50}},     {"left", {0, 0x4B}},
      {"right", {0, 0x4D}},        {"home", {0, 0x47}},     {"end", {0, 0x4F}},      {"pgup", {0, 0x49}},
      {"pgdn", {0, 0x51}},         {"ins", {0, 0x52}},      {"del", {0, 0x53}},      {"escape", {0x1B, 0x01}},
      {"return", {0x0D, 0x1C}},    {"pageup", {0, 0x49}},   {"pagedown", {0, 0x51}}, {"insert", {0, 0x52}},
      {"delete", {0, 0x53}},
  };
  return names;
}

std::optional<KeyEvent> named(std::string_view word, const charset::CodePage& page) {
  const std::string l = lower(word);
  if (auto it = namedKeys().find(l); it != namedKeys().end()) return it->second;
  if (l.size() >= 2 && l[0] == 'f') {
    // atoi stops at the first character that is no digit, so the number is written out again and
    // compared: "f1x" and "f01" are refused. F10 gives scan code 0x3A + 10 = 0x44.
    const int n = std::atoi(l.c_str() + 1);
    if (n >= 1 && n <= 10 && std::to_string(n) == l.substr(1)) return KeyEvent{0, static_cast<uint8_t>(0x3A + n)};
  }
  // One character (a UTF-8 one as one key) is the key that types it; an ESC never starts a sequence.
  if (const keyboard::TypedKey typed = keyboard::typedKey(word, page); typed.length == word.size()) return typed.key;
  for (const char* prefix : {"ctrl+", "alt+"}) {
    const std::string p = prefix;
    // Exactly one character may follow the prefix.
    if (l.size() == p.size() + 1 && l.rfind(p, 0) == 0) {
      const char c = l.back();
      if (c < 'a' || c > 'z') return std::nullopt;
      // Ctrl with a letter is the letter's place in the alphabet: Ctrl+S is 18 + 1 = 19.
      return p == "ctrl+" ? keyboard::plainByte(static_cast<uint8_t>(c - 'a' + 1))
                          : keyboard::altKey(static_cast<uint8_t>(c));
    }
  }
  return std::nullopt;
}

}  // namespace

// Stops at the first word it can't read, with error set and keys still holding what came before,
// so a caller must look at error before using keys.
KeyNames parseKeyNames(std::string_view text, const charset::CodePage& page) {
  KeyNames out;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == ' ') {
      ++i;
      continue;
    }
    if (text[i] == '\'') {  // typed text, as the keys that type it
      // The next quote always closes the text, so quoted text can't contain one, and a lone quote
      // counts as unclosed.
      const size_t close = text.find('\'', i + 1);
      if (close == std::string_view::npos) {
        // The error keeps its opening quote, by which keyNamesError tells this case from an
        // unknown word.
        out.error = std::string(text.substr(i));
        return out;
      }
      for (std::string_view typed = text.substr(i + 1, close - i - 1); !typed.empty();) {
        const keyboard::TypedKey key = keyboard::typedKey(typed, page);
        out.keys.push_back(key.key);
        // Drops the bytes this key used, so a character of several UTF-8 bytes is one key.
        typed.remove_prefix(key.length);
      }
      // No space is needed after the closing quote: 'abc'Enter reads as three typed keys and
      // Enter.
      i = close + 1;
      continue;
    }
    // The last word has no space after it; find then returns npos, which min brings down to the
    // text's end.
    const size_t end = std::min(text.find(' ', i), text.size());
    const std::string_view word = text.substr(i, end - i);
    const auto key = named(word, page);
    if (!key) {
      out.error = std::string(word);
      return out;
    }
    out.keys.push_back(*key);
    i = end;
  }
  return out;
}

std::string keyNamesError(const KeyNames& names) {
  if (names.error.empty()) return {};
  if (names.error[0] == '\'') return "\"" + names.error + "\" has no closing quote";
  return "\"" + names.error +
         "\" names no key; the keys are Esc (Escape), Enter (Return), Space, Tab, Backspace, Up, Down, Left, Right, "
         "Home, End, PgUp (PageUp), PgDn (PageDown), Ins (Insert), Del (Delete), F1 to F10, Ctrl+A to Ctrl+Z, "
         "Alt+A to Alt+Z, any one character, and 'text' in quotes";
}

}  // namespace exports
