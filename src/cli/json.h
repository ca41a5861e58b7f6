// JSON strings as every JSON the programs write has them.
#pragma once

#include <string>
#include <string_view>

namespace cli {

// `utf8` quoted, with '"', '\' and every control character (C0, DEL and C1) escaped; `utf8`
// must be valid UTF-8.
void appendJsonString(std::string& out, std::string_view utf8);

}  // namespace cli
