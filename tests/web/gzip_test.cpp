// The page's gzip members inflate to the bytes they were made of, compressed or stored, at the
// sizes where stored blocks split.
#include "gzip.h"

#include <gtest/gtest.h>

#include <random>

#include "support/png_check.h"

namespace {

std::vector<uint8_t> inflated(const std::vector<uint8_t>& member) {
  std::vector<uint8_t> out;
  EXPECT_EQ(testing_support::inflateWhole(member, out, 15 + 16), "");  // whole, its trailer's CRC-32 and length right
  return out;
}

TEST(Gzip, MembersInflateToTheirBytes) {
  std::mt19937 rng(7);
  for (size_t size : {size_t{0}, size_t{1}, size_t{65535}, size_t{65536}, size_t{200000}}) {
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i % 7 == 0 ? rng() : 'a' + i % 3);
    const std::vector<uint8_t> stored = web::gzipStored(bytes);
    EXPECT_EQ(inflated(stored), bytes) << size << " bytes, stored";
    EXPECT_EQ(stored.size(), size + 18 + 5 * std::max<size_t>(1, (size + 65534) / 65535)) << size;
    EXPECT_EQ(inflated(web::gzip(bytes)), bytes) << size << " bytes, compressed";
  }
}

}  // namespace
