// --utf8, --cp437, --codepage, --tabs, --plain and --title read the same way by viewer and viewer-pack.
#include "text_options.h"

#include <cstdlib>

namespace pack {

// Options are filled in as they are checked and the first bad value returns at once, so after an
// error `options` may be partly changed.
std::string sourceOptionsFrom(const cli::Arguments& arguments, bool utf8ForInput, SourceOptions& options) {
  // --utf8 wins when both encodings are given; with `utf8ForInput` false it is passed over here
  // and --cp437 still counts.
  options.encoding = arguments.has("--utf8") && utf8ForInput ? Encoding::utf8
                     : arguments.has("--cp437")              ? Encoding::cp437
                                                             : Encoding::detect;
  if (arguments.has("--codepage")) {
    const std::string value = arguments.value("--codepage");
    std::string error;
    options.guessPage = value == "auto";
    const charset::CodePage* page = options.guessPage ? options.page : charset::codePageNamed(value, error);
    if (!page) return "--codepage " + value + ": " + error + ", and auto";
    options.page = page;
  }
  options.plain = arguments.has("--plain");
  options.titleGiven = arguments.has("--title");
  if (arguments.has("--tabs")) {
    const std::string tabs = arguments.value("--tabs");
    char* end = nullptr;
    const long n = std::strtol(tabs.c_str(), &end, 10);
    // `*end` refuses trailing characters such as "8x"; a number too big for long comes back
    // clamped by strtol and fails the range.
    if (tabs.empty() || *end || n < 1 || n > 80)
      return "--tabs " + tabs + ": expected a number of columns from 1 to 80";
    options.tabStops = static_cast<int>(n);
  }
  return {};
}

}  // namespace pack
