// Safe output names, JSON strings and a small JSON reader, and the search words of a text.
#include "site_files.h"

#include <cstdio>
#include <cstdlib>
#include <unordered_set>

#include "charset/utf8.h"
#include "cli/json.h"

namespace viewer_main {

namespace {

// A name from component() is at most 117 bytes: these 100, '_' and 16 hash digits.
constexpr size_t MaxComponent = 100;  // of the kept characters; file systems allow 255 bytes
constexpr size_t MaxWordBytes = 64;   // a longer run is a line of art or data, not a word
// Parser::value calls itself once per level of nesting, so this bounds the stack that a text of
// endless '[' can use. The outermost value has depth 0.
constexpr int MaxDepth = 64;

// Shared by component(), which makes names, and isSiteFolder(), which accepts them: a byte
// admitted here is admitted in both. '/' must stay out, since it separates components.
bool safeByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' || c == '_';
}

// 64-bit FNV-1a, wrapping modulo 2^64. Folder names carry this value, so another hash would move
// the pages of each input whose name had to change. The loop takes unsigned char so that bytes
// from 0x80 up are not sign-extended.
uint64_t fnv1a(std::string_view bytes) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (unsigned char c : bytes) h = (h ^ c) * 0x100000001b3ull;
  return h;
}

// `original` must not be empty, as its first byte is read at once; siteFolder skips empty parts.
// "a b.txt" becomes "a_b.txt_" and 16 hex digits, while "a.txt" stays as it is.
std::string component(std::string_view original) {
  std::string kept;
  // A leading '_' counts as a change although the byte is allowed: a relative "_/x" then gets a
  // hash and stays apart from the "files/_/x" of the absolute "/x".
  bool changed = original.size() > MaxComponent || original[0] == '.' || original[0] == '_';
  for (char c : original.substr(0, MaxComponent)) {
    changed |= !safeByte(c);
    kept += safeByte(c) ? c : '_';
  }
  if (!changed) return kept;
  // isSiteFolder refuses a part that starts with '.', so ".." becomes "_." and its hash.
  if (kept[0] == '.') kept[0] = '_';
  // The hash is over the whole original, not the kept part, so long names that differ only after
  // byte 100 still get different hashes.
  char hash[20];
  std::snprintf(hash, sizeof hash, "_%016llx", static_cast<unsigned long long>(fnv1a(original)));
  return kept + hash;
}

// The length of the UTF-8 character at `at` (1 to 4), or 0 when the bytes there are not one;
// `code` gets its code point.
size_t utf8At(std::string_view text, size_t at, uint32_t& code) {
  const charset::Utf8Character c = charset::decodeUtf8(text.substr(at));
  code = c.code;
  return c.length;
}

// Letters and digits of the scripts the PC code pages carry: Latin, Greek, Cyrillic, Hebrew.
bool wordCharacter(uint32_t c) {
  // The gaps are signs inside the letter blocks: U+00D7 and U+00F7 multiply and divide, U+0387 is
  // a Greek point, and U+0482 to U+0489 are the Cyrillic thousands sign and combining marks.
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7) || (c >= 0x386 && c <= 0x3FF && c != 0x387) ||
         (c >= 0x400 && c <= 0x52F && !(c >= 0x482 && c <= 0x489)) || (c >= 0x5D0 && c <= 0x5EA);
}

// A recursive descent over `text`, which must outlive it. `at` only moves forward and never passes
// the end; after a false from value() or string() it is somewhere inside the bad text, so the
// parse is given up as a whole.
struct Parser {
  std::string_view text;
  size_t at = 0;

