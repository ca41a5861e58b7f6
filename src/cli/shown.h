// Text from users and files made safe for a terminal: control and bidirectional characters escaped.
#pragma once

#include <string>
#include <string_view>

namespace cli {

// True for characters a terminal would act on or that reorder a line: C0 and C1 controls, DEL,
// the bidirectional embeddings, overrides, isolates and marks, and the invisible format marks.
bool isUnsafe(char32_t c);

// `text` with every unsafe character shown as \xNN (below U+0080) or U+NNNN, and every byte that
// is not part of valid UTF-8 as \xNN; the rest stays as it is.
std::string shown(std::string_view text);

}  // namespace cli
