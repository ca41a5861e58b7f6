#include "export/screen_export.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <map>

#include "export/key_names.h"
#include "export/page_font.h"
#include "support/export_check.h"
#include "support/png_check.h"
#include "support/test_document.h"

namespace {

using testing_support::Session;

// The first page of a small document with a colour code: the screen every format shows.
console::ScreenModel screen() {
  Session s(testing_support::makeDocument("plain ~4Ered \xC9\xCD\xBB <&>\n~C7blink\n", "Title"));
  s.run();
  return s.console.model();
}

TEST(ScreenExport, Text) {
  const std::string text = exports::exportText(screen());
  EXPECT_EQ(text.substr(0, text.find('\n')), std::string(37, ' ') + "Title");
  EXPECT_NE(text.find("\nplain red ╔═╗ <&>\nblink\n"), std::string::npos);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 25);
}

TEST(ScreenExport, Ansi) {
  const std::string ansi = exports::exportAnsi(screen());
  EXPECT_NE(ansi.find("\x1b[0;97;44mplain \x1b[0;93;41mred ╔═╗ <&>"), std::string::npos);
  EXPECT_NE(ansi.find("\x1b[0;37;41;5mblink"), std::string::npos);  // 0xC7: blink, red background
}

TEST(ScreenExport, Html) {
  const std::string html = exports::exportHtml(screen(), "A <title>");
  EXPECT_NE(html.find("<title>A &lt;title&gt;</title>"), std::string::npos);
  EXPECT_NE(html.find("<span style=\"color:#FFFF55;background:#AA0000\">red ╔═╗ &lt;&amp;&gt;"), std::string::npos);
  EXPECT_NE(html.find("<span class=\"b\" style=\"color:#AAAAAA;background:#AA0000\">blink"), std::string::npos);
}

TEST(ScreenExport, EveryExportIsUtf8WithoutStrayControls) {
  // A title that would retitle a terminal (OSC ... BEL) and bytes that are not UTF-8 alone.
  using namespace std::string_literals;
  const std::string hostileTitle =
      "\x1b]0;owned\x07 caf\x82 \x9b"
      "2J \x01\x7f";
  Session s(testing_support::makeDocument("\x1b[2J\x07\x00\x01\x7f\x80\x9b\xff\n"s, hostileTitle));
  s.run();
  std::string title;
  for (uint8_t b : s.viewer.doc.headerBuffer) title += static_cast<char>(b);
  const std::string html = exports::exportHtml(s.console.model(), title);
  for (const auto& [format, bytes] :
       {std::pair<std::string, std::string>{"txt", exports::exportText(s.console.model())},
        {"ansi", exports::exportAnsi(s.console.model())},
        {"html", html}})
    EXPECT_EQ(testing_support::exportFault(format, bytes), "") << format;
  EXPECT_NE(html.find("←]0;owned• café ¢2J ☺⌂ "), std::string::npos) << html.substr(0, 200);
  EXPECT_EQ(testing_support::exportFault("html", "<title>\x1b]0;x\x07"),
            "control byte 27 at byte 7");  // the check itself
}

TEST(ScreenExport, Png) {
  const std::vector<uint8_t> png = exports::exportPng(screen());
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_memory(&image, png.data(), png.size()));
  EXPECT_EQ(image.width, 640u);
  EXPECT_EQ(image.height, 400u);
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
  auto pixel = [&](int x, int y) {
    const uint8_t* p = &pixels[(static_cast<size_t>(y) * 640 + x) * 3];
    return static_cast<uint32_t>(p[0] << 16 | p[1] << 8 | p[2]);
  };
  EXPECT_EQ(pixel(0, 0), 0xAAAAAAu);               // the header bar, light grey
  EXPECT_EQ(pixel(639, 399), 0xAAAAAAu);           // the status bar
  EXPECT_EQ(pixel(600, 200), 0x0000AAu);           // the body, blue
  EXPECT_EQ(pixel(6 * 8 + 1, 16 + 1), 0xAA0000u);  // "red": a red background cell's corner
  int lit = 0;                                     // the '=' of the double line: some pixels in the text colour
  for (int y = 16; y < 32; ++y)
    for (int x = 11 * 8; x < 12 * 8; ++x) lit += pixel(x, y) == 0xFFFF55u;
  EXPECT_GT(lit, 4);
}

