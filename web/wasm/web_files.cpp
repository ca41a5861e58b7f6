// Downloads and the print dialog in place of files and printers.
#include "web_files.h"

#include "imports.h"

namespace web {

int WebFiles::create(const std::string& name) {
  // The download takes the last part of a path: a browser saves where its user says.
  const size_t cut = name.find_last_of("/\\:");
  std::string base = cut == std::string::npos ? name : name.substr(cut + 1);
  if (base.empty()) return -1;
  open_[next_] = {std::move(base), {}};
  return next_++;
}

ssize_t WebFiles::write(int fd, const void* bytes, size_t count) {
  const auto it = open_.find(fd);
  if (it == open_.end()) return -1;
  const auto* p = static_cast<const uint8_t*>(bytes);
  it->second.bytes.insert(it->second.bytes.end(), p, p + count);
  return static_cast<ssize_t>(count);
}

bool WebFiles::truncate(int fd, off_t length) {
  const auto it = open_.find(fd);
  if (it == open_.end() || length < 0) return false;
  it->second.bytes.resize(static_cast<size_t>(length));
  return true;
}

bool WebFiles::close(int fd) {
  const auto it = open_.find(fd);
  if (it == open_.end()) return false;
  pageDownload(it->second.name.data(), it->second.name.size(), it->second.bytes.data(), it->second.bytes.size());
  open_.erase(it);
  return true;
}

bool WebFiles::spool(const std::string&, const std::string& text, const output::StopWaiting&) {
  pagePrint(text.data(), text.size());
  return true;
}

}  // namespace web
