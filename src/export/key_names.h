// Key sequences written out: "PgDn PgDn F1 'abc' Enter Ctrl+S Alt+U", for exports and scripts.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "charset/code_page.h"
#include "console/console.h"

namespace exports {

struct KeyNames {
  std::vector<console::KeyEvent> keys;
  std::string error;  // the word that names no key
};

// Names are matched in any letter case; a character beyond ASCII, alone or in quotes, is typed
// as the terminal types it: its byte on the document's code page.
KeyNames parseKeyNames(std::string_view text, const charset::CodePage& page = charset::cp437Page());

// One line for a user who gave `names`: why its word names no key, and the names there are;
// empty when every word names one.
std::string keyNamesError(const KeyNames& names);

}  // namespace exports
