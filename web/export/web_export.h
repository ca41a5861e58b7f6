// `viewer --export web` and `viewer-pack --web`: a document as one HTML file that shows it in the
// browser with the viewer itself, built for WebAssembly; no network, and it opens from file://.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "console/console.h"

namespace web {

struct Page {
  std::string html;
  std::string error;  // one line, when there is no page
};

// Whether this build carries the page and its WebAssembly (built when the toolchain was there).
bool pageAvailable();

// The page for a document image; `keys` are queued before the reader's own.
Page documentPage(std::span<const uint8_t> image, const std::vector<console::KeyEvent>& keys = {});

}  // namespace web
