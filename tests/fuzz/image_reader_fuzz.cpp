// The image reader on arbitrary bytes: it refuses with a message, or gives a block that holds
// every invariant the rest of the viewer trusts.
#include <cstdlib>

#include "document/image.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const document::ReadResult read = document::readImage({data, size}, "fuzz.exe");
  if (!read.image) {
    if (read.error.rfind("fuzz.exe: ", 0) != 0) std::abort();
    return 0;
  }
  const document::DocumentImage& doc = *read.image;
  if (doc.lineCount < 1 || doc.lineTable.size() != doc.lineCount) std::abort();
  if (doc.lineTable.front() != 0 || doc.lineTable.back() != doc.textLength) std::abort();
  if (doc.text.size() != doc.textLength + 2u) std::abort();
  if (document::imageEnd(doc.textLength, doc.lineCount) > document::SegmentSize) std::abort();
  for (size_t i = 1; i < doc.lineTable.size(); ++i) {
    const uint32_t start = doc.lineTable[i - 1], next = doc.lineTable[i];
    if (next < start + 2 || doc.text[next - 2] != '\r' || doc.text[next - 1] != '\n') std::abort();
    for (uint32_t k = start; k + 2 < next; ++k)
      if (doc.text[k] == '\r' || doc.text[k] == '\n') std::abort();
  }
  return 0;
}
