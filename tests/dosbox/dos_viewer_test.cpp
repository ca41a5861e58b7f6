// The DOS viewer inside packed images: the assembled block, and runs in DOSBox side by side
// with the Linux build on the virtual console, screen for screen at every key read.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "document/image.h"
#include "document/layout.h"
#include "export/key_names.h"
#include "image_writer.h"
#include "support/test_document.h"

namespace {

using namespace testing_support;
using console::KeyEvent;
using document::fileOffset;

// Checks the viewer program packed into images in two ways: by its bytes at fixed addresses, and
// by what it shows when it runs. For a run, steps turns key names into keys and pauses,
// runInDosbox writes them beside the image and parses the recorded screens, and runOnLinux plays
// the same steps to a Session. Both sides record screens in one byte layout, so expectSameScreens
// can compare them as strings. The tests that need DOSBox skip themselves where it is missing or
// in a sanitizer build; those of the block run regardless.
std::vector<uint8_t> packText(std::string_view text, std::string_view title = "Test") {
  const auto prepared = pack::prepareText(std::vector<uint8_t>(text.begin(), text.end()));
  return pack::buildImage(title, prepared.text);
}

// Low byte first, as the x86 stores the operands that the block test reads from the entry stub.
uint16_t word(std::span<const uint8_t> bytes, uint32_t at) {
  return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

// ---- The assembled block ----

TEST(DosViewerBlock, FillsTheImageUpToTheTextWithTheFixedRegionsInPlace) {
  const std::span<const uint8_t> program = pack::viewerProgram();
  // An assertion that stops the test, because the reads by address below index the block without
  // checking its size.
  ASSERT_EQ(program.size(), document::TextBase - 0x100);
  // The block's first byte lies at address 0x100, so an address less 0x100 is its index in the
  // program.
  auto at = [&](uint32_t address, size_t n) {
    return std::string(program.begin() + (address - 0x100), program.begin() + (address - 0x100 + n));
  };
  EXPECT_EQ(at(document::PressAnyKeyMessage, document::pressAnyKeyText.size()), document::pressAnyKeyText);
  EXPECT_EQ(at(document::WrongVideoModeMessage, document::wrongVideoModeText.size()), document::wrongVideoModeText);
  // The per-document fields and the banner stay zero for viewer-pack to fill.
  EXPECT_EQ(at(document::Banner, document::BannerSize), std::string(document::BannerSize, '\0'));
  EXPECT_EQ(at(document::HeaderBufferAddress, document::HeaderBufferSize),
            std::string(document::HeaderBufferSize, '\0'));
  EXPECT_EQ(at(document::TextLengthAddress, 6), std::string(6, '\0'));
  // The entry stub: mov sp, top (inside the block kept while a command runs); call the viewer.
  EXPECT_EQ(program[0], 0xBC);
  // The operand of the mov follows its opcode byte, low byte first. The stack top must lie above
  // the six bytes at TextLengthAddress and not above the start of the text, or pushes would
  // overwrite one or the other.
  const uint16_t stackTop = word(program, 1);
  EXPECT_GT(stackTop, document::TextLengthAddress + 6);
  EXPECT_LE(stackTop, document::TextBase);
  EXPECT_EQ(program[3], 0xE8);
  // The call sits at 0x103 and is three bytes long, so its displacement counts from 0x106: a
  // displacement of 0x0200 leads to 0x0306. The cast wraps the sum to 16 bits as the processor
  // does.
  const uint16_t target = static_cast<uint16_t>(0x106 + word(program, 4));
  // The viewer's entry has to lie between the end of the fixed messages and the header buffer.
  EXPECT_GE(target, document::WrongVideoModeMessage + document::wrongVideoModeText.size());
  EXPECT_LT(target, document::HeaderBufferAddress);
}

TEST(DosViewerBlock, ImagesDifferOnlyInTheirOwnFields) {
  // Title, length and number of lines all differ, so a field that depends on the document shows up
  // as a difference outside the two excepted ranges.
  const auto one = packText("one\n", "First");
  const auto two = packText("a longer text\nof two lines\n", "Second title");
  for (uint32_t address = 0x100; address < document::TextBase; ++address) {
    const bool perDocument = (address >= document::HeaderBufferAddress &&
                              address < document::HeaderBufferAddress + document::HeaderBufferSize) ||
                             (address >= document::TextLengthAddress && address < document::TextLengthAddress + 6);
    if (perDocument) continue;
    ASSERT_EQ(one[fileOffset(address)], two[fileOffset(address)]) << std::hex << address;
    // The banner must be the same in both images but cannot match the program block, where it is
    // still zero until an image is packed.
    if (address < document::Banner || address >= document::Banner + document::BannerSize) {
      ASSERT_EQ(one[fileOffset(address)], pack::viewerProgram()[address - 0x100]) << std::hex << address;
    }
  }
}

// ---- Runs in DOSBox ----

// A key, or a pause of `ticks` BIOS ticks before the next one.
struct Step {
  // Used only when ticks is 0; a Step with ticks set is a pause, and its key is ignored.
  KeyEvent key{};
  uint8_t ticks = 0;
};

constexpr size_t RecordSize = 4002;  // 80 x 25 cells, then the cursor row and column

struct Recording {
  std::vector<std::string> screens;  // one at every key read, and one after the end
  // Stays -1 when the recording has no proper trailer, so a run that broke off fails the checks
  // for exit code 0.
  int exitCode = -1;
  int idleCalls = 0;  // times the program gave its time slice away
};

Recording parse(const std::string& bytes) {
  Recording r;
  size_t i = 0;
  // Takes whole screens as long as they fit. A file of 8007 bytes holds two screens of 4002 and
  // the three bytes of the trailer.
  for (; i + RecordSize <= bytes.size(); i += RecordSize) r.screens.push_back(bytes.substr(i, RecordSize));
  // The trailer is the exit code and the idle count, low byte first: 2C 01 means 300 calls. Any
  // other number of bytes left over leaves the defaults in place.
  if (i + 3 == bytes.size()) {
    r.exitCode = static_cast<uint8_t>(bytes[i]);
    r.idleCalls = static_cast<uint8_t>(bytes[i + 1]) | static_cast<uint8_t>(bytes[i + 2]) << 8;
  }
  return r;
}

// The sanitizer build's skip macro does not call this, hence the attribute against an
// unused-function warning.
[[maybe_unused]] bool haveDosbox() { return std::system("command -v dosbox >/dev/null 2>&1") == 0; }

// Runs the image in DOSBox through keyfeed.com; `machine` svga_s3 (mode 3) or hercules (mode 7).
// Files named in `files` are put in the DOS folder before the run and read back after it.
Recording runInDosbox(const std::vector<uint8_t>& image, const std::vector<Step>& steps,
                      const std::string& machine = "svga_s3", const std::string& feedArguments = "",
                      std::map<std::string, std::string>* files = nullptr) {
  Scratch scratch;
  if (files)
    for (const auto& [name, content] : *files) std::ofstream(scratch.path(name), std::ios::binary) << content;
  // The stream is a temporary, so the file is flushed and closed at the end of the statement,
  // before DOSBox starts.
  std::ofstream(scratch.path("DOC.EXE"), std::ios::binary)
      .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  std::string keys;
  for (const Step& s : steps) {
    // Each step takes two bytes: FF and the ticks for a pause, otherwise character and scan code.
    // A pause of 5 followed by Esc is FF 05 1B 01.
    if (s.ticks) {
      keys += '\xFF';
      keys += static_cast<char>(s.ticks);
    } else {
      keys += static_cast<char>(s.key.character);
      keys += static_cast<char>(s.key.scan);
    }
  }
  std::ofstream(scratch.path("KEYS.BIN"), std::ios::binary) << keys;
  std::filesystem::copy_file(KEYFEED_COM, scratch.path("KEYFEED.COM"));
  // feedArguments is joined directly to the program's name, so it must bring its own leading
  // space, as in " 13 > OUT.TXT". The closing exit ends DOSBox, without which the command would
  // run until the timeout.
  std::ofstream(scratch.path("run.conf"))
      << "[sdl]\noutput=surface\n[dosbox]\nmachine=" << machine
      << "\nmemsize=4\n[cpu]\ncore=normal\ncycles=fixed 50000\n"
         "[mixer]\nnosound=true\n[speaker]\npcspeaker=false\n"
         "[autoexec]\nmount c \""
      << scratch.dir.string() << "\"\nc:\nKEYFEED.COM" << feedArguments << "\nexit\n";
  // DOSBox keeps its own settings under HOME: a scratch home leaves the user's alone.
  const std::string command = "cd '" + scratch.dir.string() + "' && HOME='" + scratch.dir.string() +
                              "' SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 120 dosbox -conf run.conf "
                              "-noconsole >/dev/null 2>&1";
  // A run stopped by the 120-second timeout gives a non-zero status and fails here. EXPECT is
  // needed because ASSERT can only be used in functions that return void.
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  // The map serves both ways: its contents went into the folder before the run, and here they are
  // replaced by what the run left there.
  if (files)
    for (auto& [name, content] : *files) content = readAll(scratch.path(name));
  return parse(readAll(scratch.path("SCREENS.BIN")));
}

// The Linux build on the virtual console with the same keys, recorded the same way.
Recording runOnLinux(const std::vector<uint8_t>& image, const std::vector<Step>& steps, uint8_t videoMode) {
  document::ReadResult read = document::readImage(image, "DOC.EXE");
  EXPECT_TRUE(read.image) << read.error;
  Session s(std::move(*read.image), {.linuxKeys = false}, videoMode);  // the PC's keys alone, as on DOS
  // Session takes absolute times, so pauses add up: "wait:5 Down wait:5 Esc" presses Down at tick
  // 5 and Esc at tick 10.
  uint32_t tick = 0;
  for (const Step& step : steps) {
    if (step.ticks)
      tick += step.ticks;
    else
      s.press(step.key, tick);
  }
  for (int i = 0; i < 64; ++i) s.press(keys::Esc, tick);  // keyfeed gives Esc when the keys run out
  Recording r;
  // Writes the layout that parse cuts from the DOS file: character and attribute of each cell by
  // rows, then cursor row and column.
  auto record = [&] {
    std::string screen;
    const auto& model = s.console.model();
    for (const auto& row : model.cells)
      for (const auto& cell : row) {
        screen += static_cast<char>(cell.character);
        screen += static_cast<char>(cell.attribute);
      }
    screen += static_cast<char>(model.cursor.row);
    screen += static_cast<char>(model.cursor.column);
    r.screens.push_back(screen);
  };
  // The hook must be set before run, as it takes the screen at each key read. The call after run
  // adds the final screen, which the DOS recording has too.
  s.console.beforeKey = [&](int) { record(); };
  s.run();
  record();
  r.exitCode = s.console.exitCode();
  return r;
}

std::string describe(const std::string& screen) {
  std::string text;
  for (int row = 0; row < 25; ++row) {
    // Each row becomes 81 characters, 80 cells and a line feed, and tests find a row at 81 times
    // its number. Attributes are left out, so two screens that differ only in colour look alike in
    // this text.
    for (int c = 0; c < 80; ++c) {
      const auto ch = static_cast<uint8_t>(screen[(row * 80 + c) * 2]);
      text += ch >= 0x20 && ch < 0x7F ? static_cast<char>(ch) : '.';
    }
    text += '\n';
  }
  return text + "cursor " + std::to_string(static_cast<uint8_t>(screen[4000])) + "," +
         std::to_string(static_cast<uint8_t>(screen[4001]));
}

void expectSameScreens(const Recording& dos, const Recording& linux, const std::string& name) {
  // The counts are asserted first because the loop indexes both lists by the length of one. An
  // ASSERT leaves only this function, not the test that called it.
  ASSERT_EQ(dos.screens.size(), linux.screens.size()) << name;
  for (size_t i = 0; i < dos.screens.size(); ++i)
    ASSERT_EQ(dos.screens[i], linux.screens[i]) << name << ": screen " << i << "\nDOS:\n"
                                                << describe(dos.screens[i]) << "\nLinux:\n"
                                                << describe(linux.screens[i]);
  EXPECT_EQ(dos.exitCode, 0) << name;
  EXPECT_EQ(linux.exitCode, 0) << name;
}

// Keys as the export's key names, with "wait:N" for a pause of N ticks.
std::vector<Step> steps(std::string_view text) {
  std::vector<Step> out;
  std::string names;
  // Names collect until a pause or the end of the text and are then parsed together. Flushing
  // before a pause is added keeps the order: "PgDn wait:5 Esc" gives PgDn, a pause of 5, then Esc.
  auto flush = [&] {
    const exports::KeyNames parsed = exports::parseKeyNames(names);
    EXPECT_EQ(parsed.error, "") << names;
    for (const KeyEvent& k : parsed.keys) out.push_back({k});
    names.clear();
  };
  for (size_t at = 0; at < text.size();) {
    // The search does not look at quotes, so text to be typed must not contain "wait:".
    const size_t wait = text.find("wait:", at);
    if (wait == std::string_view::npos) {
      names += text.substr(at);
      break;
    }
    names += text.substr(at, wait - at);
    flush();
    size_t end = wait + 5;
    int ticks = 0;
    while (end < text.size() && isdigit(static_cast<unsigned char>(text[end])))
      ticks = ticks * 10 + (text[end++] - '0');
    // N must be from 1 to 255: the field is one byte, and a Step with 0 ticks counts as a key.
    out.push_back(Step{{}, static_cast<uint8_t>(ticks)});
    at = end;
  }
  flush();
  return out;
}

// DOSBox runs the same DOS program whatever the build: a sanitizer build leaves it to the
// normal one, whose runs check the Linux half the same way.
#ifdef VIEWER_SANITIZED
#define SKIP_WITHOUT_DOSBOX() GTEST_SKIP() << "the sanitizer build leaves the DOSBox runs to the normal build"
#else
// GTEST_SKIP returns from the function it stands in, so this has to be a macro used directly in
// the test's body. The do-while makes it a single statement.
#define SKIP_WITHOUT_DOSBOX()                                                                     \
  do {                                                                                            \
    if (!haveDosbox()) GTEST_SKIP() << "dosbox is not installed (scripts/bootstrap installs it)"; \
  } while (false)
#endif

TEST(DosViewerRun, ShowsTheFirstPageAndEndsWithExitCode0) {
  SKIP_WITHOUT_DOSBOX();
  const auto image = packText("~4EA coloured ~1Fstart\n" + numberedLines(40), "First page");
  const Recording dos = runInDosbox(image, {{keys::Esc}});
  // One screen at the only key read and one after the end. The count is asserted because both are
  // indexed below.
  ASSERT_EQ(dos.screens.size(), 2u);
  const std::string& first = dos.screens[0];
  EXPECT_EQ(first.substr(2 * 35, 2), std::string("F\x70", 2));  // (80 - 10) / 2 = 35
  // Byte 160 is the start of row 1. The markup takes no cell of its own, so A is in column 0 with
  // attribute 4E, and the blank after it has the same attribute.
  EXPECT_EQ(first.substr(160, 4), std::string("A\x4E \x4E", 4));
  // The literal is split before the c because a \x escape takes in every hex digit that follows:
  // "\x70c" would be read as one number.
  EXPECT_EQ(first.substr(24 * 160, 6), std::string("E\x70s\x70"
                                                   "c\x70",
                                                   6));
  EXPECT_EQ(first.substr(4000), std::string("\x18\x4F", 2));  // the cursor on row 24, column 79
  EXPECT_EQ(dos.screens[1].substr(24 * 160, 2), std::string(" \x17", 2));
  EXPECT_EQ(dos.exitCode, 0);
  expectSameScreens(dos, runOnLinux(image, {{keys::Esc}}, 3), "first page");
}

TEST(DosViewerRun, RefusesAGraphicsModeWithItsMessage) {
  SKIP_WITHOUT_DOSBOX();
  // An entry is needed even with empty content, since runInDosbox reads back only the files named
  // in the map.
  std::map<std::string, std::string> files{{"OUT.TXT", ""}};
  const Recording dos = runInDosbox(packText("text\n"), {}, "svga_s3", " 13 > OUT.TXT", &files);
  EXPECT_EQ(files["OUT.TXT"], "\aWrong video mode, cannot display text\r\n");
  EXPECT_EQ(dos.screens.size(), 1u);  // no key was read
  EXPECT_EQ(dos.exitCode, 0);
}

TEST(DosViewerRun, WritesTheWholeTextOverAnExistingFile) {
  SKIP_WITHOUT_DOSBOX();
  const std::string text = linesWith(40, {{3, "~1Emarkup ~#1 ~/Hhdr \x01\xB0\x1A end"}});
  const auto image = packText(text);
  // The old content is a run of z, so if the file were not cut to its new length the leftovers
  // would show in the comparison.
  std::map<std::string, std::string> files{{"OUT.TXT", std::string(5000, 'z')}};
  const Recording dos = runInDosbox(image, steps("'t' 'out.txt' Enter Esc"), "svga_s3", "", &files);
  std::string expected;
  // The file is expected to hold the source text with its markup, not the text as displayed; only
  // the line feeds change, to CR LF.
  for (char c : text) expected += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(files["OUT.TXT"], expected);  // every byte, the 1Ah included, and nothing of the old file
  EXPECT_EQ(dos.exitCode, 0);
}

TEST(DosViewerRun, RunsItsCommandThroughComspecAndWaitsForAKey) {
  SKIP_WITHOUT_DOSBOX();
  // The first command leaves a file as proof that it ran. The second is 129 bytes long, one more
  // than the viewer accepts.
  const auto image =
      packText(linesWith(40, {{2, "run ~/X{echo hello>X.TXT} after"}, {3, "~/X{" + std::string(129, 'a') + "}x"}}));
  std::map<std::string, std::string> files{{"X.TXT", ""}};
  const Recording dos = runInDosbox(image, steps("wait:2 'k' Esc"), "svga_s3", "", &files);
  EXPECT_EQ(files["X.TXT"], "hello\r\n");
  ASSERT_EQ(dos.screens.size(), 3u);  // the key after the command, the page at home, the end
  const std::string& afterCommand = dos.screens[0];
  // Offset 81 in the description is the start of row 1.
  EXPECT_EQ(describe(afterCommand).substr(81, 32), "Press any key to continue.......");
  // Odd bytes of a screen are attributes, so this is the colour of the top left cell.
  EXPECT_EQ(afterCommand[1], '\x1F');
  // Home again: the command ran once (the guard holds it on the second drawing of the top page),
  // and the command over 128 bytes did not run: its line goes on after it.
  EXPECT_EQ(describe(dos.screens[1]).substr(81 * 4, 4), "x   ");
  EXPECT_EQ(dos.exitCode, 0);
}

TEST(DosViewerRun, GivesTheTimeSliceAwayOnlyWhileItWaitsForTime) {
  SKIP_WITHOUT_DOSBOX();
  const auto image = packText(numberedLines(60));
  EXPECT_EQ(runInDosbox(image, steps("PgDn wait:5 Down wait:5 Esc")).idleCalls, 0);  // key reads wait in the BIOS
  // Here Ctrl+S starts timed scrolling, so the viewer itself waits for ticks to pass instead of
  // waiting inside a key read.
  EXPECT_GT(runInDosbox(image, steps("Ctrl+S wait:10 Space wait:5 Space wait:5 Esc")).idleCalls, 10);
}

// Pages whose searches lead each to the next, the last back to the first: a circle of n views.
std::string circleOfSearches(int n) {
  std::string text = "filler\n";
  char line[64];
  for (int i = 0; i < n; ++i) {
    // The remainder closes the circle: with n = 300, mark299 searches for mark000. Three digits
    // keep one mark from matching inside another, as mark1 would in mark10.
    std::snprintf(line, sizeof line, "mark%03d ~/{mark%03d}\n", i, (i + 1) % n);
    text += line;
    // With its mark line each group is 24 lines long, which keeps neighbouring marks a page apart.
    for (int k = 0; k < 23; ++k) text += "f\n";
  }
  return text;
}

TEST(DosViewerRun, ACircleLongerThanTheGuardRemembersStillEndsInAKeyRead) {
  SKIP_WITHOUT_DOSBOX();
  const Recording dos = runInDosbox(packText(circleOfSearches(300)), steps("Esc"));
  // The one key read and the end: however many searches follow one another, no key read comes
  // between them.
  EXPECT_EQ(dos.screens.size(), 2u);
  EXPECT_EQ(dos.exitCode, 0);
}

// The same keys on both builds: every screen at every key read, cells and cursor, agree.
struct Case {
  // Also becomes the test's name once other characters are replaced by underscores, so two cases
  // must not differ in punctuation alone.
  const char* name;
  std::string text;
  std::vector<Step> steps;
  std::string machine = "svga_s3";
};

void expectSameAsLinux(const Case& c) {
  const auto image = packText(c.text, "Side by side");
  // The Linux side has to start in the mode that the machine gives: 7 for hercules, 3 for svga_s3.
  expectSameScreens(runInDosbox(image, c.steps, c.machine), runOnLinux(image, c.steps, c.machine == "hercules" ? 7 : 3),
                    c.name);
}

// GoogleTest finds this by argument-dependent lookup and prints the name in place of the
// parameter's raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class SideBySide : public ::testing::TestWithParam<Case> {};

TEST_P(SideBySide, SameScreensAtEveryKeyRead) {
  SKIP_WITHOUT_DOSBOX();
  expectSameAsLinux(GetParam());
}

std::string longLines() {
  std::string text;
  for (int i = 0; i < 60; ++i) {
    text += "line " + std::to_string(i) + " ";
    for (int k = 0; k < 12; ++k)
      text += "~" + std::string(1, "0123456789ABCDEF"[(i + k) % 16]) + "Fword" + std::to_string(k) + " ";
    if (i % 7 == 3) text += "~#1";
    text += "tail\n";
  }
  return text;
}

// Each entry is one test: the text, the keys played to both builds and, where it is not svga_s3,
// the machine. A list of keys may run out before the viewer ends, as both sides then supply Esc.
const Case sideBySideCases[] = {
    {"navigation", longLines(), steps("PgDn PgDn Down Down Up Right Right Down Left End PgUp Home Up PgUp Esc")},
    {"timed scrolling", numberedLines(60),
     steps("Ctrl+S wait:13 Ins wait:6 Del Del wait:20 Space wait:6 Space wait:10 Esc")},
    {"direct video", linesWith(80, {{5, "~4Ecolour ~/H{hdr}"}, {30, "~/F{foot}"}}),
     steps("'s' PgDn Down Up Right 'S' Down PgDn 's' Home Esc")},
    {"monochrome direct video", linesWith(80, {{5, "~4Ecolour"}, {30, "~/F{foot}"}}),
     steps("'s' PgDn Down Up Right 'S' Down PgDn 's' Home Esc"), "hercules"},
    {"header and footer", linesWith(60, {{2, "ab~/H{New header}cd ~/F{My footer}ef"}, {30, "x~/Hy"}}),
     steps("PgDn PgDn Up Esc")},
    {"long header and footer",
     linesWith(30, {{1, "abc~/H{" + std::string(100, 'h') + "}def~/F{" + std::string(90, 'f') + "}ghi"}}),
     steps("PgDn Esc")},
    {"wait", linesWith(60, {{3, "top ~/W mid ~/W end"}}),
     steps("wait:1 'a' wait:1 'b' PgDn wait:1 'c' PgUp wait:1 'x' wait:1 Esc")},
    {"Esc in a wait", linesWith(60, {{3, "top ~/W mid"}}), steps("wait:1 Esc")},
    {"quit", linesWith(60, {{4, "abcd~/Qefgh"}}), {}},
    {"hide and show", linesWith(60, {{2, "a~/Ob~1Ec~/Nd"}, {5, "~/O hidden"}, {8, "~/N shown"}}),
     steps("Down Up Up PgDn PgUp Esc")},
    {"key lock", linesWith(80, {{2, "~/P"}, {50, "~/R"}}), steps("PgDn F1 's' 'S' PgDn Esc")},
    {"top and go-to-top", linesWith(80, {{40, "~/T"}, {70, "~/Z"}}), steps("PgDn PgDn End Esc")},
    {"line moves", linesWith(80, {{30, "~/D"}, {60, "~/U"}}), steps("PgDn PgDn PgDn Esc")},
    {"anchors", linesWith(80, {{10, "a~#1b"}, {40, "x~#1y~#1z"}, {70, "~#1end"}, {5, "~#0ten"}, {3, "x~#3 ~/3"}}),
     steps("F1 F1 F1 F1 F1 F10 F10 F2 Esc")},
    {"anchor far right", linesWith(30, {{3, std::string(1100, 'x') + "~#2 far"}}), steps("F2 Right Left F2 Esc")},
    {"search", linesWith(80, {{20, "Some Text here"}, {50, "more some text"}, {70, "SOME TEXT"}}),
     steps("'f' 'some text' Enter 'c' 'c' 'c' 'f' Enter Esc")},
    {"search directive", linesWith(80, {{3, "~/{zebra}"}, {44, "a ZeBrA"}}), steps("Esc")},
    {"go to line", numberedLines(300),
     steps("'n' '150' Enter 'n' Enter 'n' Esc 'n' 's' Esc 'n' '301' Enter 'n' Home '302' Enter 'n' Backspace "
           "Backspace '0' Enter Esc")},
    {"field editor", numberedLines(30),
     steps("'f' 'abcdef' Left Left Ins 'XY' Del Backspace Right Right Right Right Left Left Home 'q' Enter 'f' Esc "
           "Esc")},
    {"write prompt and a refused name", numberedLines(40), steps("'t' 'nul' Enter 't' Home Enter 't' Esc Esc")},
    // Drawings that would meet themselves for ever end in a key read, at the same screen.
    {"U at the top", "~/U\n" + numberedLines(50), steps("Esc")},
    {"D that cannot move", "~/D\n" + numberedLines(5), steps("Esc")},
    {"D at the end", numberedLines(50) + "~/D\n", steps("End Esc")},
    {"T and Z on the top page", numberedLines(5) + "~/T\n~/Z\n" + numberedLines(50), steps("Esc")},
    {"two anchors that lead to each other", linesWith(80, {{10, "~#4~/4"}, {50, "~#4~/4"}}), steps("Esc")},
    {"a search for its own text", numberedLines(3) + "~/{zzz}\n" + numberedLines(50), steps("Esc")},
    {"U and D that chase each other", linesWith(80, {{30, "~/D"}, {53, "~/U"}}), steps("PgDn Esc")},
    {"a chain of 8000 line moves",
     [] {
       // The lambda is called where it stands, so the entry holds the finished text of 8000 lines.
       std::string text;
       for (int i = 0; i < 8000; ++i) text += "~/U\n";
       return text;
     }(),
     steps("Right End Right Esc")},
    {"a run that reverses", linesWith(50, {{30, "~/B"}}), steps("Ctrl+S Ins Ins Ins wait:50 Esc")},
    {"a run started by a request starts again", linesWith(50, {{0, "~/S"}, {30, "~/T"}}), steps("wait:84 Esc")},
    {"a circle of 190 searches, within the guard's ring", circleOfSearches(190), steps("Esc")},
    {"a chain of 700 searches, past the bound on redraws",
     [] {
       // 700 lines that each search for z, so every hit is itself another search line.
       std::string text;
       for (int i = 0; i < 700; ++i) text += "~/{z}\n";
       return text;
     }(),
     steps("End Esc")},
    {"a document of no lines", "", steps("PgDn Down End F1 'f' 'a' Enter 'c' Esc")},
};
INSTANTIATE_TEST_SUITE_P(Dos, SideBySide, ::testing::ValuesIn(sideBySideCases),
                         [](const ::testing::TestParamInfo<Case>& param) {
                           std::string name = param.param.name;
                           // GoogleTest accepts only letters, digits and underscores here: "U at
                           // the top" becomes U_at_the_top. The cast is needed because isalnum is
                           // undefined for negative char values.
                           for (char& ch : name)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

}  // namespace
