// The PNG export as the program writes it: deflated by the system's zlib, and in stored blocks,
// pixel for pixel the same, where zlib cannot be used (a libz.so.1 without zlib's functions).
#include <gtest/gtest.h>

#include <fstream>

#include "support/command_line.h"
#include "support/png_check.h"
#include "support/test_document.h"
#include "viewer_main.h"

namespace {

using testing_support::Ran;

std::span<const uint8_t> bytes(const std::string& s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

// 60 lines of ten colour codes each, of every background and foreground, over letters, shades and
// boxes: a screen that compresses about as badly as a document's can.
std::string colourfulText() {
  static const char* const glyphs[] = {"a", "b", "x", "y", "░", "▒", "▓", "█", "╔", "═", "╗", "¥"};
  std::string text;
  uint32_t next = 7;
  const auto draw = [&next](uint32_t n) {
    next = next * 1103515245u + 12345u;
    return (next >> 16) % n;
  };
  for (int line = 0; line < 60; ++line) {
    for (int k = 0; k < 10; ++k) {
      text += '~';
      text += "0123456789ABCDEF"[draw(16)];
      text += "0123456789ABCDEF"[draw(16)];
      for (int i = 0; i < 6; ++i) text += glyphs[draw(12)];
    }
    text += '\n';
  }
  return text;
}

Ran viewer(const std::vector<std::string>& args) { return testing_support::runMain(viewer_main::viewerMain, args); }

TEST(PngExport, DeflatedWhereZlibIsAndStoredWhereNot) {
  testing_support::Scratch scratch;
  const std::string colourful = scratch.path("colourful.txt");
  std::ofstream(colourful) << colourfulText();
  for (const auto& [what, args] : std::vector<std::pair<const char*, std::vector<std::string>>>{
           {"the tour's first screen", {"--export", "png"}},
           {"a screen of many colours", {"--export", "png", colourful}}}) {
    const Ran deflated = viewer(args);  // this program has zlib loaded
    const Ran spawned = testing_support::runProgram(VIEWER_PROGRAM, args);
    const Ran stored = testing_support::runProgram(VIEWER_PROGRAM, args, {"LD_LIBRARY_PATH=" NO_ZLIB_DIR});
    for (const Ran* ran : {&deflated, &spawned, &stored}) {
      EXPECT_EQ(ran->status, 0) << what << ": " << ran->err;
      EXPECT_EQ(ran->err, "") << what;
    }
    EXPECT_EQ(spawned.out, deflated.out) << what << ": the program finds the system's zlib itself";
    EXPECT_EQ(stored.out.size(), 128533u) << what;
    EXPECT_LT(deflated.out.size(), 128533u / 5) << what;
    const testing_support::ReadPng got = testing_support::readPng(bytes(deflated.out)),
                                   want = testing_support::readPng(bytes(stored.out));
    ASSERT_EQ(got.fault, "") << what;
    ASSERT_EQ(want.fault, "") << what;
    EXPECT_EQ(got.width, 640u);
    EXPECT_EQ(got.height, 400u);
    EXPECT_TRUE(got.scanlines == want.scanlines) << what;
    EXPECT_TRUE(got.rgb == want.rgb) << what;
  }
}

}  // namespace
