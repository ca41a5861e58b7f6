// Writing the single-file page for viewer and viewer-pack.
#include "web_command.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>

#include "console/key_names.h"
#include "web_export.h"

namespace web {

// Both ways to fail before output, a bad key name and a document that gives no page, are settled
// before `out` is opened, so neither empties a file already there.
int writePage(std::string_view program, std::string_view option, std::span<const uint8_t> image,
              const std::string& keyNames, const std::string& out) {
  const console::KeyNames keys = console::parseKeyNames(keyNames);
  if (!keys.error.empty()) {
    std::cerr << program << ": --keys: \"" << keys.error << "\" names no key\n";
    return 1;
  }
  const Page page = documentPage(image, keys.keys);
  if (!page.error.empty()) {
    std::cerr << program << ": " << option << ": " << page.error << "\n";
    return 1;
  }
  if (out.empty()) {
    // Flushed so that a failed write shows in the stream's state before the exit status is taken
    // from it.
    std::cout << page.html << std::flush;
    return std::cout ? 0 : 1;
  }
  std::ofstream file(out, std::ios::binary | std::ios::trunc);
  file << page.html;
  // Closing writes out what is still buffered, so the one test below covers a failed open, write
  // or final flush.
  file.close();
  if (file) return 0;
  std::cerr << program << ": " << out << ": cannot write: " << std::strerror(errno) << "\n";
  return 1;
}

}  // namespace web
