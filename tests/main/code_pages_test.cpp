// Documents in other code pages from end to end: a Russian, a Greek and a Polish text packed,
// brought back byte for byte, carried by a program and a page, and drawn in the page's glyphs.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <array>
#include <fstream>
#include <map>

#include "charset/code_page.h"
#include "document/appended.h"
#include "pack_main.h"
#include "support/command_line.h"
#include "support/test_document.h"
#include "viewer_main.h"

namespace {

using testing_support::Ran;
using testing_support::readAll;
using testing_support::Scratch;

Ran viewer(const std::vector<std::string>& args) { return testing_support::runMain(viewer_main::viewerMain, args); }
Ran pack(const std::vector<std::string>& args) { return testing_support::runMain(pack::packMain, args); }

void writeFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

struct Text {
  const char* name;
  unsigned page;
  std::string utf8;  // LF lines; the first is at most 80 characters
} texts[] = {
    {"russian", 866, "Съешь же ещё этих мягких французских булок, да выпей чаю.\nЁж и Щука: ЪЫЬ ЭЮЯ, ёжик.\n"},
    {"greek", 737, "Ξεσκεπάζω την ψυχοφθόρα βδελυγμία. Γειά σου κόσμε!\nΆΈΉΊΌΎΏ ϊϋ ΪΫ ώ.\n"},
    {"polish", 852, "Zażółć gęślą jaźń. Pchnąć w tę łódź jeża lub ośm skrzyń fig.\nŁÓDŹ, ŚĆ Ż Ą Ę Ń.\n"},
};

// The characters of a UTF-8 string.
std::u32string decode(const std::string& utf8) {
  std::u32string out;
  for (size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<uint8_t>(utf8[i]);
    const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t c = length == 1 ? lead : lead & (0x3F >> (length - 1));
    for (size_t k = 1; k < length; ++k) c = c << 6 | (static_cast<uint8_t>(utf8[i + k]) & 0x3F);
    out += c;
    i += length;
  }
  return out;
}

using Bitmap = std::array<uint8_t, 16>;

// The glyphs of the console fonts the build draws with, in its order, read here on their own:
// PSF1 with a Unicode table, the first font that has a character giving its glyph.
const std::map<char32_t, Bitmap>& consoleGlyphs() {
  static const std::map<char32_t, Bitmap> glyphs = [] {
    std::map<char32_t, Bitmap> all;
    for (const char* name : {"FullGreek", "Lat15", "Uni2", "Hebrew"}) {
      gzFile file = gzopen(("/usr/share/consolefonts/" + std::string(name) + "-VGA16.psf.gz").c_str(), "rb");
      if (!file) continue;
      std::vector<uint8_t> data;
      uint8_t buffer[65536];
      for (int n; (n = gzread(file, buffer, sizeof buffer)) > 0;) data.insert(data.end(), buffer, buffer + n);
      gzclose(file);
      const size_t count = data[2] & 1 ? 512 : 256;
      size_t at = 4 + count * 16;
      for (size_t g = 0; g < count && at + 1 < data.size(); at += 2) {
        const char32_t u = data[at] | data[at + 1] << 8;
        if (u == 0xFFFF) {
          ++g;
        } else if (u != 0xFFFE && !all.count(u)) {
          Bitmap bits;
          std::copy_n(data.begin() + static_cast<long>(4 + g * 16), 16, bits.begin());
          all[u] = bits;
        }
      }
    }
    return all;
  }();
  return glyphs;
}

// The lit pixels of each cell of a screen row in a PNG export, a bitmap a cell as the fonts hold them.
std::vector<Bitmap> rowBitmaps(const std::string& png, int row) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return {};
  image.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return {};
  auto pixel = [&](int x, int y) {
    const uint8_t* p = &pixels[(static_cast<size_t>(y) * 640 + static_cast<size_t>(x)) * 3];
    return p[0] << 16 | p[1] << 8 | p[2];
  };
  const int background = pixel(639, row * 16);  // the row's last cell is blank
  std::vector<Bitmap> cells(80);
  for (int c = 0; c < 80; ++c)
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 8; ++x)
        if (pixel(c * 8 + x, row * 16 + y) != background) cells[c][y] |= static_cast<uint8_t>(0x80 >> x);
  return cells;
}

// Packed with the page, each text comes back byte for byte; a DOS image does not carry the page
// (without --codepage it reads as 437), a program and a page do.
TEST(CodePageDocuments, PackedAndBroughtBackByteForByte) {
  Scratch f;
  const std::string fakeViewer = f.path("viewer-program");
  writeFile(fakeViewer, "a viewer program " + document::viewerMark() + "\n");
  for (const Text& t : texts) {
    const std::string page = std::to_string(t.page), source = f.path(std::string(t.name) + ".txt");
    const std::string image = f.path(std::string(t.name) + ".exe"), program = f.path(t.name);
    writeFile(source, t.utf8);
    const Ran packed = pack({"--codepage", page, "-o", image, source});
    EXPECT_EQ(packed.status, 0) << t.name << packed.err;
    EXPECT_NE(packed.err.find("viewer --codepage " + page), std::string::npos) << packed.err;
    EXPECT_EQ(viewer({"--codepage", page, "--extract", "--utf8", image}).out, t.utf8) << t.name;
    EXPECT_NE(viewer({"--extract", "--utf8", image}).out, t.utf8) << t.name;  // 437's glyphs
    EXPECT_EQ(viewer({"--codepage", "auto", "--extract", "--utf8", image}).out, t.utf8) << t.name;

    ASSERT_EQ(pack({"--codepage", page, "--native", "--viewer", fakeViewer, "-o", program, source}).status, 0);
    EXPECT_EQ(viewer({"--extract", "--utf8", program}).out, t.utf8) << t.name;
    EXPECT_EQ(viewer({"--export", "txt", "--all", program}).out.substr(0, t.utf8.find('\n') + 1),
              t.utf8.substr(0, t.utf8.find('\n') + 1))
        << t.name;
    // Every export shows the page's glyphs: the first word, in the page's letters.
    const std::string word = t.utf8.substr(0, t.utf8.find(' '));
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--export", "html", "--all", program},
                                                 {"--export", "html", program},
                                                 {"--export", "ansi", program},
                                                 {"--export", "txt", program},
                                                 {program}})
      EXPECT_NE(viewer(args).out.find(word), std::string::npos)
          << t.name << " " << args.size() << " arguments, " << args.front();
    // The text shown as it comes, read in the page.
    EXPECT_EQ(viewer({"--codepage", page, "--extract", "--utf8", source}).out, t.utf8) << t.name;
  }
}