  void blank() {
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\n' || text[at] == '\r')) ++at;
  }
  // Blanks are consumed even when `c` is not there, but the other character is not, so a caller
  // can try one token and then another.
  bool take(char c) {
    blank();
    if (at < text.size() && text[at] == c) return ++at, true;
    return false;
  }
  // Skips no blanks, which the second half of a surrogate pair needs. It matches a prefix only:
  // "truex" passes here and fails at the 'x' left over.
  bool word(std::string_view w) {
    if (text.substr(at, w.size()) != w) return false;
    at += w.size();
    return true;
  }
  bool hex4(uint32_t& c) {
    if (at + 4 > text.size()) return false;
    c = 0;
    for (int i = 0; i < 4; ++i) {
      const char h = text[at++];
      const int v = h >= '0' && h <= '9'   ? h - '0'
                    : h >= 'a' && h <= 'f' ? h - 'a' + 10
                    : h >= 'A' && h <= 'F' ? h - 'A' + 10
                                           : -1;
      if (v < 0) return false;
      c = c << 4 | static_cast<uint32_t>(v);
    }
    return true;
  }
  // Appends to `out`, so callers hand in an empty string. Bytes from 0x80 up are copied without a
  // check that they are UTF-8.
  bool string(std::string& out) {
    if (!take('"')) return false;
    while (at < text.size()) {
      const char c = text[at++];
      if (c == '"') return true;
      // Without the cast, a signed char would make each byte of a non-ASCII character negative and
      // refuse it as a control character.
      if (static_cast<unsigned char>(c) < 0x20) return false;
      if (c != '\\') {
        out += c;
        continue;
      }
      if (at >= text.size()) return false;
      const char e = text[at++];
      // The two strings run in parallel: 'n' is at index 5 of `simple`, and index 5 of `meant` is
      // the newline.
      const std::string_view simple = "\"\\/bfnrt", meant = "\"\\/\b\f\n\r\t";
      if (const size_t i = simple.find(e); i != std::string_view::npos) {
        out += meant[i];
      } else if (e == 'u') {
        uint32_t c1 = 0;
        if (!hex4(c1)) return false;
        if (c1 >= 0xD800 && c1 < 0xDC00 && word("\\u")) {
          uint32_t c2 = 0;
          if (!hex4(c2) || c2 < 0xDC00 || c2 >= 0xE000) return false;
          c1 = 0x10000 + ((c1 - 0xD800) << 10) + (c2 - 0xDC00);
        } else if (c1 >= 0xD800 && c1 < 0xE000) {
          c1 = 0xFFFD;
        }
        charset::appendUtf8(out, c1);
      } else {
        return false;
      }
    }
    return false;
  }
  // `v` must be freshly made: null leaves its kind untouched, and members and items are appended.
  // After a failure it may be half filled.
  bool value(Json& v, int depth) {
    if (depth > MaxDepth) return false;
    blank();
    if (at >= text.size()) return false;
    const char c = text[at];
    if (c == '{') {
      v.kind = Json::Object;
      ++at;
      // The empty object is settled before the loop, so a comma always demands another member and
      // {"a":1,} fails. Arrays do the same.
      if (take('}')) return true;
      do {
        std::string key;
        Json member;
        if (!string(key) || !take(':') || !value(member, depth + 1)) return false;
        // Key and value are pushed together, which keeps one index good for both vectors.
        v.memberKeys.push_back(std::move(key));
        v.memberValues.push_back(std::move(member));
      } while (take(','));
      return take('}');
    }
    if (c == '[') {
      v.kind = Json::Array;
      ++at;
      if (take(']')) return true;
      do {
        v.items.emplace_back();
        if (!value(v.items.back(), depth + 1)) return false;
      } while (take(','));
      return take(']');
    }
    if (c == '"') return v.kind = Json::String, string(v.text);
    // The assignment to `truth` is also the return value, true for success.
    if (word("true")) return v.kind = Json::Bool, v.truth = true;
    if (word("false")) return v.kind = Json::Bool, true;
    if (word("null")) return true;
    const size_t start = at;
    while (at < text.size() && std::string_view("+-.0123456789eE").find(text[at]) != std::string_view::npos) ++at;
    if (at == start) return false;
    // strtod needs a terminated string, which a view does not promise. It must use up the whole
    // run: "1-2" stops after the 1 and is refused.
    const std::string number(text.substr(start, at - start));
    char* end = nullptr;
    v.kind = Json::Number;
    v.number = std::strtod(number.c_str(), &end);
    return end == number.c_str() + number.size();
  }
};

}  // namespace

