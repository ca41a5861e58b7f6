// The converter on arbitrary text and titles: what it accepts, the reader takes back unchanged.
#include <cstdlib>
#include <string>

#include "document/image.h"
#include "image_writer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first byte picks a title length of 0 to 99, so 205 gives 5.
  const size_t titleLength = size ? data[0] % 100 : 0;
  // Also keeps the unsigned subtraction below from wrapping.
  if (size < 1 + titleLength) return 0;
  const std::string title(reinterpret_cast<const char*>(data + 1), titleLength);
  const pack::PreparedText prepared = pack::prepareText({data + 1 + titleLength, size - 1 - titleLength});
  if (!prepared.error.empty() || !pack::checkSize(prepared.text).empty()) return 0;
  const auto image = pack::buildImage(title, prepared.text);
  const document::ReadResult read = document::readImage(image, "fuzz");
  if (!read.image) std::abort();
  const auto text = read.image->textBytes();
  // Compares with the prepared text, not the raw input, since preparation may alter it. The
  // four-iterator form also catches a length difference.
  if (!std::equal(text.begin(), text.end(), prepared.text.begin(), prepared.text.end())) std::abort();
  if (read.image->headerBuffer != pack::centredTitle(title)) std::abort();
  return 0;
}
