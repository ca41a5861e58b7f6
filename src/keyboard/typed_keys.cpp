// The keys of a US keyboard: scan codes for the ASCII bytes, the Ctrl and Alt forms.
#include "keyboard/typed_keys.h"

#include <array>

#include "charset/code_page.h"
#include "charset/utf8.h"

namespace keyboard {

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

}  // namespace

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

// Alt+digits and Alt+- = have codes of their own.
KeyEvent altKey(uint8_t b) {
  if (b >= '1' && b <= '9') return key(0, static_cast<uint8_t>(0x78 + b - '1'));
  if (b == '0') return key(0, 0x81);
  if (b == '-') return key(0, 0x82);
  if (b == '=') return key(0, 0x83);
  return key(0, plainByte(b).scan);
}

TypedKey typedKey(std::string_view text, const charset::CodePage& page) {
  const uint8_t lead = static_cast<uint8_t>(text[0]);
  if (lead < 0x80) return {plainByte(lead), 1};
  const charset::Utf8Character c = charset::decodeUtf8(text);
  if (c.length == 0) return {plainByte(lead), 1};
  // A character the PC can type arrives as its byte on the page; others as an unknown key.
  const auto byte = charset::byteFor(page, c.code);
  return {byte ? key(*byte, 0) : key(0, 0), c.length};
}

}  // namespace keyboard
