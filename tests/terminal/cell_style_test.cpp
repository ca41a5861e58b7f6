// A cell's look on a terminal without Unicode glyphs, for a document in another code page.
#include "terminal/cell_style.h"

#include <gtest/gtest.h>

#include "terminal/capabilities.h"
#include "terminal/frame_diff.h"

namespace {

// Where the terminal cannot show the page's glyphs, a box or a sign that code page 437 also has
// takes 437's stand-in, and a letter 437 lacks a question mark; Unicode shows the page's glyph.
TEST(CellStyle, AnotherPagesGlyphsAndTheirStandIns) {
  terminal::Capabilities caps;
  std::string problem;
  ASSERT_TRUE(terminal::Capabilities::load("xterm-256color", caps, problem)) << problem;
  const terminal::Sequences seq(caps);
  terminal::StyleOptions options;
  options.page = charset::findCodePage(866);
  const terminal::CellStyle unicode(options, seq);
  EXPECT_EQ(unicode(0xA4, 0x07).glyph, U'д');
  EXPECT_EQ(unicode(0xC4, 0x07).glyph, U'─');
  options.unicodeGlyphs = false;  // a terminal that draws these glyphs two columns wide
  const terminal::CellStyle ascii(options, seq);
  EXPECT_EQ(ascii(0xA4, 0x07).glyph, U'?');
  EXPECT_EQ(ascii(0xC4, 0x07).glyph, U'-');
  EXPECT_EQ(ascii(0xF8, 0x07).glyph, U'o');  // ° on both pages: 437's stand-in for it
  EXPECT_EQ(ascii(0x01, 0x07).glyph, U'o');  // ☺, the same on every page
  EXPECT_EQ(ascii('A', 0x07).glyph, U'A');
}

}  // namespace
