// The single-file page: the template with its script, the gzipped WebAssembly viewer and the
// gzipped document inlined as base64, which the page inflates with DecompressionStream.
#include "web_export.h"

#include <algorithm>

#include "document/image.h"
#include "gzip.h"
#include "html_text.h"
#include "sha256.h"

#ifdef VIEWER_WEB_PAGE
extern const unsigned char webPageTemplate[], webScript[], webWasmGzip[];
extern const unsigned long webPageTemplateSize, webScriptSize, webWasmGzipSize;
#endif

namespace web {

namespace {  // helpers of the page, which a build without it does not use

[[maybe_unused]] std::string asText(const unsigned char* bytes, unsigned long size) {
  return {reinterpret_cast<const char*>(bytes), size};
}

// Each @NAME@ of the template once, in one pass: what is put in is never looked at again.
[[maybe_unused]] std::string fill(const std::string& page,
                                  const std::vector<std::pair<std::string, std::string>>& values) {
  std::string out;
  size_t at = 0;
  for (;;) {
    const size_t open = page.find('@', at);
    const size_t close = open == std::string::npos ? open : page.find('@', open + 1);
    if (close == std::string::npos) break;
    const std::string name = page.substr(open + 1, close - open - 1);
    const auto value = std::find_if(values.begin(), values.end(), [&](const auto& v) { return v.first == name; });
    if (value == values.end()) {
      out += page.substr(at, close - at);
      at = close;
      continue;
    }
    out += page.substr(at, open - at) + value->second;
    at = close + 1;
  }
  return out + page.substr(at);
}

}  // namespace

bool pageAvailable() {
#ifdef VIEWER_WEB_PAGE
  return true;
#else
  return false;
#endif
}

Page documentPage(std::span<const uint8_t> image, const std::vector<console::KeyEvent>& keys) {
#ifdef VIEWER_WEB_PAGE
  const document::ReadResult read = document::readImage(image, "the document");
  if (!read.image) return {{}, read.error};
  std::string keyList = "[";
  for (const console::KeyEvent& k : keys)
    keyList += (keyList.size() > 1 ? "," : "") + std::string("[") + std::to_string(k.character) + "," +
               std::to_string(k.scan) + "]";
  keyList += "]";
  const std::string title = documentTitle(*read.image);
  // What every page holds alike, made once: a collection's site makes thousands.
  struct Fixed {
    std::string page, script, policy, wasm;
  };
  static const Fixed fixed = [] {
    Fixed f{asText(webPageTemplate, webPageTemplateSize),
            asText(webScript, webScriptSize),
            {},
            base64({webWasmGzip, webWasmGzipSize})};
    // The policy allows the template's one style sheet and the script, by their hashes, and compiling WebAssembly.
    const size_t style = f.page.find("<style>") + 7;
    f.policy = "default-src 'none'; script-src 'wasm-unsafe-eval' " + contentHash(f.script) + "; style-src " +
               contentHash(f.page.substr(style, f.page.find("</style>") - style));
    return f;
  }();
  return {fill(fixed.page, {{"TITLE", exports::escapeHtml(title.empty() ? "A document" : title)},
                            {"VERSION", VIEWER_VERSION},
                            {"WASM", fixed.wasm},
                            {"DOCUMENT", base64(gzip(image))},
                            {"KEYS", keyList},
                            {"POLICY", fixed.policy},
                            {"SCRIPT", fixed.script}}),
          {}};
#else
  (void)image;
  (void)keys;
  return {{},
          "this build carries no web page: its WebAssembly viewer was not built (that takes clang for "
          "wasm32-wasi, wasi-libc, libc++ for wasm32 and wasm-opt, and a build without sanitizers)"};
#endif
}

}  // namespace web