// A program whose mark names a page this viewer does not know shows its document as 437.
TEST(CodePageDocuments, AnUnknownPageIs437) {
  Scratch f;
  writeFile(f.path("text"), "caf\x82\n");
  ASSERT_EQ(pack({"--cp437", "-q", "-o", f.path("doc.exe"), f.path("text")}).status, 0);
  const std::string image = readAll(f.path("doc.exe"));
  const std::vector<uint8_t> marked =
      document::withCodePageMark(std::vector<uint8_t>(image.begin(), image.end()), 1252);
  const std::string program = document::viewerMark();
  const auto trailer = document::makeTrailer(program.size(), marked.size());
  writeFile(f.path("program"),
            program + std::string(marked.begin(), marked.end()) + std::string(trailer.begin(), trailer.end()));
  EXPECT_EQ(viewer({"--extract", "--utf8", f.path("program")}).out, "caf\xC3\xA9\n");
}

// A word typed in --keys is its bytes on the document's page: the search finds it.
TEST(CodePageDocuments, TypedKeysAreThePagesBytes) {
  Scratch f;
  writeFile(f.path("russian.txt"), "первая строка\nвторая строка\nтретья: булок\n");
  writeFile(f.path("viewer-program"), document::viewerMark());
  ASSERT_EQ(pack({"--codepage", "866", "--native", "--viewer", f.path("viewer-program"), "-o", f.path("p"),
                  f.path("russian.txt")})
                .status,
            0);
  const std::string screen = viewer({"--export", "txt", "--keys", "F 'булок' Enter", f.path("p")}).out;
  EXPECT_NE(screen.find("Row=0003"), std::string::npos) << screen;
}

// The characters a page lacks are named with the page, and refuse the text unless stood in for.
TEST(CodePageDocuments, CheckNamesWhatThePageLacks) {
  Scratch f;
  writeFile(f.path("mixed.txt"), "Привет, café\n");
  const Ran check = pack({"--check", "--codepage", "866", f.path("mixed.txt")});
  EXPECT_EQ(check.status, 1);
  EXPECT_EQ(check.out, f.path("mixed.txt") + ":1:12: U+00E9 é has no code page 866 form\n");
  EXPECT_EQ(pack({"--check", "--codepage", "auto", f.path("mixed.txt")}).status, 1);  // no page has both
  writeFile(f.path("russian.txt"), "Привет\n");
  const Ran autoPage = pack({"--check", "--codepage", "auto", f.path("russian.txt")});
  EXPECT_EQ(autoPage.status, 0) << autoPage.out;
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--codepage", "1252", f.path("russian.txt")},
                                               {"--codepage", "", f.path("russian.txt")}}) {
    const Ran bad = pack(args);
    EXPECT_EQ(bad.status, 2);
    EXPECT_NE(bad.err.find("the code pages are 437, 737,"), std::string::npos) << bad.err;
    EXPECT_EQ(viewer(args).status, 2);
  }
}

// The PNG export draws each cell with the console font's glyph of the character the page gives
// its byte, and so does the page of a program made with the page.
TEST(CodePageDocuments, PngDrawsThePagesGlyphsFromTheConsoleFonts) {
  Scratch f;
  for (const Text& t : texts) {
    const std::string source = f.path(std::string(t.name) + ".txt"), image = f.path(std::string(t.name) + ".exe");
    writeFile(source, t.utf8);
    ASSERT_EQ(pack({"--codepage", std::to_string(t.page), "-q", "-o", image, source}).status, 0);
    const Ran png = viewer({"--codepage", std::to_string(t.page), "--export", "png", image});
    ASSERT_EQ(png.status, 0) << png.err;
    const std::vector<Bitmap> row = rowBitmaps(png.out, 1);  // the first line of text
    ASSERT_EQ(row.size(), 80u);
    const std::u32string line = decode(t.utf8.substr(0, t.utf8.find('\n')));
    for (size_t c = 0; c < line.size(); ++c) {
      const auto glyph = consoleGlyphs().find(line[c]);
      ASSERT_NE(glyph, consoleGlyphs().end()) << t.name << " U+" << std::hex << static_cast<uint32_t>(line[c]);
      EXPECT_EQ(row[c], glyph->second) << t.name << " column " << c;
    }
    // Shown as 437 the same bytes draw other glyphs.
    EXPECT_NE(rowBitmaps(viewer({"--export", "png", image}).out, 1), row) << t.name;
  }
}

}  // namespace