// "/home/a b" gives "files/_/home/a_b_" and a hash, "./a//b" gives "files/a/b", and an empty path
// gives "files". A ".." is not resolved but becomes a folder of its own.
std::string siteFolder(std::string_view path) {
  std::string out = "files";
  if (!path.empty() && path[0] == '/') out += "/_";
  size_t at = 0;
  while (at < path.size()) {
    size_t end = path.find('/', at);
    if (end == std::string_view::npos) end = path.size();
    const std::string_view part = path.substr(at, end - at);
    at = end + 1;
    if (part.empty() || part == ".") continue;
    out += '/';
    out += component(part);
  }
  return out;
}

// writeIndex joins such a name to the site's folder and reads there, so a part like ".." must not
// pass. Only the form is checked, not that a hash fits its name.
bool isSiteFolder(std::string_view name) {
  if (name.substr(0, 6) != "files/" || name.size() == 6) return false;
  size_t at = 6;
  // With <= a trailing slash yields one more, empty part: "files/a/" is refused.
  while (at <= name.size()) {
    size_t end = name.find('/', at);
    if (end == std::string_view::npos) end = name.size();
    const std::string_view part = name.substr(at, end - at);
    if (part.empty() || part[0] == '.') return false;
    for (char c : part)
      if (!safeByte(c)) return false;
    at = end + 1;
  }
  return true;
}

std::string validUtf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t at = 0; at < text.size();) {
    uint32_t code = 0;
    const size_t length = utf8At(text, at, code);
    if (length == 0) {
      out += "\xEF\xBF\xBD";
      // One byte at a time, so that a good character right after a bad byte is kept.
      ++at;
    } else {
      out.append(text.substr(at, length));
      at += length;
    }
  }
  return out;
}

std::string jsonString(std::string_view text) {
  std::string out;
  cli::appendJsonString(out, validUtf8(text));
  return out;
}

// The first of duplicate keys wins, and a value that is not an object has no keys and gives null.
// The pointer lasts only while this value is unchanged.
const Json* Json::get(std::string_view key) const {
  for (size_t i = 0; i < memberKeys.size(); ++i)
    if (memberKeys[i] == key) return &memberValues[i];
  return nullptr;
}

std::string Json::string(std::string_view key) const {
  const Json* v = get(key);
  return v && v->kind == String ? v->text : std::string();
}

uint64_t Json::count(std::string_view key) const {
  const Json* v = get(key);
  // The bound comes before the cast, since converting a double beyond uint64_t's range is
  // undefined. A fraction is cut off: 2.7 gives 2.
  return v && v->kind == Number && v->number >= 0 && v->number < 1e18 ? static_cast<uint64_t>(v->number) : 0;
}

std::optional<Json> parseJson(std::string_view text) {
  Parser parser{text};
  Json value;
  if (!parser.value(value, 0)) return std::nullopt;
  parser.blank();
  // Anything but blanks after the value makes the whole text invalid.
  if (parser.at != text.size()) return std::nullopt;
  return value;
}

std::string searchWords(std::string_view text) {
  std::string out;
  std::unordered_set<std::string> seen;
  std::string word;
  size_t characters = 0;
  const auto finish = [&] {
    // Characters and bytes are counted apart: a lone "é" is two bytes but one character, and is
    // dropped. The insert comes last, so rejected runs never enter `seen`.
    if (characters >= 2 && word.size() <= MaxWordBytes && seen.insert(word).second) {
      if (!out.empty()) out += ' ';
      out += word;
    }
    word.clear();
    characters = 0;
  };
  for (size_t at = 0; at < text.size();) {
    uint32_t code = 0;
    const size_t length = utf8At(text, at, code);
    if (length == 0 || !wordCharacter(code)) {
      finish();
      at += length ? length : 1;
      continue;
    }
    if (code >= 'A' && code <= 'Z') code += 'a' - 'A';
    // An ASCII letter is written from `code`, which may just have been lowercased; other
    // characters keep their bytes and their case.
    word.append(code < 0x80 ? std::string(1, static_cast<char>(code)) : std::string(text.substr(at, length)));
    ++characters;
    at += length;
  }
  // A word that runs to the end of the text has no separator to close it.
  finish();
  return out;
}

}  // namespace viewer_main
