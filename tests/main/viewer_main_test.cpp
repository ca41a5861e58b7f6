// The viewer's command line in-process: option combinations, every kind of FILE, standard input,
// the text written when standard output is not a terminal, and the round trip through an image.
#include "viewer_main.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "document/appended.h"
#include "image_writer.h"
#include "pack_main.h"
#include "support/command_line.h"
#include "support/test_document.h"

namespace {

using testing_support::oneCleanLine;
using testing_support::Ran;
using testing_support::Scratch;

Ran viewer(const std::vector<std::string>& args, const std::string& input = "") {
  return testing_support::runMain(viewer_main::viewerMain, args, input);
}

std::string imageOf(const std::string& text, const std::string& title = "T") {
  const auto image = pack::buildImage(title, pack::prepareText(std::vector<uint8_t>(text.begin(), text.end())).text);
  return {image.begin(), image.end()};
}

void writeFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

struct Files {
  Files() {
    writeFile(path("doc.exe"), imageOf("one\ntwo ~1Ecolour\n"));
    writeFile(path("notes.txt"), "notes\n");
  }
  std::string path(const std::string& name) const { return scratch.path(name); }
  Scratch scratch;
};

TEST(ViewerCommandLine, OptionCombinations) {
  Files f;
  const std::string doc = f.path("doc.exe"), text = f.path("notes.txt");
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;  // part of the one line on standard error; empty for success
  };
  const std::vector<Case> cases = {
      {{"--extract", "--keys", "PgDn", doc}, 2, "--keys does not go with --extract (it goes with --export)"},
      {{"--export", "txt", "--utf8", doc}, 2, "--utf8 goes with a FILE that is a text; "},
      {{"--tabs", "4", doc}, 2, "--tabs goes with a FILE that is a text"},
      {{"--plain", "--extract"}, 2, "--plain goes with a FILE that is a text; the document shown is an image"},
      {{"--extract", "--export", "txt", doc}, 2, "--extract and --export do not go together"},
      {{"--utf8", "--cp437", text}, 2, "--utf8 and --cp437 do not go together"},
      {{"-o", "x", doc}, 2, "-o does not go with the full-screen view (it goes with --extract or --export)"},
      {{"--keys", "F1", doc}, 2, "--keys does not go with the full-screen view"},
      {{"--allow-commands", "--extract", doc}, 2, "--allow-commands does not go with --extract"},
      {{"--no-mouse", "--export", "txt", doc}, 2, "--no-mouse does not go with --export"},
      {{"--export", "gif", doc}, 2, "--export gif: the formats are txt, ansi, html, png and web"},
      {{"--tabs"}, 2, "option --tabs needs a value (N)"},
      {{"--tabs", text}, 2, "expected a number of columns from 1 to 80"},
      {{"--tabs", "81", text}, 2, "--tabs 81: expected a number"},
      {{"--extract", "--extract", doc}, 2, "--extract given twice"},
      {{"--bogus"}, 2, "unknown option --bogus"},
      {{doc, text}, 2, "more than one file"},
      {{""}, 2, "an empty file name"},
      {{"--extract", "-o", "", doc}, 2, "-o: an empty file name"},
      {{"--extract", "--utf8", doc}, 0, ""},
      {{"--extract", "--tabs", "4", "--cp437", "--plain", "--title", "x", text}, 0, ""},
      {{"--export", "txt", "--keys", "PgDn", "-o", f.path("out.txt"), doc}, 0, ""},
      {{"--export", "txt", "--keys", "PgDn Bogus", doc}, 1, "--keys: \"Bogus\" names no key"},
  };
  for (const Case& c : cases) {
    const Ran ran = viewer(c.args);
    testing_support::expectOutcome(ran, c.args, c.status, c.message);
  }
}

