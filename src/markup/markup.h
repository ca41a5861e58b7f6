// The inline markup as drawing reads it, token by token: glyphs, colour codes, anchors and directives.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace markup {

inline constexpr uint8_t CR = 0x0D, LF = 0x0A;

// '0'-'9', 'A'-'F' and 'a'-'f'; no byte from 0x80 up is one.
constexpr bool isHexDigit(uint8_t b) {
  return (b >= '0' && b <= '9') || (b >= 'A' && b <= 'F') || (b >= 'a' && b <= 'f');
}
// The value of a hex digit: 0-9, and 10-15 for either case of 'A'-'F'.
constexpr uint8_t hexValue(uint8_t b) { return b <= '9' ? b - '0' : (b | 0x20) - 'a' + 10; }

// The digits that name an anchor ("~#5") and the directives that jump to it ("~/5").
constexpr bool isAnchorDigit(uint8_t b) { return b >= '0' && b <= '9'; }

// What a '~' does with the byte after it.
enum class Tilde : uint8_t {
  shown,        // an ordinary '~', shown; the byte after it is read as the next cell's
  doubled,      // "~~" shows one '~'
  beforeBrace,  // "~{": the '~' is dropped and the '{' shown
  colour,       // a hex digit: a colour code; before one hex digit only, the '~' is dropped and the digit shown
  anchor,       // '#': the '#' and the byte after it are skipped unseen
  directive,    // '/'
};
constexpr Tilde tildeBefore(uint8_t next) {
  switch (next) {
    case '~': return Tilde::doubled;
    case '{': return Tilde::beforeBrace;
    case '#': return Tilde::anchor;
    case '/': return Tilde::directive;
    default: return isHexDigit(next) ? Tilde::colour : Tilde::shown;
  }
}
// Whether the '~' starts markup: a colour code, an anchor or a directive, which take no cell.
constexpr bool startsMarkup(Tilde t) { return t >= Tilde::colour; }

// The bytes a reader walks; every read past their end sees a CR, so every reader stops there.
struct Text {
  const uint8_t* bytes;
  size_t size;
  Text(const uint8_t* b, size_t n) : bytes(b), size(n) {}
  explicit Text(std::span<const uint8_t> s) : bytes(s.data()), size(s.size()) {}
  uint8_t at(size_t position) const { return position < size ? bytes[position] : CR; }
};

// The attribute a colour code's two hex digits at `position` set (background in the high
// nibble), or -1 when the two bytes there are not both hex digits.
inline int colourAt(Text text, uint32_t position) {
  const uint8_t first = text.at(position), second = text.at(position + 1);
  if (!isHexDigit(first) || !isHexDigit(second)) return -1;
  return hexValue(first) * 16 + hexValue(second);
}

// A directive: "~/", its selector and, for '{' and for H, F and X followed by '{', its argument.
struct Directive {
  uint8_t selector;   // always consumed, a CR included
  bool braced;        // '{', or H, F or X whose next byte (consumed either way) is '{'
  bool closed;        // the argument ended at its '}', not at the line's CR
  uint32_t argument;  // where the argument's bytes start in the text
  uint32_t length;    // the argument's bytes, taken as they are ('~' and LF included)
  uint32_t end;       // the position after the directive (past the terminator it consumed)
};

// The directive whose '/' stands at `slash`.
Directive readDirective(Text text, uint32_t slash);

enum class Kind : uint8_t {
  glyph,       // a byte shown in a cell
  halfColour,  // '~' and one hex digit: the '~' dropped, the digit shown in a cell (a glyph)
  lineEnd,     // the CR or LF that ends the line, consumed
  colour,      // a colour code: `value` is the attribute it sets
  anchor,      // "~#" and the byte after it: `value` is that byte, an anchor's digit when it is one
  directive,   // "~/...": the reader's directive()
};

struct Token {
  Kind kind;
  uint8_t value;  // glyph and halfColour: the byte shown; colour: the attribute; anchor: the byte after '#'
  bool shows() const { return kind <= Kind::halfColour; }
};

// Reads a line as drawing does, from a position in the text to the line's CR or LF. Every token
// but a directive is read inline: drawing a line calls next() for every cell.
class Reader {
 public:
  Reader(Text text, uint32_t position) : text_(text), position_(position) {}

  Token next() {
    const uint8_t b = text_.at(position_++);
    if (b == CR || b == LF) return {Kind::lineEnd, b};
    if (b != '~') return {Kind::glyph, b};
    const uint8_t n = text_.at(position_);
    switch (tildeBefore(n)) {
      case Tilde::shown: return {Kind::glyph, '~'};
      case Tilde::doubled:
      case Tilde::beforeBrace: ++position_; return {Kind::glyph, n};
      case Tilde::colour: {
        const int attribute = colourAt(text_, position_);
        if (attribute < 0) {
          ++position_;
          return {Kind::halfColour, n};
        }
        position_ += 2;
        return {Kind::colour, static_cast<uint8_t>(attribute)};
      }
      case Tilde::anchor: {
        const uint8_t digit = text_.at(position_ + 1);
        position_ += 2;
        return {Kind::anchor, digit};
      }
      case Tilde::directive: break;
    }
    directive_ = readDirective(text_, position_);
    position_ = directive_.end;
    return {Kind::directive, directive_.selector};
  }

  uint32_t position() const { return position_; }
  const Directive& directive() const { return directive_; }  // the last one next() read
  Text text() const { return text_; }

 private:
  Text text_;
  uint32_t position_;
  Directive directive_{};
};

}  // namespace markup
