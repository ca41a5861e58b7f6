#include "terminal/key_decoder.h"

#include <array>

#include "charset/code_page.h"

namespace terminal {

namespace {

// US-layout scan code of each printable ASCII key, shifted or not.
constexpr std::array<uint8_t, 128> asciiScan = [] {
  std::array<uint8_t, 128> t{};
  auto set = [&](std::string_view keys, uint8_t first) {
    for (char c : keys) t[static_cast<uint8_t>(c)] = first++;
  };
  set("1234567890-=", 0x02);
  set("!@#$%^&*()_+", 0x02);
  set("qwertyuiop[]", 0x10);
  set("QWERTYUIOP{}", 0x10);
  set("asdfghjkl;'`", 0x1E);
  set("ASDFGHJKL:\"~", 0x1E);
  set("zxcvbnm,./", 0x2C);
  set("ZXCVBNM<>?", 0x2C);
  t['\\'] = t['|'] = 0x2B;
  t[' '] = 0x39;
  return t;
}();

constexpr KeyEvent key(uint8_t character, uint8_t scan) { return {character, scan}; }

enum Modifier { Shift = 1, Alt = 2, Ctrl = 4 };

// The named keys that terminals send as sequences, and their PC scan codes: plain, Ctrl, Alt.
struct NamedKey {
  uint8_t plain, ctrl, alt;
};
constexpr NamedKey Up{0x48, 0x8D, 0x98}, Down{0x50, 0x91, 0xA0}, Right{0x4D, 0x74, 0x9D}, Left{0x4B, 0x73, 0x9B},
    Home{0x47, 0x77, 0x97}, End{0x4F, 0x75, 0x9F}, PageUp{0x49, 0x84, 0x99}, PageDown{0x51, 0x76, 0xA1},
    Insert{0x52, 0x92, 0xA2}, Delete{0x53, 0x93, 0xA3}, Centre{0x4C, 0x8F, 0x4C};

KeyEvent named(NamedKey k, int mods) {
  if (mods & Alt) return key(0, k.alt);
  if (mods & Ctrl) return key(0, k.ctrl);
  return key(0, k.plain);
}

// F1-F12: F1-F10 give 0x3B-0x44, with Shift 0x54-0x5D, Ctrl 0x5E-0x67, Alt 0x68-0x71.
KeyEvent function(int n, int mods) {
  if (n <= 10) {
    const int base = mods & Alt ? 0x68 : mods & Ctrl ? 0x5E : mods & Shift ? 0x54 : 0x3B;
    return key(0, static_cast<uint8_t>(base + n - 1));
  }
  const int base = mods & Alt ? 0x8B : mods & Ctrl ? 0x89 : mods & Shift ? 0x87 : 0x85;
  return key(0, static_cast<uint8_t>(base + n - 11));
}

std::optional<KeyEvent> tildeKey(int code, int mods) {
  switch (code) {
    case 1:
    case 7: return named(Home, mods);
    case 2: return named(Insert, mods);
    case 3: return named(Delete, mods);
    case 4:
    case 8: return named(End, mods);
    case 5: return named(PageUp, mods);
    case 6: return named(PageDown, mods);
    case 11:
    case 12:
    case 13:
    case 14:
    case 15: return function(code - 10, mods);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21: return function(code - 11, mods);
    case 23:
    case 24: return function(code - 12, mods);
    case 25:
    case 26: return function(code - 22, mods | Shift);  // rxvt: Shift+F3, Shift+F4
    case 28:
    case 29: return function(code - 23, mods | Shift);
    case 31:
    case 32:
    case 33:
    case 34: return function(code - 24, mods | Shift);
    default: return std::nullopt;
  }
}

std::optional<KeyEvent> letterKey(char final, int mods) {
  switch (final) {
    case 'A': return named(Up, mods);
    case 'B': return named(Down, mods);
    case 'C': return named(Right, mods);
    case 'D': return named(Left, mods);
    case 'H': return named(Home, mods);
    case 'F': return named(End, mods);
    case 'E': return named(Centre, mods);
    case 'P':
    case 'Q':
    case 'R':
    case 'S': return function(final - 'P' + 1, mods);
    case 'Z': return key(0, 0x0F);  // Shift+Tab
    default: return std::nullopt;
  }
}

// Keypad keys in application mode (SS3 p..y and friends), as the PC keypad gives them with NumLock.
std::optional<KeyEvent> keypadKey(char final) {
  static constexpr std::string_view digits = "pqrstuvwxy";
  static constexpr uint8_t digitScan[] = {0x52, 0x4F, 0x50, 0x51, 0x4B, 0x4C, 0x4D, 0x47, 0x48, 0x49};
  if (const auto i = digits.find(final); i != std::string_view::npos)
    return key(static_cast<uint8_t>('0' + i), digitScan[i]);
  switch (final) {
    case 'M': return key('\r', 0x1C);
    case 'n': return key('.', 0x53);
    case 'j': return key('*', 0x37);
    case 'k': return key('+', 0x4E);
    case 'm': return key('-', 0x4A);
    case 'o': return key('/', 0x35);
    default: return std::nullopt;
  }
}

// A single byte that is not part of a sequence.
KeyEvent plainByte(uint8_t b) {
  switch (b) {
    case 0x00:
      return key(0x00, 0x03);  // Ctrl+@
    // Ctrl+C does what Esc does wherever it is pressed, as a Linux reader expects; the PC read it
    // as the C key, which is Cont. The viewer's core never sees the PC's form from a terminal.
    case 0x03: return key(0x1B, 0x01);
    case 0x08:
    case 0x7F: return key(0x08, 0x0E);  // Backspace, whichever byte the terminal sends
    case 0x09: return key(0x09, 0x0F);
    case 0x0A: return key(0x0A, 0x1C);  // Ctrl+Enter
    case 0x0D: return key(0x0D, 0x1C);
    case 0x1B: return key(0x1B, 0x01);
    case 0x1C: return key(0x1C, 0x2B);
    case 0x1D: return key(0x1D, 0x1B);
    case 0x1E: return key(0x1E, 0x07);
    case 0x1F: return key(0x1F, 0x0C);
    default: break;
  }
  if (b < 0x1B) return key(b, asciiScan['a' + b - 1]);  // Ctrl+letter
  if (b < 0x80) return key(b, asciiScan[b]);
  return key(b, 0);
}

// Alt+key: character 0 with the key's scan code; Alt+digits and Alt+- = have codes of their own.
KeyEvent altKey(uint8_t b) {
  if (b >= '1' && b <= '9') return key(0, static_cast<uint8_t>(0x78 + b - '1'));
  if (b == '0') return key(0, 0x81);
  if (b == '-') return key(0, 0x82);
  if (b == '=') return key(0, 0x83);
  return key(0, plainByte(b).scan);
}

// A mouse button code: the wheel's two directions (64 up, 65 down, with any modifier bits)
// become three line keys each, as a wheel notch scrolls three lines elsewhere; the rest is ignored.
DecodedKey wheel(int button, size_t used) {
  DecodedKey decoded{std::nullopt, used};
  const int plain = button & ~0x1C;
  if (plain == 64 || plain == 65) {
    decoded.key = key(0, plain == 64 ? Up.plain : Down.plain);
    decoded.repeat = 3;
  }
  return decoded;
}

bool isFinal(uint8_t b) { return b >= 0x40 && b <= 0x7E; }

constexpr size_t LongestSequence = 32;  // past this an unfinished sequence is dropped as noise

DecodedKey decodeCsi(std::string_view in, bool complete) {
  // in starts with ESC [
  if (in.size() >= 3 && in[2] == 'M') {  // an X10 mouse report: three bytes follow
    if (in.size() < 6) return {std::nullopt, complete ? in.size() : 0};
    return wheel(static_cast<uint8_t>(in[3]) - 32, 6);
  }
  if (in.size() >= 3 && in[2] == '[') {  // Linux console F1-F5: ESC [ [ A..E
    if (in.size() < 4) return {std::nullopt, complete ? 3u : 0u};
    const char f = in[3];
    if (f >= 'A' && f <= 'E') return {function(f - 'A' + 1, 0), 4};
    return {std::nullopt, 4};
  }
  int params[4] = {0, 0, 0, 0};
  int count = 0;
  for (size_t i = 2; i < in.size(); ++i) {
    const uint8_t b = static_cast<uint8_t>(in[i]);
    if (b >= '0' && b <= '9') {
      if (count == 0) count = 1;
      if (count <= 4 && params[count - 1] < 10000) params[count - 1] = params[count - 1] * 10 + (b - '0');
    } else if (b == ';' || b == ':') {
      count = count == 0 ? 2 : count + 1;
    } else if (b >= 0x20 && b <= 0x3F) {
      // private markers and intermediates: kept in the sequence, not interpreted
    } else if (isFinal(b) || b == '$' || b == '^' || b == '@') {
      const size_t used = i + 1;
      if (in[2] == '<' && b == 'M') return wheel(params[0], used);  // an SGR mouse press
      if (in[2] == '<' || b == 'M' || b == 'm' || b == 'I' || b == 'O')
        return {std::nullopt, used};  // other mouse reports and focus events
      if (b == 'R' && in[2] != '?' && count == 2 && params[0] > 1) {
        DecodedKey report{std::nullopt, used};  // not F3 with modifiers, which comes as row 1
        report.report = CursorReport{params[0], params[1]};
        return report;
      }
      int mods = count >= 2 && params[1] >= 2 ? params[1] - 1 : 0;
      if (b == '^') mods |= Ctrl;  // rxvt marks modifiers with the final byte
      if (b == '$') mods |= Shift;
      if (b == '@') mods |= Ctrl | Shift;
      if (b == '~' || b == '^' || b == '$' || b == '@') return {tildeKey(params[0], mods), used};
      return {letterKey(static_cast<char>(b), mods), used};
    } else {
      return {std::nullopt, i};  // a byte no sequence holds ends the noise before it
    }
    if (i + 1 >= LongestSequence) return {std::nullopt, i + 1};
  }
  return {std::nullopt, complete ? in.size() : 0};
}

DecodedKey decodeUtf8(std::string_view in, bool complete, const charset::CodePage& page) {
  const uint8_t lead = static_cast<uint8_t>(in[0]);
  const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
  if (lead < 0xC2 || lead > 0xF4) return {plainByte(lead), 1};
  if (in.size() < length) return {complete ? std::optional(plainByte(lead)) : std::nullopt, complete ? 1u : 0u};
  char32_t c = lead & (0x3F >> (length - 1));
  for (size_t i = 1; i < length; ++i) {
    const uint8_t b = static_cast<uint8_t>(in[i]);
    if ((b & 0xC0) != 0x80) return {plainByte(lead), 1};
    c = c << 6 | (b & 0x3F);
  }
  // A character the PC can type arrives as its byte on the page; others as an unknown key.
  const auto byte = charset::byteFor(page, c);
  return {byte ? key(*byte, 0) : key(0, 0), length};
}

}  // namespace

DecodedKey decodeKey(std::string_view in, bool complete, const charset::CodePage& page) {
  if (in.empty()) return {};
  const uint8_t first = static_cast<uint8_t>(in[0]);
  if (first >= 0x80) return decodeUtf8(in, complete, page);
  if (first != 0x1B) return {plainByte(first), 1};
  if (in.size() == 1) return {complete ? std::optional(plainByte(0x1B)) : std::nullopt, complete ? 1u : 0u};
  const uint8_t second = static_cast<uint8_t>(in[1]);
  if (second == '[') return decodeCsi(in, complete);
  if (second == 'O') {
    if (in.size() < 3) return complete ? DecodedKey{altKey('O'), 2} : DecodedKey{};
    const char f = in[2];
    if (auto k = letterKey(f, 0)) return {k, 3};
    return {keypadKey(f), 3};
  }
  if (second == 0x1B) return {plainByte(0x1B), 1};  // Esc, then whatever the second ESC begins
  if (second >= 0x80) return {plainByte(0x1B), 1};
  return {altKey(second), 2};
}

}  // namespace terminal
