// A strict JSON reader for tests: what the programs write as JSON is read back by code of its own.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testing_support {

struct JsonValue {
  enum class Type { null, boolean, number, string, array, object } type = Type::null;
  bool boolean = false;
  double number = 0;
  std::string string;  // UTF-8
  std::vector<JsonValue> items;
  // An object's keys and values, in the order written; two vectors, as a pair of a type not yet
  // complete is refused by clang with libstdc++.
  std::vector<std::string> memberKeys;
  std::vector<JsonValue> memberValues;

  bool has(std::string_view key) const;
  // The member named `key`; a null value when there is none.
  const JsonValue& operator[](std::string_view key) const;
  std::vector<std::string> keys() const;
};

struct JsonParse {
  std::optional<JsonValue> value;
  std::string error;  // where and why the text is not JSON
};

// One JSON text as RFC 8259 has it: nothing after the value but blanks, strings of valid UTF-8
// with no raw control character, escapes and numbers as the grammar gives them, no duplicate keys.
JsonParse parseJson(std::string_view text);

}  // namespace testing_support
