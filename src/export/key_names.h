// Key sequences written out: "PgDn PgDn F1 'abc' Enter Ctrl+S Alt+U", for exports and scripts.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"

namespace exports {

struct KeyNames {
  std::vector<console::KeyEvent> keys;
  std::string error;  // the word that names no key
};

KeyNames parseKeyNames(std::string_view text);

}  // namespace exports
