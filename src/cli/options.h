// The command-line options of a program as one table: which take a value, and with which of the
// program's modes each goes; every combination is checked here, in one place.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace cli {

struct Option {
  std::string_view name;   // "--tabs"
  std::string_view value;  // the value's name in messages ("N"), empty for a flag
  unsigned modes;          // bit i set: goes with mode i
};

// Two options that cannot be given together in the modes given.
struct Exclusion {
  std::string_view first, second;
  unsigned modes = ~0u;
};

struct Arguments {
  struct Given {
    std::string_view name;
    std::string value;
  };
  std::vector<Given> given;
  std::vector<std::string> operands;  // "-" included; everything after "--"
  std::string error;                  // a usage error, one line

  bool has(std::string_view name) const;
  std::string value(std::string_view name) const;
};

// Splits `args` (without the program name) by `table`; an unknown option, a missing value, an
// option given twice or an empty operand is a usage error.
Arguments parseArguments(std::span<const Option> table, std::span<const std::string> args);

// The usage error when an option given does not go with `mode` or two excluded options meet;
// `modeNames[i]` names mode i in the message ("goes with --extract or --export").
std::string checkCombination(std::span<const Option> table, std::span<const Exclusion> exclusions,
                             const Arguments& arguments, unsigned mode, std::span<const std::string_view> modeNames);

}  // namespace cli
