// From an author's file to an image's text: the encoding found or given, the title's encoding,
// tabs, and the plain reading in which every '~' shows as itself.
#include "source_text.h"

#include <gtest/gtest.h>

#include "support/test_document.h"

namespace {

using pack::Encoding;

std::vector<uint8_t> bytesOf(std::string_view s) { return {s.begin(), s.end()}; }

TEST(SourceText, EncodingFoundOrGiven) {
  struct Case {
    std::string text, title;
    Encoding encoding;
    bool utf8;
    std::string bytes, titleBytes;  // the text's code page 437 bytes before CR LF lines, the title's
  };
  const std::vector<Case> cases = {
      {"caf\xC3\xA9", "t", Encoding::detect, true, "caf\x82", "t"},
      {"caf\x82", "t", Encoding::detect, false, "caf\x82", "t"},         // not UTF-8: code page 437
      {"caf\xC3\xA9", "t", Encoding::cp437, false, "caf\xC3\xA9", "t"},  // taken as it is
      {"plain", "Caf\xC3\xA9 \xE2\x98\xBA", Encoding::detect, true, "plain", "Caf\x82 \x01"},  // the title decides
      {"caf\x82", "Caf\xC3\xA9", Encoding::detect, false, "caf\x82", "Caf\xC3\xA9"},  // the title follows the text
      {"plain", "Caf\xC3\xA9", Encoding::utf8, true, "plain", "Caf\x82"},
      {"\xEF\xBB\xBFx", "t", Encoding::detect, true, "x", "t"},
      {"\xEF\xBB\xBFx", "t", Encoding::cp437, false, "\xEF\xBB\xBFx", "t"},
  };
  for (const Case& c : cases) {
    const pack::SourceText out = pack::convertSource(bytesOf(c.text), c.title, {.encoding = c.encoding});
    EXPECT_EQ(out.error, "") << c.text;
    EXPECT_EQ(out.utf8, c.utf8) << c.text;
    EXPECT_EQ(std::string(out.text.begin(), out.text.end()), c.bytes + "\r\n") << c.text;
    EXPECT_EQ(out.title, c.titleBytes) << c.text;
  }
  // A file name as the title is cut to the header row and keeps what it can, never refused.
  const auto named =
      pack::convertSource(bytesOf("caf\xC3\xA9"), std::string(90, 'n') + "\xE2\x82\xAC", {.titleGiven = false});
  EXPECT_EQ(named.error, "");
  EXPECT_EQ(named.title, std::string(80, 'n'));
  const auto forced = pack::convertSource(bytesOf("caf\x82"), "t", {.encoding = Encoding::utf8});
  EXPECT_EQ(forced.error, "line 1, column 4: bytes that are not UTF-8");
}

TEST(SourceText, PlainShowsEveryTilde) {
  struct Case {
    std::string text, packed;
  };
  const std::vector<Case> cases = {
      {"~/config", "~~/config"},
      {"~1E ~#5 ~#x ~{ ~~ a~b ~", "~~1E ~~~1F#5 ~~#x ~~{ ~~~ a~~b ~"},
      {"end~", "end~"},
  };
  for (const Case& c : cases) {
    const auto out = pack::plainText(bytesOf(c.text));
    EXPECT_EQ(std::string(out.begin(), out.end()), c.packed) << c.text;
    // Drawn, the packed line shows the text as it stands.
    testing_support::Session session(c.packed);
    session.run();
    EXPECT_EQ(session.rowStart(1, c.text.size()), c.text);
  }
  // Whatever multiple of 20 bytes a pan skips, no '~' of the plain text acts as markup.
  std::string line;
  for (int k = 0; k < 20; ++k) line += std::string(static_cast<size_t>(k), 'x') + "~/Q~1E~/X{ls}~#5~~/ ";
  const auto packed = pack::plainText(bytesOf(line + "\n"));
  std::string text(packed.begin(), packed.end());
  for (int pans = 0; pans * 20 < static_cast<int>(text.size()); ++pans) {
    testing_support::Session session(text + text);
    for (int k = 0; k < pans; ++k) session.press(testing_support::keys::Right);
    session.run();
    EXPECT_FALSE(session.ended) << pans;                                                        // no "~/Q" ever read
    for (int c = 0; c < 80; ++c) ASSERT_EQ(session.attribute(2, c), 0x1F) << pans << " " << c;  // no "~1E"
  }
  // Tabs are expanded before the '~' are doubled, so the stops follow the text as written.
  const auto out = pack::convertSource(bytesOf("~1\tx"), "t", {.tabStops = 4, .plain = true});
  EXPECT_EQ(std::string(out.text.begin(), out.text.end()), "~~1  x\r\n");
}

}  // namespace
