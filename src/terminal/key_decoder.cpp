#include "terminal/key_decoder.h"

#include "charset/utf8.h"
#include "keyboard/typed_keys.h"

namespace terminal {

namespace {

// Bytes outside any sequence are typed keys, read as the key names of the exports read them.
using keyboard::altKey;
using keyboard::plainByte;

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
  const bool privateMarker = in.size() >= 3 && in[2] == '?';
  auto modifiers = [&] { return count >= 2 && params[1] >= 2 ? params[1] - 1 : 0; };
  for (size_t i = 2; i < in.size(); ++i) {
    const uint8_t b = static_cast<uint8_t>(in[i]);
    if (b >= '0' && b <= '9') {
      if (count == 0) count = 1;
      if (count <= 4 && params[count - 1] < 10000) params[count - 1] = params[count - 1] * 10 + (b - '0');
    } else if (b == ';' || b == ':') {
      count = count == 0 ? 2 : count + 1;
    } else if (b == '$' && !privateMarker) {
      // rxvt's Shift marker ends a key (ESC [ 2 $); in a private sequence it is the mode report's intermediate
      return {tildeKey(params[0], modifiers() | Shift), i + 1};
    } else if (b >= 0x20 && b <= 0x3F) {
      // private markers and intermediates: kept in the sequence, not interpreted
    } else if (isFinal(b)) {
      const size_t used = i + 1;
      if (privateMarker && b == 'y') {  // a mode report: the answer to DECRQM
        DecodedKey report{std::nullopt, used};
        report.mode = ModeReport{params[0], params[1]};
        return report;
      }
      if (in[2] == '<' && b == 'M') return wheel(params[0], used);  // an SGR mouse press
      if (in[2] == '<' || b == 'M' || b == 'm' || b == 'I' || b == 'O')
        return {std::nullopt, used};  // other mouse reports and focus events
      if (b == 'R' && in[2] != '?' && count == 2 && params[0] > 1) {
        DecodedKey report{std::nullopt, used};  // not F3 with modifiers, which comes as row 1
        report.report = CursorReport{params[0], params[1]};
        return report;
      }
      int mods = modifiers();
      if (b == '^') mods |= Ctrl;  // rxvt marks modifiers with the final byte
      if (b == '@') mods |= Ctrl | Shift;
      if (b == '~' || b == '^' || b == '@') return {tildeKey(params[0], mods), used};
      return {letterKey(static_cast<char>(b), mods), used};
    } else {
      return {std::nullopt, i};  // a byte no sequence holds ends the noise before it
    }
    if (i + 1 >= LongestSequence) return {std::nullopt, i + 1};
  }
  return {std::nullopt, complete ? in.size() : 0};
}

DecodedKey decodeUtf8(std::string_view in, bool complete, const charset::CodePage& page) {
  // The first bytes of a character wait for the rest, unless no more are coming soon.
  if (!complete && in.size() < charset::utf8Length(static_cast<uint8_t>(in[0]))) return {};
  const keyboard::TypedKey typed = keyboard::typedKey(in, page);
  return {typed.key, typed.length};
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
