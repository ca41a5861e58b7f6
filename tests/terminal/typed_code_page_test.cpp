// A character typed at the terminal arrives as its byte on the document's code page.
#include <gtest/gtest.h>

#include "terminal/key_decoder.h"

namespace {

TEST(KeyDecoder, TypedCharactersAreTheirBytesOnThePage) {
  struct Case {
    unsigned page;
    const char* typed;
    int character;  // 0: no PC key types it there
  } cases[] = {
      {866, "д", 0xA4}, {866, "Я", 0x9F}, {737, "ω", 0xE0}, {852, "ł", 0x88}, {852, "é", 0x82},
      {437, "é", 0x82}, {437, "д", 0},    {866, "é", 0},    {862, "א", 0x80}, {866, "a", 'a'},
  };
  for (const Case& c : cases) {
    const auto decoded = terminal::decodeKey(c.typed, true, *charset::findCodePage(c.page));
    ASSERT_TRUE(decoded.key) << c.page << " " << c.typed;
    EXPECT_EQ(decoded.key->character, c.character) << c.page << " " << c.typed;
    EXPECT_EQ(decoded.consumed, std::string(c.typed).size()) << c.page << " " << c.typed;
  }
}

}  // namespace
