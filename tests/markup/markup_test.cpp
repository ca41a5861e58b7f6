// The markup reader token by token: what each '~' starts, where each token ends, and the
// directives with their arguments, on lines that end as the text does (CR LF) or at its end.
#include "markup/markup.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace {

// The tokens of `line` up to its line end, each written as a short word, and where the reader stopped.
std::string tokensOf(const std::string& line, uint32_t* stopped = nullptr) {
  const markup::Text text(reinterpret_cast<const uint8_t*>(line.data()), line.size());
  markup::Reader reader(text, 0);
  std::string out;
  for (;;) {
    const markup::Token t = reader.next();
    char value[8];
    std::snprintf(value, sizeof value, "%02X", t.value);
    if (!out.empty()) out += ' ';
    switch (t.kind) {
      case markup::Kind::glyph: out += std::string(1, static_cast<char>(t.value)); break;
      case markup::Kind::halfColour: out += std::string("half:") + static_cast<char>(t.value); break;
      case markup::Kind::colour: out += std::string("colour:") + value; break;
      case markup::Kind::anchor: out += std::string("anchor:") + value; break;
      case markup::Kind::directive: {
        const markup::Directive& d = reader.directive();
        out += std::string("dir:") + value;
        if (d.braced) out += "{" + line.substr(d.argument, d.length) + (d.closed ? "}" : "");
        break;
      }
      case markup::Kind::lineEnd:
        out += std::string("end:") + value;
        if (stopped) *stopped = reader.position();
        return out;
    }
  }
}

TEST(MarkupReader, WhatEachTildeStarts) {
  struct Case {
    const char* line;
    const char* tokens;
  } cases[] = {
      {"a~~b\r\n", "a ~ b end:0D"},
      {"~~~1Eb\r\n", "~ colour:1E b end:0D"},  // the third '~' starts markup again
      {"~1e~Fa\r\n", "colour:1E colour:FA end:0D"},
      {"~1zq\r\n", "half:1 z q end:0D"},  // one hex digit: the '~' dropped, the digit shown
      {"~zq\r\n", "~ z q end:0D"},
      {"~{q\r\n", "{ q end:0D"},
      {"~#5t~#x\r\n", "anchor:35 t anchor:78 end:0D"},
      {"ab~#\r\n", "a b anchor:0D end:0A"},  // the '#' and the CR skipped, the LF ends the line
      {"ab~\r\n", "a b ~ end:0D"},
      {"~G~g~:~@~`~\xB0\r\n", "~ G ~ g ~ : ~ @ ~ ` ~ \xB0 end:0D"},  // the bytes around the hex digits are none
      {"\t\x01\xFF\n", "\t \x01 \xFF end:0A"},                       // every byte but CR, LF and '~' is a glyph
      {"~", "~ end:0D"},                                             // past the end every read is a CR
      {"~1", "half:1 end:0D"},
      {"~#", "anchor:0D end:0D"},
  };
  for (const auto& c : cases) EXPECT_EQ(tokensOf(c.line), c.tokens) << c.line;
}

TEST(MarkupReader, DirectivesTakeTheirSelectorAndArgument) {
  struct Case {
    const char* line;
    const char* tokens;
  } cases[] = {
      {"~/Sa~/u~/5\r\n", "dir:53 a dir:75 dir:35 end:0D"},
      {"~/H{head}x\r\n", "dir:48{head} x end:0D"},
      {"~/Hxy\r\n", "dir:48 y end:0D"},                   // the byte after H, F or X is consumed whatever it is
      {"~/F{a~1E\nb}c\r\n", "dir:46{a~1E\nb} c end:0D"},  // an argument takes '~' and LF as they are
      {"~/X{ls\r\nnext\r\n", "dir:58{ls end:0A"},         // no '}': the CR ends it, the LF the line
      {"~/{find}\r\n", "dir:7B{find} end:0D"},
      {"~/{}\r\n", "dir:7B{} end:0D"},
      {"~/S{x}\r\n", "dir:53 { x } end:0D"},  // other selectors take no argument
      {"ab~/\r\n", "a b dir:0D end:0A"},      // the CR is the selector, the LF ends the line
      {"~/H\r\n", "dir:48 end:0A"},
  };
  for (const auto& c : cases) EXPECT_EQ(tokensOf(c.line), c.tokens) << c.line;

  uint32_t stopped = 0;
  tokensOf("~/X{ls", &stopped);  // an argument past the text's end ends at the first CR read there
  EXPECT_EQ(stopped, 8u);
  const std::string line = "~/X{" + std::string(200, 'c') + "}";
  const markup::Directive d = markup::readDirective({reinterpret_cast<const uint8_t*>(line.data()), line.size()}, 1);
  EXPECT_EQ(d.argument, 4u);
  EXPECT_EQ(d.length, 200u);  // the reader keeps no bound; each directive cuts its own
  EXPECT_EQ(d.end, line.size());
}

TEST(MarkupReader, HexDigitsAndColourCodes) {
  for (int b = 0; b < 256; ++b) {
    const bool hex = std::isxdigit(b) != 0;  // the C locale's: ASCII alone
    EXPECT_EQ(markup::isHexDigit(static_cast<uint8_t>(b)), hex) << b;
    if (hex) {
      EXPECT_EQ(markup::hexValue(static_cast<uint8_t>(b)), std::stoi(std::string(1, char(b)), nullptr, 16));
    }
  }
  const std::string text = "~4e~xB~1";
  const markup::Text t(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  EXPECT_EQ(markup::colourAt(t, 1), 0x4E);
  EXPECT_EQ(markup::colourAt(t, 3), -1);
  EXPECT_EQ(markup::colourAt(t, 5), -1);
  EXPECT_EQ(markup::colourAt(t, 7), -1);  // the digit before the end: past it a CR
}

}  // namespace
