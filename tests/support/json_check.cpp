// A strict JSON reader: recursive descent over RFC 8259's grammar; glibc's iconv checks the UTF-8.
#include "support/json_check.h"

#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace testing_support {

namespace {

// Converts with iconv; false when `in` is not valid in `from`.
bool convert(const char* to, const char* from, std::string_view in, std::string& out) {
  const iconv_t cd = ::iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) return false;
  std::string input(in);
  // Room for the worst case, each input byte becoming a four-byte UTF-32 unit, so the conversion
  // cannot stop for lack of space.
  out.assign(input.size() * 4 + 4, '\0');
  char* source = input.data();
  char* target = out.data();
  size_t left = input.size(), room = out.size();
  // A sequence cut short at the end of the input also makes iconv return -1, so it is refused like
  // an invalid one.
  const bool ok = ::iconv(cd, &source, &left, &target, &room) != static_cast<size_t>(-1) && left == 0;
  ::iconv_close(cd);
  out.resize(out.size() - room);
  return ok;
}

// `at_` is the next byte to read. Each reading method moves it past what it accepts, or sets
// `error_` and returns false, which the callers pass up at once so that the first error is the one
// reported.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  JsonParse run() {
    JsonValue value;
    blanks();
    if (!read(value, 0)) return {std::nullopt, error_};
    blanks();
    if (at_ != text_.size()) return {std::nullopt, where("bytes after the value")};
    return {std::move(value), {}};
  }

 private:
  std::string where(const std::string& what) const { return "at byte " + std::to_string(at_) + ": " + what; }
  bool failWith(const std::string& what) {
    error_ = where(what);
    return false;
  }
  // Gives NUL at the end of the text, which matches nothing in the grammar, so callers can test
  // the next byte without a bounds check.
  char peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
  void blanks() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t' || text_[at_] == '\n' || text_[at_] == '\r'))
      ++at_;
  }
  bool literal(std::string_view word) {
    if (text_.substr(at_, word.size()) != word) return failWith("not a value");
    at_ += word.size();
    return true;
  }

  bool read(JsonValue& value, int depth) {
    // Bounds the recursion: a value inside 64 containers is read, one inside 65 is refused.
    if (depth > 64) return failWith("nested too deep");
    switch (peek()) {
      case '{': return object(value, depth);
      case '[': return array(value, depth);
      case '"': value.type = JsonValue::Type::string; return string(value.string);
      case 't':
        value.type = JsonValue::Type::boolean;
        value.boolean = true;
        return literal("true");
      case 'f': value.type = JsonValue::Type::boolean; return literal("false");
      case 'n': return literal("null");
      // Whatever starts no other value lands here, the end of the text included; number() then
      // reports "not a value".
      default: value.type = JsonValue::Type::number; return number(value.number);
    }
  }

  bool object(JsonValue& value, int depth) {
    value.type = JsonValue::Type::object;
    ++at_;
    blanks();
    if (peek() == '}') return ++at_, true;
    for (;;) {
      std::string key;
      // string() has already set its own error when it fails, and that one is kept; `error_` is
      // still empty only when no quote was found.
      if (peek() != '"' || !string(key)) return error_.empty() ? failWith("a key must be a string") : false;
      if (value.has(key)) return failWith("the key \"" + key + "\" twice");
      blanks();
      if (peek() != ':') return failWith("no ':' after a key");
      ++at_;
      blanks();
      JsonValue member;
      if (!read(member, depth + 1)) return false;
      // Key and value go in together, so the same index in both vectors belongs to one member;
      // operator[] relies on this.
      value.memberKeys.push_back(std::move(key));
      value.memberValues.push_back(std::move(member));
      blanks();
      if (peek() == '}') return ++at_, true;
      if (peek() != ',') return failWith("no ',' or '}' after a member");
      ++at_;
      // A '}' is not looked for after a comma, so {"a":1,} fails as a missing key.
      blanks();
    }
  }

  bool array(JsonValue& value, int depth) {
    value.type = JsonValue::Type::array;
    ++at_;
    blanks();
    if (peek() == ']') return ++at_, true;
    for (;;) {
      JsonValue item;
      // After a comma an item is required: in [1,] the ']' reaches number() and is refused.
      if (!read(item, depth + 1)) return false;
      value.items.push_back(std::move(item));
      blanks();
      if (peek() == ']') return ++at_, true;
      if (peek() != ',') return failWith("no ',' or ']' after an item");
      ++at_;
      blanks();
    }
  }

  bool hex4(unsigned& unit) {
    unit = 0;
    for (int k = 0; k < 4; ++k, ++at_) {
      const char c = peek();
      // Setting bit 0x20 lowers 'A' to 'F', but it also turns byte 0x11 into '1', so isxdigit
      // checks the byte as written.
      const size_t digit = std::string_view("0123456789abcdef").find(static_cast<char>(c | 0x20));
      if (digit == std::string_view::npos || !std::isxdigit(static_cast<unsigned char>(c)))
        return failWith("\\u wants four hex digits");
      unit = unit * 16 + static_cast<unsigned>(digit);
    }
    return true;
  }

  // Entered with `at_` on the opening quote. `out` is set only once the whole string has passed.
  bool string(std::string& out) {
    ++at_;
    std::string raw;  // the bytes as written, escapes resolved, checked as UTF-8 at the end
    for (;;) {
      if (at_ >= text_.size()) return failWith("a string without its closing '\"'");
      const unsigned char c = static_cast<unsigned char>(text_[at_++]);
      if (c == '"') break;
      if (c < 0x20) return failWith("a raw control character in a string");
      if (c != '\\') {
        raw += static_cast<char>(c);
        continue;
      }
      const char e = peek();
      ++at_;
      // Two tables in step: the 'n' at index 5 of `simple` yields the LF at index 5 of `meant`.
      const std::string_view simple = "\"\\/bfnrt", meant = "\"\\/\b\f\n\r\t";
      if (const size_t k = simple.find(e); k != std::string_view::npos && e != '\0') {
        raw += meant[k];
        continue;
      }
      if (e != 'u') return failWith(std::string("the escape \\") + e);
      unsigned unit = 0, low = 0;
      if (!hex4(unit)) return false;
      char32_t c32 = unit;
      if (unit >= 0xDC00 && unit <= 0xDFFF) return failWith("a lone low surrogate");
      if (unit >= 0xD800 && unit <= 0xDBFF) {
        if (text_.substr(at_, 2) != "\\u") return failWith("a high surrogate without its low one");
        at_ += 2;
        if (!hex4(low)) return false;
        if (low < 0xDC00 || low > 0xDFFF) return failWith("a high surrogate without its low one");
        // Joins ten bits from each half: D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
        c32 = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
      }
      // Little-endian by hand, whatever the machine's order; the top byte is 0 because no code
      // point here passes 0x10FFFF.
      const char units[4] = {static_cast<char>(c32), static_cast<char>(c32 >> 8), static_cast<char>(c32 >> 16), 0};
      std::string encoded;
      if (!convert("UTF-8", "UTF-32LE", {units, 4}, encoded)) return failWith("an escape of no character");
      raw += encoded;
    }
    std::string ignored;
    // Only the success of the conversion matters. It runs over the whole string because a
    // character's bytes were appended one at a time.
    if (!convert("UTF-32LE", "UTF-8", raw, ignored)) return failWith("a string that is not UTF-8");
    out = std::move(raw);
    return true;
  }

  bool number(double& value) {
    const size_t start = at_;
    if (peek() == '-') ++at_;
    const auto digits = [&] {
      const size_t from = at_;
      while (peek() >= '0' && peek() <= '9') ++at_;
      return at_ - from;
    };
    // A leading 0 stands alone: for 01 the reader stops after the 0, and the caller then refuses
    // the 1.
    if (peek() == '0') {
      ++at_;
    } else if (digits() == 0) {
      return failWith("not a value");
    }
    // The comma steps over the '.' before the digits are counted, so "1." fails.
    if (peek() == '.' && (++at_, digits() == 0)) return failWith("a fraction without digits");
    if (peek() == 'e' || peek() == 'E') {
      ++at_;
      if (peek() == '+' || peek() == '-') ++at_;
      if (digits() == 0) return failWith("an exponent without digits");
    }
    // The copy gives strtod its closing NUL and exactly the checked bytes, so forms such as "inf"
    // or hex never reach it. A number too large, such as 1e999, becomes infinity and is no error.
    value = std::strtod(std::string(text_.substr(start, at_ - start)).c_str(), nullptr);
    return true;
  }

  // A view, not a copy: the text must outlive the reader.
  std::string_view text_;
  size_t at_ = 0;
  std::string error_;
};

}  // namespace

bool JsonValue::has(std::string_view key) const {
  return std::find(memberKeys.begin(), memberKeys.end(), key) != memberKeys.end();
}

// A missing key gives one shared default value, so lookups can be chained without a check; has()
// tells the two cases apart. A found member is a reference into this value and lasts only as long
// as it does.
const JsonValue& JsonValue::operator[](std::string_view key) const {
  static const JsonValue none;
  const auto it = std::find(memberKeys.begin(), memberKeys.end(), key);
  return it == memberKeys.end() ? none : memberValues[static_cast<size_t>(it - memberKeys.begin())];
}

std::vector<std::string> JsonValue::keys() const { return memberKeys; }

// The result holds either a value and an empty error, or no value and the message. Its strings are
// copies, so it may outlive `text`.
JsonParse parseJson(std::string_view text) { return Reader(text).run(); }

}  // namespace testing_support
