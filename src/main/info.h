// One file described as one JSON object: whether it is a document, its title and lines.
#pragma once

#include <string>

namespace viewer_main {

struct InfoRecord {
  bool document = false;
  std::string json;  // one JSON object, no newline
};

InfoRecord describeFile(const std::string& path);

}  // namespace viewer_main