TEST(ViewerCommandLine, EveryKindOfFile) {
  Files f;
  const std::string sparse = f.path("sparse.txt"), padded = f.path("padded.exe");
  writeFile(f.path("empty"), "");
  std::filesystem::create_directory(f.path("dir"));
  ASSERT_EQ(::mkfifo(f.path("fifo").c_str(), 0600), 0);
  std::filesystem::create_symlink(f.path("notes.txt"), f.path("link"));
  std::filesystem::create_symlink(f.path("nowhere"), f.path("dangling"));
  writeFile(sparse, "x");
  ASSERT_EQ(::truncate(sparse.c_str(), 3ll << 30), 0);
  writeFile(padded, imageOf("padded\n"));
  ASSERT_EQ(::truncate(padded.c_str(), 2ll << 30), 0);  // archive padding after the image, never read
  writeFile(f.path("short.exe"), "MZ not an image");
  std::string big = imageOf("big\n");
  big[4] = '\x00', big[5] = '\x02';  // 512 pages: 256 KB, more than the 64 KB segment
  writeFile(f.path("big.exe"), big);
  ASSERT_EQ(::truncate(f.path("big.exe").c_str(), 1 << 20), 0);
  const std::string image = imageOf("appended\n");
  std::string program =
      "\x7f"
      "ELF the viewer's code";
  const auto trailer = document::makeTrailer(program.size(), image.size());
  writeFile(f.path("native"), program + image + std::string(trailer.begin(), trailer.end()));
  auto badTrailer = document::makeTrailer(program.size(), image.size() + 1);
  writeFile(f.path("badnative"), program + image + std::string(badTrailer.begin(), badTrailer.end()));
  const auto junkTrailer = document::makeTrailer(program.size(), 4);
  writeFile(f.path("junknative"), program + "junk" + std::string(junkTrailer.begin(), junkTrailer.end()));
  writeFile(f.path("unreadable"), "secret\n");
  ::chmod(f.path("unreadable").c_str(), 0);

  struct Case {
    std::string file;
    int status;
    std::string output;  // the start of what --extract --utf8 writes, or of the one error line
  };
  const std::vector<Case> cases = {
      {"notes.txt", 0, "notes\n"},
      {"empty", 0, ""},
      {"link", 0, "notes\n"},
      {"padded.exe", 0, "padded\n"},
      {"native", 0, "appended\n"},
      {"dir", 1, "dir: is a directory, not a regular file"},
      {"fifo", 1, "fifo: is a FIFO, not a regular file"},
      {"dangling", 1, "dangling: cannot open: No such file or directory"},
      {"sparse.txt", 1, "sparse.txt: file of 3221225472 bytes is neither a document image nor a text"},
      {"big.exe", 1, "big.exe: header gives 261809 bytes, more than a document image holds (65344)"},
      {"short.exe", 1, "short.exe: file of 15 bytes is too short for a document image"},
      {"badnative", 1, "badnative: the trailer of the appended document does not match the file"},
      {"junknative", 1, "junknative: not a DOS executable"},  // what a trailer names is an image, never a text
      {"/dev/zero", 1, "/dev/zero: is a character device, not a regular file"},
  };
  for (const Case& c : cases) {
    const std::string path = c.file[0] == '/' ? c.file : f.path(c.file);
    const auto start = std::chrono::steady_clock::now();
    const Ran ran = viewer({"--extract", "--utf8", path});
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << c.file;
    EXPECT_EQ(ran.status, c.status) << c.file << ": " << ran.err;
    if (c.status == 0) {
      EXPECT_EQ(ran.out.substr(0, c.output.size()), c.output) << c.file;
      EXPECT_EQ(ran.err, "");
    } else {
      EXPECT_TRUE(oneCleanLine(ran.err)) << ran.err;
      EXPECT_NE(ran.err.find(c.output), std::string::npos) << ran.err;
    }
  }
  if (::geteuid() != 0) {
    const Ran ran = viewer({f.path("unreadable")});
    EXPECT_EQ(ran.status, 1);
    EXPECT_NE(ran.err.find("unreadable: cannot open: Permission denied"), std::string::npos) << ran.err;
  }
}

TEST(ViewerCommandLine, StandardInput) {
  const Ran text = viewer({"--extract", "-"}, "from a pipe\n");
  EXPECT_EQ(text.status, 0) << text.err;
  EXPECT_EQ(text.out, "from a pipe\r\n");
  const Ran image = viewer({"--export", "txt", "-"}, imageOf("an image\n", "Piped"));
  EXPECT_EQ(image.status, 0) << image.err;
  EXPECT_NE(image.out.find("Piped"), std::string::npos);
  EXPECT_NE(image.out.find("an image"), std::string::npos);
  // A pipe, left non-blocking by whoever made it, is waited on rather than refused.
  int pipeEnds[2];
  ASSERT_EQ(::pipe2(pipeEnds, O_NONBLOCK), 0);
  std::thread writer([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(::write(pipeEnds[1], "late\n", 5), 5);
    ::close(pipeEnds[1]);
  });
  const int out = ::memfd_create("out", 0), err = ::memfd_create("err", 0);
  const std::vector<std::string> args = {"--extract", "-"};
  EXPECT_EQ(viewer_main::viewerMain(args, {pipeEnds[0], out, err}), 0);
  writer.join();
  char buffer[16] = {};
  EXPECT_EQ(::pread(out, buffer, sizeof buffer - 1, 0), 6);
  EXPECT_STREQ(buffer, "late\r\n");
  for (int fd : {pipeEnds[0], out, err}) ::close(fd);
  const Ran titled = viewer({"--export", "txt", "-"}, "x\n");
  EXPECT_NE(titled.out.substr(0, 81).find("standard input"), std::string::npos) << titled.out;
}