// Every level of zlib, and none, writes the same pixels: for a small document's screen, and for
// one of every character in every attribute. Level 0 is the stored file of systems without zlib.
TEST(ScreenExport, PngDeflatedAtEveryLevelHoldsTheStoredPixels) {
  console::ScreenModel everything;
  for (int r = 0; r < vocab::Rows; ++r)
    for (int c = 0; c < vocab::Columns; ++c)
      everything.cells[r][c] = {static_cast<uint8_t>(r * 80 + c), static_cast<uint8_t>((r * 80 + c) * 7 / 5)};
  for (const auto& [what, model] :
       {std::pair{"a small document", screen()}, {"every character and attribute", everything}}) {
    const std::vector<uint8_t> stored = exports::exportPng(model, charset::cp437Page(), 0);
    const testing_support::ReadPng want = testing_support::readPng(stored);
    ASSERT_EQ(want.fault, "") << what;
    EXPECT_EQ(stored.size(), 128533u) << what;  // 400 rows of 321 bytes in two stored blocks, and the chunks
    EXPECT_EQ(want.scanlines.size(), 400u * 321) << what;
    for (int level : {1, 3, 6, 9}) {
      const std::vector<uint8_t> deflated = exports::exportPng(model, charset::cp437Page(), level);
      const testing_support::ReadPng got = testing_support::readPng(deflated);
      ASSERT_EQ(got.fault, "") << what << ", level " << level;
      EXPECT_TRUE(got.scanlines == want.scanlines) << what << ", level " << level;
      EXPECT_TRUE(got.rgb == want.rgb) << what << ", level " << level;
      EXPECT_LT(deflated.size(), stored.size() / 3) << what << ", level " << level;
    }
  }
}

// A character looks the same on every page that has it: the glyph comes from the character, so a
// box or an accented letter is drawn pixel for pixel alike on 437, 850 and 866.
TEST(ScreenExport, EveryPageDrawsACharacterAsEveryOtherDoes) {
  std::map<char32_t, const uint8_t*> first;
  int shared = 0;
  for (const charset::CodePage& page : charset::codePages())
    for (int b = 1; b < 256; ++b) {
      const uint8_t* rows = exports::glyphRows(page, static_cast<uint8_t>(b));
      const auto [it, added] = first.emplace(page.glyphs[b], rows);
      if (!added) {
        ++shared;
        EXPECT_TRUE(std::equal(rows, rows + 16, it->second)) << page.number << " byte " << b;
      }
    }
  EXPECT_GT(shared, 13 * 200);  // ASCII and the boxes at least
  // Cyrillic and Greek letters have shapes of their own, not a stand-in's.
  const uint8_t* a = exports::glyphRows(*charset::findCodePage(866), 0xA4);  // д
  const uint8_t* omega = exports::glyphRows(*charset::findCodePage(737), 0xE0);
  const uint8_t* question = exports::glyphRows(charset::cp437Page(), '?');
  EXPECT_FALSE(std::equal(a, a + 16, question));
  EXPECT_FALSE(std::equal(omega, omega + 16, question));
}

