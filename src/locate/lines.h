// Lines of the document as the locating commands read them.
#pragma once

#include <cstdint>

#include "document/image.h"

namespace locate {

inline uint32_t lineStart(const document::DocumentImage& doc, int line) {
  return doc.lineTable[static_cast<size_t>(line)];
}

// Bytes before the line's CR.
inline uint32_t lineLength(const document::DocumentImage& doc, int line) {
  return doc.lineTable[static_cast<size_t>(line) + 1] - lineStart(doc, line) - 2;
}

}  // namespace locate