// Standard output is no terminal here: the viewer writes the text as --extract --utf8 does.
TEST(ViewerCommandLine, NotATerminalWritesTheText) {
  Files f;
  const Ran ran = viewer({f.path("doc.exe")});
  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_EQ(ran.out, "one\ntwo ~1Ecolour\n");
  const Ran own = viewer({});
  EXPECT_EQ(own.status, 0);
  EXPECT_EQ(own.out.substr(0, 4), "~1F\n");  // the built-in tour
}

// A header the DOS build would refuse is shown here, with a warning on standard error.
TEST(ViewerCommandLine, WarnsOfAHeaderThatAsksForNoMemory) {
  Files f;
  std::string image = imageOf("shown\n");
  image[0x0A] = image[0x0B] = image[0x0C] = image[0x0D] = 0;
  writeFile(f.path("high.exe"), image);
  const Ran ran = viewer({f.path("high.exe")});
  EXPECT_EQ(ran.status, 0);
  EXPECT_EQ(ran.out, "shown\n");
  EXPECT_EQ(ran.err, "viewer: " + f.path("high.exe") +
                         ": warning: the executable header asks for no memory beyond the image (offsets 0x0A and "
                         "0x0C are 0), so DOS loads it away from its program prefix and the DOS viewer will not show "
                         "it\n");
  EXPECT_EQ(viewer({f.path("doc.exe")}).err, "");
}

// What --extract --utf8 writes is the UTF-8 file the document was packed from, byte for byte.
TEST(ViewerCommandLine, Utf8RoundTrip) {
  Files f;
  std::ifstream tour(TOUR_TEXT, std::ios::binary);
  const std::string tourBytes{std::istreambuf_iterator<char>(tour), {}};
  const Ran tourUtf8 = viewer({"--extract", "--utf8", "--cp437", TOUR_TEXT});
  ASSERT_EQ(tourUtf8.status, 0) << tourUtf8.err;
  const std::vector<std::string> files = {
      "caf\xC3\xA9 na\xC3\xAFve \xC3\x85ngstr\xC3\xB6m \xC2\xBD\n\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97 "
      "\xE2\x95\x91x\xE2\x95\x91 \xE2\x96\x91\xE2\x96\x88 \xCF\x80 \xE2\x88\x9E \xE2\x98\xBA\n\ttab\t~1Emarkup\n",
      tourUtf8.out};
  for (const std::string& text : files) {
    const std::string source = f.path("source.txt"), image = f.path("source.exe");
    writeFile(source, text);
    // As a text file directly, and through an image packed from it.
    const Ran direct = viewer({"--extract", "--utf8", source});
    EXPECT_EQ(direct.status, 0) << direct.err;
    EXPECT_EQ(direct.out, text);
    const Ran packed = testing_support::runMain(pack::packMain, {"-o", image, source});
    ASSERT_EQ(packed.status, 0) << packed.err;
    EXPECT_EQ(viewer({"--extract", "--utf8", image}).out, text);
  }
  // The tour's own bytes come back from --extract, CR LF lines and all.
  const Ran raw = viewer({"--extract", "--cp437", TOUR_TEXT});
  std::string crlf;
  for (char c : tourBytes) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  EXPECT_EQ(raw.out, crlf);
}

