// Option parsing and the checks of every option against the mode the command line chose.
#include "cli/options.h"

#include <algorithm>

#include "cli/shown.h"

namespace cli {

bool Arguments::has(std::string_view name) const {
  return std::any_of(given.begin(), given.end(), [&](const Given& g) { return g.name == name; });
}

// An empty result can mean a flag, an empty value or an option not given; has tells whether it was
// given.
std::string Arguments::value(std::string_view name) const {
  for (const Given& g : given)
    if (g.name == name) return g.value;
  return {};
}

// Parsing stops at the first error, with the options and operands before it kept in the result.
Arguments parseArguments(std::span<const Option> table, std::span<const std::string> args) {
  Arguments out;
  bool optionsEnd = false;
  for (size_t i = 0; i < args.size() && out.error.empty(); ++i) {
    const std::string& arg = args[i];
    if (optionsEnd || arg == "-" || arg.empty() || arg[0] != '-') {
      if (arg.empty()) {
        out.error = "an empty file name";
        break;
      }
      out.operands.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnd = true;
      continue;
    }
    // The whole argument must equal a name in the table: where that holds "--tabs", "--tabs=4" is
    // unknown.
    const auto option =
        std::find_if(table.begin(), table.end(), [&](const Option& o) { return o.name == std::string_view(arg); });
    if (option == table.end()) {
      out.error = "unknown option " + shown(arg);
      break;
    }
    if (out.has(option->name)) {
      out.error = std::string(option->name) + " given twice";
      break;
    }
    // The name is a view of the table's text, which must outlive the result; the value is a copy.
    Arguments::Given given{option->name, {}};
    if (!option->value.empty()) {
      if (i + 1 >= args.size()) {
        out.error = "option " + std::string(option->name) + " needs a value (" + std::string(option->value) + ")";
        break;
      }
      // The next argument is taken whatever it looks like, so even "--" here is a value and does
      // not end the options.
      given.value = args[++i];
    }
    out.given.push_back(std::move(given));
  }
  return out;
}

std::string checkCombination(std::span<const Option> table, std::span<const Exclusion> exclusions,
                             const Arguments& arguments, unsigned mode, std::span<const std::string_view> modeNames) {
  // Exclusions come first, so a clash of two options is reported before either one's conflict with
  // the mode.
  for (const Exclusion& e : exclusions)
    if ((e.modes & (1u << mode)) && arguments.has(e.first) && arguments.has(e.second))
      return std::string(e.first) + " and " + std::string(e.second) + " do not go together";
  for (const Arguments::Given& g : arguments.given) {
    // The names must come from parsing with this same table; the lookup relies on finding each
    // one.
    const auto option = std::find_if(table.begin(), table.end(), [&](const Option& o) { return o.name == g.name; });
    if (option->modes & (1u << mode)) continue;
    std::string with;
    std::vector<std::string_view> names;
    for (size_t m = 0; m < modeNames.size(); ++m)
      if (option->modes & (1u << m)) names.push_back(modeNames[m]);
    // Commas between names and "or" before the last: two give "a or b", three give "a, b or c".
    for (size_t k = 0; k < names.size(); ++k)
      with += std::string(k == 0 ? "" : k + 1 == names.size() ? " or " : ", ") + std::string(names[k]);
    return std::string(g.name) + " does not go with " + std::string(modeNames[mode]) +
           (with.empty() ? "" : " (it goes with " + with + ")");
  }
  return {};
}

}  // namespace cli
