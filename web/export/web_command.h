// The web exports as the command lines run them: the file written, or one line on standard error.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace web {

// Writes the page of `image` to `out` (standard output when empty); `program` and `option` (the
// option that asked for it) start the error line. Returns the exit status: 0, or 1 when there
// is no page or the file cannot be written.
int writePage(std::string_view program, std::string_view option, std::span<const uint8_t> image,
              const std::string& keyNames, const std::string& out);

}  // namespace web
