// Every byte out through a write call that may take fewer than it is given.
#pragma once

#include <sys/types.h>

#include <cerrno>
#include <cstddef>

namespace vocab {

// Hands `count` bytes to `write(bytes, count)`, a call that answers as write(2) does, until it
// has taken them all, carrying on after short writes and interrupted calls; false with errno set
// once it fails, or takes nothing (EIO).
template <typename Write>
bool writeAll(Write&& write, const void* bytes, size_t count) {
  const char* p = static_cast<const char*>(bytes);
  while (count > 0) {
    const ssize_t n = write(p, count);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    p += n;
    count -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace vocab
