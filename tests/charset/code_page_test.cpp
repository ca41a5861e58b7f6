// The code pages: every table against glibc's converters, the way back from Unicode, and the guess.
#include "charset/code_page.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "charset/cp437.h"
#include "charset/guess.h"

namespace {

// What glibc's own converter gives for `byte` on the page, or U+FFFD where it gives nothing.
char32_t iconvGlyph(unsigned page, uint8_t byte) {
  const iconv_t converter = iconv_open("UTF-32LE", ("CP" + std::to_string(page)).c_str());
  if (converter == reinterpret_cast<iconv_t>(-1)) return 0;
  char in[1] = {static_cast<char>(byte)};
  unsigned char out[8] = {};
  char *inPtr = in, *outPtr = reinterpret_cast<char*>(out);
  size_t inLeft = 1, outLeft = sizeof out;
  const bool ok = iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1) && outLeft == 4;
  iconv_close(converter);
  return ok ? static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24) : 0xFFFD;
}

// The text as the page's bytes, as viewer-pack would write it.
std::vector<uint8_t> bytesOn(unsigned page, const std::string& utf8) {
  const charset::FromUtf8 converted = charset::fromUtf8(utf8, nullptr, *charset::findCodePage(page));
  EXPECT_EQ(converted.unmappableCount, 0u) << page;
  return converted.bytes;
}

TEST(CodePages, EveryPageGlibcHas) {
  std::vector<unsigned> numbers;
  for (const charset::CodePage& page : charset::codePages()) numbers.push_back(page.number);
  EXPECT_EQ(numbers, (std::vector<unsigned>{437, 737, 775, 850, 852, 855, 857, 860, 861, 862, 863, 865, 866, 869}));
  EXPECT_EQ(&charset::cp437Page(), charset::findCodePage(437));
  EXPECT_EQ(charset::findCodePage(1252), nullptr);
  EXPECT_EQ(&charset::codePageOr437(1252), &charset::cp437Page());
}

// Each table against glibc's converter, byte by byte; the control positions are the PC's glyphs,
// the same on every page.
TEST(CodePages, EveryTableIsGlibcsWithThePcsControlGlyphs) {
  for (const charset::CodePage& page : charset::codePages())
    for (int b = 0; b < 256; ++b) {
      const bool control = b < 0x20 || b == 0x7F;
      const char32_t want = control ? charset::cp437[b] : iconvGlyph(page.number, static_cast<uint8_t>(b));
      EXPECT_EQ(static_cast<uint32_t>(page.glyphs[b]), static_cast<uint32_t>(want)) << page.number << " byte " << b;
    }
  EXPECT_EQ(charset::findCodePage(866)->glyphs[0x80], U'А');
  EXPECT_EQ(charset::findCodePage(737)->glyphs[0x80], U'Α');
  EXPECT_EQ(charset::findCodePage(852)->glyphs[0xA5], U'ą');
  EXPECT_EQ(charset::findCodePage(862)->glyphs[0x80], U'א');
  EXPECT_EQ(charset::findCodePage(869)->glyphs[0x80], U'\uFFFD');  // one that glibc leaves unassigned
}

// Every byte's glyph goes to UTF-8 and comes back as the same byte, on every page; the exceptions
// are the unassigned bytes and a control position whose glyph the page also has as a letter or sign.
TEST(CodePages, EveryGlyphComesBackAsItsByte) {
  for (const charset::CodePage& page : charset::codePages()) {
    std::vector<uint8_t> all;
    for (int b = 1; b < 256; ++b)
      if (b != '\r' && b != '\n') all.push_back(static_cast<uint8_t>(b));
    const charset::FromUtf8 back = charset::fromUtf8(charset::toUtf8(all, page), nullptr, page);
    ASSERT_TRUE(back.error.empty()) << page.number;
    size_t unassigned = 0;
    for (uint8_t b : all) unassigned += page.glyphs[b] == 0xFFFD;
    EXPECT_EQ(back.unmappableCount, unassigned) << page.number;
    for (size_t i = 0, j = 0; i < all.size(); ++i) {
      if (page.glyphs[all[i]] == 0xFFFD) continue;
      const uint8_t b = all[i], got = back.bytes.at(j++);
      if (got != b) {
        EXPECT_LT(b, 0x20) << page.number;  // § on 850: 0x15 comes back as 0xF5, the page's own
        EXPECT_EQ(page.glyphs[got], page.glyphs[b]) << page.number;
      }
    }
  }
}

TEST(CodePages, TheWayBackPrefersThePagesOwnByte) {
  struct Case {
    unsigned page;
    char32_t c;
    int byte;  // -1: none
  } cases[] = {
      {437, U'§', 0x15}, {850, U'§', 0xF5}, {850, U'¶', 0xF4}, {437, U'☺', 0x01},    {866, U'☺', 0x01},
      {866, U'я', 0xEF}, {866, U'é', -1},   {437, U'я', -1},   {869, U'\uFFFD', -1}, {852, U' ', 0x20},
  };
  for (const Case& c : cases) {
    const auto b = charset::byteFor(*charset::findCodePage(c.page), c.c);
    EXPECT_EQ(b ? *b : -1, c.byte) << c.page << " U+" << std::hex << static_cast<uint32_t>(c.c);
  }
}