TEST(KeyNames, Parsing) {
  const auto parsed = exports::parseKeyNames("PgDn  pgup F1 F10 'aB' Enter Ctrl+S Alt+U Esc x");
  ASSERT_EQ(parsed.error, "");
  const std::vector<console::KeyEvent> want = {{0, 0x51},   {0, 0x49},    {0, 0x3B},    {0, 0x44},
                                               {'a', 0x1E}, {'B', 0x30},  {0x0D, 0x1C}, {0x13, 0x1F},
                                               {0, 0x16},   {0x1B, 0x01}, {'x', 0x2D}};
  EXPECT_EQ(parsed.keys, want);
  EXPECT_EQ(exports::parseKeyNames("PgDn Bogus").error, "Bogus");
  EXPECT_EQ(exports::parseKeyNames("'open").error, "'open");
  EXPECT_EQ(exports::parseKeyNames("F11").error, "F11");
}

TEST(KeyNames, TheNamesOtherToolsUseAreAliases) {
  const std::vector<std::pair<const char*, const char*>> same = {
      {"PageUp", "PgUp"}, {"PageDown", "PgDn"}, {"Escape", "Esc"},    {"Return", "Enter"},
      {"Insert", "Ins"},  {"Delete", "Del"},    {"pagedown", "PGDN"}, {"ESCAPE", "esc"},
  };
  for (const auto& [alias, name] : same) {
    const auto parsed = exports::parseKeyNames(alias);
    EXPECT_EQ(parsed.error, "") << alias;
    EXPECT_EQ(parsed.keys, exports::parseKeyNames(name).keys) << alias;
  }
}

TEST(KeyNames, TypedCharactersBeyondAsciiAreTheirCodePage437Bytes) {
  struct Case {
    const char* text;
    std::vector<console::KeyEvent> keys;
  };
  const std::vector<Case> cases = {
      {"'brûlée'", {{'b', 0x30}, {'r', 0x13}, {0x96, 0}, {'l', 0x26}, {0x82, 0}, {'e', 0x12}}},
      {"é Ü", {{0x82, 0}, {0x9A, 0}}},  // one character alone is its key
      {"'½°'", {{0xAB, 0}, {0xF8, 0}}},
      {"'€'", {{0, 0}}},        // no code page 437 form: a key that types nothing, as at the terminal
      {"'\xE9'", {{0xE9, 0}}},  // a byte that is not UTF-8 (Latin-1's é) stands for itself
      {"'\xE0\x81\x81'", {{0xE0, 0}, {0x81, 0}, {0x81, 0}}},  // an overlong 'A' is three bytes, not 'A'
  };
  for (const Case& c : cases) {
    const auto parsed = exports::parseKeyNames(c.text);
    EXPECT_EQ(parsed.error, "") << c.text;
    EXPECT_EQ(parsed.keys, c.keys) << c.text;
  }
  EXPECT_EQ(exports::parseKeyNames("\xC3").keys, (std::vector<console::KeyEvent>{{0xC3, 0}}));  // alone, too
  EXPECT_EQ(exports::parseKeyNames("éé").error, "éé");  // two characters are no name
}

TEST(KeyNames, TheErrorNamesTheWordAndListsTheNames) {
  const std::string error = exports::keyNamesError(exports::parseKeyNames("PgDn PageUpp Esc"));
  EXPECT_EQ(error.rfind("\"PageUpp\" names no key; the keys are ", 0), 0u) << error;
  for (const char* name : {"Esc (Escape)", "Enter (Return)", "Space", "Tab", "Backspace", "Up", "Down", "Left", "Right",
                           "Home", "End", "PgUp (PageUp)", "PgDn (PageDown)", "Ins (Insert)", "Del (Delete)",
                           "F1 to F10", "Ctrl+A to Ctrl+Z", "Alt+A to Alt+Z", "'text'"})
    EXPECT_NE(error.find(name), std::string::npos) << name;
  EXPECT_EQ(error.find('\n'), std::string::npos);
  EXPECT_EQ(exports::keyNamesError(exports::parseKeyNames("F1 'abc")), "\"'abc\" has no closing quote");
  EXPECT_EQ(exports::keyNamesError(exports::parseKeyNames("F1 'abc'")), "");
}

}  // namespace
