// A file's identity: two names for one file (a link, a path through a symbolic link) share it.
#pragma once

#include <sys/types.h>

namespace vocab {

struct FileId {
  dev_t device = 0;
  ino_t inode = 0;
  bool operator==(const FileId&) const = default;
};

}  // namespace vocab
