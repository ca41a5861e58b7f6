// The pieces of a collection site that need no document: safe output names, JSON in and out,
// and the words of a text that its search finds.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace viewer_main {

// The folder, relative to the site, that holds the pages of the input at `path`: "files/" and
// the path's components, each cut to letters, digits, '.', '-' and '_'. A component that had to
// change (or starts with '.' or '_') gets '_' and a hash of its original bytes, so two inputs
// never share a folder; ".." and "." never survive, and an absolute path starts at "files/_".
std::string siteFolder(std::string_view path);

// True for a name siteFolder could have made: what a shard's manifest may name.
bool isSiteFolder(std::string_view name);

// `text` as a JSON string, quotes and all; bytes that are not UTF-8 become U+FFFD.
std::string jsonString(std::string_view text);

// `text` as valid UTF-8, each byte that is not part of a character as U+FFFD.
std::string validUtf8(std::string_view text);

// A JSON value, as far as a manifest's reader needs one.
struct Json {
  enum Kind { Null, Bool, Number, String, Array, Object } kind = Null;
  std::string text;  // a string's value
  double number = 0;
  bool truth = false;
  std::vector<Json> items;
  // An object's members, in order, keys and values apart: clang with libstdc++ refuses a vector
  // of pairs holding the type being defined.
  std::vector<std::string> memberKeys;
  std::vector<Json> memberValues;

  const Json* get(std::string_view key) const;     // an object's member, or null
  std::string string(std::string_view key) const;  // a member's string, or empty
  uint64_t count(std::string_view key) const;      // a member's non-negative whole number, or 0
};

// One JSON text, nested at most 64 deep; nothing when it is not JSON.
std::optional<Json> parseJson(std::string_view text);

// The distinct words of UTF-8 text, lowercased where ASCII, space-separated, in order of first
// appearance: runs of letters and digits of the scripts the code pages carry, two characters or more.
std::string searchWords(std::string_view text);

}  // namespace viewer_main
