// What every screen export must be: valid UTF-8 with no control byte outside the format's own.
#pragma once

#include <string>
#include <string_view>

namespace testing_support {

// Empty when `bytes` are valid UTF-8 whose only control bytes are the line ends and, for
// "ansi", the SGR sequences ESC [ digits and ';' m; otherwise what is wrong and where.
std::string exportFault(std::string_view format, std::string_view bytes);

}  // namespace testing_support