TEST(ViewerCommandLine, Outputs) {
  Files f;
  const std::string doc = f.path("doc.exe"), before = testing_support::readAll(doc);
  const Ran same = viewer({"--extract", "-o", doc, doc});
  EXPECT_EQ(same.status, 1);
  EXPECT_NE(same.err.find("doc.exe: is the input file"), std::string::npos) << same.err;
  EXPECT_EQ(testing_support::readAll(doc), before);
  const Ran full = viewer({"--extract", "-o", "/dev/full", doc});
  EXPECT_EQ(full.status, 1);
  EXPECT_NE(full.err.find("/dev/full: cannot write: No space left on device"), std::string::npos) << full.err;
  const Ran directory = viewer({"--export", "png", "-o", f.scratch.dir.string(), doc});
  EXPECT_EQ(directory.status, 1);
  EXPECT_TRUE(oneCleanLine(directory.err)) << directory.err;
}

TEST(ViewerCommandLine, StandardOutputFull) {
  Files f;
  const int full = ::open("/dev/full", O_WRONLY);
  ASSERT_GE(full, 0);
  const int err = ::memfd_create("err", 0);
  const std::vector<std::string> args = {"--extract", f.path("doc.exe")};
  EXPECT_EQ(viewer_main::viewerMain(args, {STDIN_FILENO, full, err}), 1);
  char buffer[200] = {};
  EXPECT_GT(::pread(err, buffer, sizeof buffer - 1, 0), 0);
  EXPECT_STREQ(buffer, "viewer: standard output: cannot write: No space left on device\n");
  ::close(full);
  ::close(err);
}

TEST(ViewerCommandLine, MessagesShowControlCharactersEscaped) {
  const Ran ran = viewer({"evil\x1b]52;c;eA==\x07\xe2\x80\xae.exe"});
  EXPECT_EQ(ran.status, 1);
  EXPECT_EQ(ran.err, "viewer: evil\\x1b]52;c;eA==\\x07U+202E.exe: cannot open: No such file or directory\n");
}

// A text is shown as viewer-pack would pack it: its encoding found, its title in the same one.
TEST(ViewerCommandLine, TextsAsViewerPackPacksThem) {
  Files f;
  const std::string utf8 = f.path("utf8.txt"), cp437 = f.path("cp437.txt"), plain = f.path("plain.txt");
  writeFile(utf8,
            "\xEF\xBB\xBF"
            "caf\xC3\xA9 e\xCC\x81\n");
  writeFile(cp437, "caf\x82\n");
  writeFile(plain, "~/Q ~1E ~#5 ~~ a~b ~{ ~/X{ls}\n");
  struct Case {
    std::vector<std::string> args;
    std::string row0, row1;  // parts of the header row and of the first body row
  };
  const std::vector<Case> cases = {
      {{"--title", "Caf\xC3\xA9 \xE2\x98\xBA", utf8}, "Caf\xC3\xA9 \xE2\x98\xBA", "caf\xC3\xA9 \xC3\xA9"},
      {{cp437}, "cp437.txt", "caf\xC3\xA9"},
      {{"--utf8", "--title", "\xC3\xA9", f.path("notes.txt")}, "\xC3\xA9", "notes"},
      {{"--plain", plain}, "plain.txt", "~/Q ~1E ~#5 ~~ a~b ~{ ~/X{ls}"},
      {{"--plain", "--keys", "F5", plain}, "plain.txt", "~/Q ~1E ~#5 ~~ a~b ~{ ~/X{ls}"},  // no anchor to jump to
  };
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--export", "txt"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Ran ran = viewer(args);
    ASSERT_EQ(ran.status, 0) << ran.err;
    const std::string row0 = ran.out.substr(0, ran.out.find('\n'));
    const std::string rest = ran.out.substr(row0.size() + 1);
    EXPECT_NE(row0.find(c.row0), std::string::npos) << row0;
    EXPECT_EQ(rest.substr(0, rest.find('\n')), c.row1);
  }
  writeFile(f.path("euro.txt"), "\xE2\x82\xAC and \xE2\x82\xAC\n");
  const Ran euro = viewer({f.path("euro.txt")});
  EXPECT_EQ(euro.status, 1);
  EXPECT_TRUE(oneCleanLine(euro.err)) << euro.err;
  EXPECT_NE(euro.err.find("euro.txt:1:1: U+20AC \xE2\x82\xAC has no code page 437 form (and 1 more"), std::string::npos)
      << euro.err;
  const Ran title = viewer({"--title", "\xE2\x82\xAC", utf8});
  EXPECT_EQ(title.status, 2);
  EXPECT_NE(title.err.find("the title: U+20AC"), std::string::npos) << title.err;
}

}  // namespace
