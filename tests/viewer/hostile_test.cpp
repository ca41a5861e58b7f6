// Documents from strangers and archives: extreme sizes, markup at every edge, every selector.
// Whatever they hold, the viewer shows them and never crashes, hangs or busies itself.
#include <gtest/gtest.h>

#include "support/test_document.h"

namespace {

using testing_support::Session;
namespace keys = testing_support::keys;

void expectCalm(const Session& s, const std::string& what) {
  EXPECT_FALSE(s.console.spun()) << what;
  EXPECT_TRUE(s.ended || s.console.keysLeft() == 0 || s.console.outOfTicks()) << what;
}

TEST(Hostile, TheMostLinesADocumentHolds) {
  const std::string text(14885, '\n');
  Session s(text);
  EXPECT_EQ(s.viewer.doc.lineCount, 14886);
  s.press({keys::End, keys::Down, keys::PgUp, keys::Up, keys::F(1), keys::typed('f')});
  s.type("x").press({keys::Enter, keys::typed('n')}).type("9999").press({keys::Enter, keys::Home, keys::Esc});
  s.run();
  EXPECT_TRUE(s.ended);
  EXPECT_EQ(s.viewer.view.topLine, 0);
}

TEST(Hostile, TheLongestLine) {
  std::string line(59400, 'x');
  line.replace(59000, 3, "~#7");
  Session s("top\n" + line + "\n");
  EXPECT_LE(document::imageEnd(s.viewer.doc.textLength, s.viewer.doc.lineCount), 0x10000u);
  for (int i = 0; i < 60; ++i) s.press(keys::Right);
  s.press(keys::F(7));
  std::string panned, jumped;
  int offsetAfterJump = -1;
  s.console.beforeKey = [&](int read) {
    if (read == 60) panned = s.row(24);
    if (read == 61) {
      jumped = s.row(24);
      offsetAfterJump = s.viewer.view.columnOffset;
    }
  };
  s.press({keys::Down, keys::Right, keys::Left, keys::Esc});
  s.run();
  EXPECT_TRUE(s.ended);
  EXPECT_EQ(panned.substr(63, 16), "Row=0001,Col=021");  // panned as far as the keys go
  EXPECT_EQ(offsetAfterJump, 59000);
  EXPECT_EQ(jumped.substr(63, 16), "Row=0002,Col=001");  // the last three digits of 59,001
  // The offset compares signed: past 32,767 Right adds 20 unchecked and Left resets it to 0.
  EXPECT_EQ(s.viewer.view.columnOffset, 0);
}

TEST(Hostile, MarkupAtTheEdges) {
  const std::vector<std::string> endings = {"~",   "~/",   "~#",  "~1",    "~/H", "~/H{", "~/F{",
                                            "~/X", "~/X{", "~/{", "~/{ab", "~~",  "~/W",  "~/1"};
  for (const auto& end : endings) {
    for (const std::string& text : {"line\n" + end + "\nafter\n", "line\n" + end}) {
      Session s(text, {.commandsAllowed = false});
      s.press(keys::typed('k'), 5);
      s.press(keys::Esc, 10);
      s.run();
      expectCalm(s, end);
    }
  }
}

TEST(Hostile, EverySelector) {
  std::string text;
  for (int b = 0; b < 256; ++b) {
    if (b == '\n' || b == '\r') continue;
    text += "sel ~/" + std::string(1, static_cast<char>(b)) + "{arg}x\n";
  }
  text += "~/\n";  // CR as the selector, at the line's end
  for (const bool commands : {false, true}) {
    Session s(text, {.commandsAllowed = commands});
    for (int i = 0; i < 40; ++i) s.press(i % 3 ? keys::PgDn : keys::typed('x'), static_cast<uint32_t>(i * 50));
    s.press(keys::Esc, 5000);
    s.run();
    expectCalm(s, commands ? "with commands" : "without commands");
  }
}

TEST(Hostile, ControlBytesAreOnlyGlyphs) {
  const std::string bytes =
      "\x1b[2J \x1b]52;c;aGVsbG8=\x07 \x1bP1$r\x1b\\ \x1b \x07 " + std::string(1, '\0') + " \x7f \x9b";
  Session s(bytes + "\n");
  s.run();
  for (size_t i = 0; i < bytes.size(); ++i)
    EXPECT_EQ(s.console.cell(1, static_cast<int>(i)).character, static_cast<uint8_t>(bytes[i])) << i;
  EXPECT_EQ(s.console.bells(), 0);  // a BEL in the text is a glyph, not a sound
}

}  // namespace