TEST(CodePages, NamedInAnOption) {
  std::string error;
  EXPECT_EQ(charset::codePageNamed("866", error), charset::findCodePage(866));
  for (const char* bad : {"", "8666", "1252", "cp866", "-866", "866 "}) {
    error.clear();
    EXPECT_EQ(charset::codePageNamed(bad, error), nullptr) << bad;
    EXPECT_EQ(error, "the code pages are 437, 737, 775, 850, 852, 855, 857, 860, 861, 862, 863, 865, 866, 869") << bad;
  }
}

// A Russian, a Greek and a Polish text in their pages, a Hebrew one, and texts of code page 437:
// the guess names the page and is sure of it where the bytes say so.
TEST(CodePageGuess, NamesThePageOfTheWords) {
  const std::string russian =
      "Съешь же ещё этих мягких французских булок, да выпей чаю. Широкая электрификация южных губерний.\r\n";
  const std::string greek = "Ξεσκεπάζω την ψυχοφθόρα βδελυγμία. Γειά σου κόσμε, αυτό είναι ελληνικό κείμενο.\r\n";
  const std::string polish = "Zażółć gęślą jaźń. Pchnąć w tę łódź jeża lub ośm skrzyń fig. Łódź i Gdańsk.\r\n";
  const std::string hebrew = "שלום עולם, זהו טקסט בעברית.\r\n";
  const std::string french = "Le café est prêt à côté de l'élève; garçon, où est le thé?\r\n";
  const std::string boxes = "╔══════════╗\r\n║ Contents ║\r\n╚══════════╝\r\n";
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    unsigned page;
    double atLeast;  // the least confidence that will do
  } cases[] = {
      {"Russian in 866", bytesOn(866, russian), 866, 0.5},
      {"Russian in 855", bytesOn(855, russian), 855, 0.5},
      {"Greek in 737", bytesOn(737, greek), 737, 0.5},
      {"Greek in 869", bytesOn(869, greek), 869, 0.3},
      {"Polish in 852", bytesOn(852, polish), 852, 0.3},
      // Right, but unsure: the same bytes are Russian or Greek in capitals on 866 and 737.
      {"Hebrew in 862", bytesOn(862, hebrew), 862, 0.0},
      {"French and boxes in 437", bytesOn(437, french + boxes + french), 437, 0.0},
      {"boxes alone in 437", bytesOn(437, boxes), 437, 0.0},
      {"ASCII", bytesOn(437, "Plain text, nothing more.\r\n"), 437, 0.0},
      {"nothing", {}, 437, 0.0},
  };
  for (const Case& c : cases) {
    const charset::CodePageGuess guess = charset::guessCodePage(c.bytes);
    EXPECT_EQ(guess.page, c.page) << c.name;
    EXPECT_GE(guess.confidence, c.atLeast) << c.name;
    EXPECT_LE(guess.confidence, 1.0) << c.name;
  }
  // Bytes that say nothing say so.
  EXPECT_EQ(charset::guessCodePage(bytesOn(437, "ASCII")).confidence, 0.0);
  // The built-in tour, with its boxes, blocks and signs, is 437.
  std::ifstream tour(TOUR_TEXT, std::ios::binary);
  const std::vector<uint8_t> tourBytes((std::istreambuf_iterator<char>(tour)), std::istreambuf_iterator<char>());
  ASSERT_FALSE(tourBytes.empty());
  EXPECT_EQ(charset::guessCodePage(tourBytes).page, 437);
}

}  // namespace

// The guess reads only the words that hold bytes beyond ASCII: English prose around them, cut
// from them by a space or a sign, changes neither the page nor how sure it is, whether the
// bytes start, end or sit inside a word or glue a sign to one.
TEST(CodePageGuess, ProseAroundTheWordsChangesNothing) {
  const std::string prose = "Plain English words, (and) signs: 1, 2; 3.\r\n";
  for (const auto& [page, text] : std::vector<std::pair<unsigned, std::string>>{
           {866, "Съешь же ещё этих мягких булок"},
           {852, "Zażółć gęślą jaźń, łódź"},
           {437, "é café ╔═╗ x═ ═y ±"},
       }) {
    const std::vector<uint8_t> alone = bytesOn(page, text), around = bytesOn(page, prose + text + "." + prose);
    const charset::CodePageGuess a = charset::guessCodePage(alone), b = charset::guessCodePage(around);
    EXPECT_EQ(a.page, b.page) << text;
    EXPECT_DOUBLE_EQ(a.confidence, b.confidence) << text;
  }
}
