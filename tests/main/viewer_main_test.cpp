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

// The viewer with these descriptors as standard input and output: its status and standard error.
Ran viewerOn(const std::vector<std::string>& args, int in, int out) {
  const int err = ::memfd_create("err", 0);
  Ran ran;
  ran.status = viewer_main::viewerMain(args, {in, out, err});
  char buffer[512] = {};
  if (::pread(err, buffer, sizeof buffer - 1, 0) > 0) ran.err = buffer;
  ::close(err);
  return ran;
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
      {{"--export", "gif", doc}, 2, "--export gif: the formats are txt, ansi, html, png, web and site"},
      {{"--tabs"}, 2, "option --tabs needs a value (N)"},
      {{"--tabs", text}, 2, "expected a number of columns from 1 to 80"},
      {{"--tabs", "81", text}, 2, "--tabs 81: expected a number"},
      {{"--extract", "--extract", doc}, 2, "--extract given twice"},
      {{"--bogus"}, 2, "unknown option --bogus"},
      {{"--watch", "--export", "txt", doc}, 2, "--watch does not go with --export"},
      {{"--source", text, doc}, 2, "--source goes with --watch"},
      {{"--watch-log", f.path("log"), text}, 2, "--watch-log goes with --watch"},
      {{"--watch"}, 2, "--watch needs a FILE to watch"},
      {{"--watch", "-"}, 2, "--watch needs a FILE to watch"},
      {{"--watch", "--watch-log", "", text}, 2, "--watch-log: an empty file name"},
      {{"--watch", text}, 2, "--watch shows the page on a terminal; standard output is not one"},
      {{doc, text}, 2, "more than one file"},
      {{""}, 2, "an empty file name"},
      {{"--extract", "-o", "", doc}, 2, "-o: an empty file name"},
      {{"--extract", "--utf8", doc}, 0, ""},
      {{"--extract", "--tabs", "4", "--cp437", "--plain", "--title", "x", text}, 0, ""},
      {{"--export", "txt", "--keys", "PgDn", "-o", f.path("out.txt"), doc}, 0, ""},
      // A key name is part of the command line: a wrong one is a usage error, before any file is read.
      {{"--export", "txt", "--keys", "PgDn Bogus", doc},
       2,
       "--keys: \"Bogus\" names no key; the keys are Esc (Escape), "},
      {{"--export", "web", "--keys", "PageUpp", "no-such-file"},
       2,
       "PgUp (PageUp), PgDn (PageDown), Ins (Insert), Del"},
      {{"--export", "png", "--keys", "F1 'open", doc}, 2, "--keys: \"'open\" has no closing quote"},
  };
  for (const Case& c : cases) {
    const Ran ran = viewer(c.args);
    testing_support::expectOutcome(ran, c.args, c.status, c.message);
  }
}

// Both programs answer --help, -h and --version before they look at anything else, an unknown
// option after them included, and write the answer to standard output alone.
TEST(ViewerCommandLine, HelpAndVersionBeforeAnythingElse) {
  struct Program {
    std::string name;
    testing_support::MainFunction main;
  };
  for (const Program& p : {Program{"viewer", viewer_main::viewerMain}, Program{"viewer-pack", pack::packMain}}) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
             {"--help"}, {"-h", "--bogus"}, {"--help", "--version"}, {"--version"}, {"--version", "--bogus"}}) {
      const Ran ran = testing_support::runMain(p.main, args);
      const bool help = args[0] == "--help" || args[0] == "-h";
      EXPECT_EQ(ran.status, 0) << p.name << " " << args[0];
      EXPECT_EQ(ran.err, "") << p.name << " " << args[0];
      EXPECT_EQ(ran.out.rfind(help ? "usage: " + p.name + " " : p.name + " ", 0), 0u) << p.name << " " << args[0];
      if (!help) {
        EXPECT_EQ(std::count(ran.out.begin(), ran.out.end(), '\n'), 1) << ran.out;
        EXPECT_EQ(ran.out.back(), '\n');
      }
    }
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
  std::string noPages = imageOf("no pages\n");
  noPages[2] = '\x05', noPages[3] = noPages[4] = noPages[5] = '\x00';  // 0 pages, the last of 5 bytes
  writeFile(f.path("nopages.exe"), noPages);
  ASSERT_EQ(::truncate(f.path("nopages.exe").c_str(), 1 << 20), 0);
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
      {"nopages.exe", 1, "nopages.exe: page fields 0 and 5 give no valid size"},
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

// Standard output is no terminal here: the viewer writes every line as the pages draw it, as
// --export txt --all does, while --extract keeps the text block as it is.
TEST(ViewerCommandLine, NotATerminalWritesTheLinesAsDrawn) {
  Files f;
  const Ran ran = viewer({f.path("doc.exe")});
  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_EQ(ran.out, "one\ntwo colour\n");
  EXPECT_EQ(ran.err, "");
  const std::string marked =
      "~/H{Header}~1Eone ~/Osecret~/N two ~#1three~/W\n"
      "~~ ~{ ~/X{ls} ~/F{foot}four ~/Onone of this\n"
      "~/Nfive\t\xDB\n";
  writeFile(f.path("marked.exe"), imageOf(marked));
  const std::string drawn =
      "one        two three\n"
      "~ {  four\n"
      "five\xE2\x97\x8B\xE2\x96\x88\n";  // the tab and 0xDB as their glyphs
  const Ran piped = viewer({f.path("marked.exe")});
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.out, drawn);
  const Ran all = viewer({"--export", "txt", "--all", f.path("marked.exe")});
  EXPECT_EQ(all.out, drawn);
  EXPECT_EQ(viewer({"--extract", "--utf8", f.path("marked.exe")}).out,
            "~/H{Header}~1Eone ~/Osecret~/N two ~#1three~/W\n~~ ~{ ~/X{ls} ~/F{foot}four ~/Onone of this\n"
            "~/Nfive\t\xE2\x96\x88\n");
  const Ran own = viewer({});
  EXPECT_EQ(own.status, 0);
  EXPECT_EQ(own.out.find("~1F"), std::string::npos);  // the built-in tour, its markup read
  EXPECT_EQ(own.out, viewer({"--export", "txt", "--all"}).out);
  for (const std::string format : {"ansi", "png", "web"}) {
    const Ran refused = viewer({"--export", format, "--all", f.path("doc.exe")});
    testing_support::expectOutcome(refused, {format}, 2, "--all goes with --export html or txt");
  }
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
  const Ran ran = viewerOn({"--extract", f.path("doc.exe")}, STDIN_FILENO, full);
  EXPECT_EQ(ran.status, 1);
  EXPECT_EQ(ran.err, "viewer: standard output: cannot write: No space left on device\n");
  ::close(full);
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
  const Ran title = viewer({"--title", "\xE2\x82\xAC", utf8});
  EXPECT_EQ(title.status, 2);
  EXPECT_NE(title.err.find("the title: U+20AC"), std::string::npos) << title.err;
}

// A character with no code page 437 form is shown as a stand-in, and counted once the text is shown.
TEST(ViewerCommandLine, StandInsForCharactersWithoutAForm) {
  Files f;
  writeFile(f.path("stand.txt"),
            "\xE2\x82\xAC"
            "5 2\xC3\x97"
            "3 wait\xE2\x80\xA6 \xE2\x80\x9Cq\xE2\x80\x9D caf\xC3\xA9 \xCF\x80\n"
            "\xF0\x9F\x98\x80 \xCB\x9C"
            "1E \xE2\x80\xAE\n");
  const Ran ran = viewer({"--export", "txt", f.path("stand.txt")});
  ASSERT_EQ(ran.status, 0) << ran.err;
  // glibc's transliteration where it has one (the e and pi are code page 437's own); '?' where it
  // has none, and for the small tilde, whose '~' would start markup.
  EXPECT_NE(ran.out.find("\nEUR5 2x3 wait... \"q\" caf\xC3\xA9 \xCF\x80\n? ?1E ?\n"), std::string::npos) << ran.out;
  EXPECT_EQ(ran.err, "viewer: replaced 8 characters not in code page 437 (see viewer-pack --check)\n");
  writeFile(f.path("one.txt"), "\xE2\x82\xAC\n");
  const Ran piped = viewer({f.path("one.txt")});
  EXPECT_EQ(piped.out, "EUR\n");
  EXPECT_EQ(piped.err, "viewer: replaced 1 character not in code page 437 (see viewer-pack --check)\n");
  EXPECT_EQ(viewer({"--extract", f.path("one.txt")}).out, "EUR\r\n");
  EXPECT_EQ(viewer({f.path("notes.txt")}).err, "");  // nothing replaced, nothing said
}

// NUL bytes in the first 8 KB make a file a program or data: refused, unless --cp437 asks for it.
TEST(ViewerCommandLine, BinaryFilesAreNotTexts) {
  Files f;
  std::string damaged = imageOf("an image\n");
  damaged[1] = 'X';  // the signature damaged: what is left is no text either
  writeFile(f.path("damaged.exe"), damaged);
  writeFile(f.path("elf"), std::string("\x7f"
                                       "ELF\x02\x01\x01\0\0\0code",
                                       14));
  writeFile(f.path("late"), std::string(8192, 'x') + '\0' + "\n");
  struct Case {
    std::vector<std::string> args;
    std::string input;
    int status;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{f.path("damaged.exe")}, "", 1, "damaged.exe: not a document image, and not text"},
      {{"--export", "txt", f.path("elf")}, "", 1, "elf: not a document image, and not text"},
      {{"--extract", "--utf8", f.path("elf")}, "", 1, "elf: not a document image, and not text"},
      {{"--utf8", f.path("elf")}, "", 1, "elf: not a document image, and not text"},
      {{"-"}, std::string("a\0b\n", 4), 1, "standard input: not a document image, and not text"},
      {{"--cp437", "--export", "txt", f.path("elf")}, "", 0, ""},
      {{"--cp437", "-"}, std::string("a\0b\n", 4), 0, ""},
      {{f.path("late")}, "", 0, ""},  // beyond the first 8 KB, as grep and less look
  };
  for (const Case& c : cases) {
    const Ran ran = testing_support::runMain(viewer_main::viewerMain, c.args, c.input);
    testing_support::expectOutcome(ran, c.args, c.status, c.message);
  }
  // A lone CR, which programs hold and viewer-pack refuses, ends a line of what is shown.
  writeFile(f.path("cr"), std::string("\x7f"
                                      "ELF\0\r\x01\rtwo\r\n",
                                      13));
  EXPECT_EQ(viewer({"--cp437", f.path("cr")}).out,
            "\xE2\x8C\x82"
            "ELF\n\xE2\x98\xBA\ntwo\n");
  EXPECT_EQ(viewer({"--extract", "--cp437", f.path("cr")}).out, std::string("\x7f"
                                                                            "ELF\0\r\n\x01\r\ntwo\r\n",
                                                                            15));
  const Ran shown = viewer({"--cp437", "--export", "txt", f.path("elf")});
  EXPECT_NE(shown.out.find("\n\xE2\x8C\x82"
                           "ELF\xE2\x98\xBB\xE2\x98\xBA\xE2\x98\xBA   code\n"),
            std::string::npos)
      << shown.out;
}

// A text shown as it comes has tab stops every 8 columns unless --tabs says; --extract and
// viewer-pack keep the byte 0x09 unless --tabs says.
TEST(ViewerCommandLine, TabsOfATextShown) {
  Files f;
  writeFile(f.path("tabs.txt"), "a\tb\tc\n12345678\tx\n");
  struct Case {
    std::vector<std::string> args;
    std::string shown;  // what is written, or the start of it
  };
  const std::vector<Case> cases = {
      {{f.path("tabs.txt")}, "a       b       c\n12345678        x\n"},
      {{"--tabs", "4", f.path("tabs.txt")}, "a   b   c\n12345678    x\n"},
      {{"--export", "txt", "--all", f.path("tabs.txt")}, "a       b       c\n"},
      {{"--extract", f.path("tabs.txt")}, "a\tb\tc\r\n"},
      {{"--extract", "--tabs", "2", f.path("tabs.txt")}, "a b c\r\n"},
  };
  for (const Case& c : cases) {
    const Ran ran = viewer(c.args);
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ran.out.substr(0, c.shown.size()), c.shown) << c.args.front();
  }
  const Ran screen = viewer({"--export", "txt", f.path("tabs.txt")});
  EXPECT_NE(screen.out.find("\na       b       c\n"), std::string::npos) << screen.out;
  ASSERT_EQ(testing_support::runMain(pack::packMain, {"-q", "-o", f.path("tabs.exe"), f.path("tabs.txt")}).status, 0);
  EXPECT_EQ(viewer({"--extract", f.path("tabs.exe")}).out, "a\tb\tc\r\n12345678\tx\r\n");
}

// The tour's key table: the arrow keys' row keeps the columns of the row above it.
TEST(ViewerCommandLine, TheToursKeyTableLinesUp) {
  const std::string screen = viewer({"--export", "txt"}).out;
  std::vector<std::u32string> rows;
  std::u32string row;
  for (const char c : screen) {  // a cell for each character: its lead byte stands for it
    const auto b = static_cast<uint8_t>(c);
    if (b == '\n') {
      rows.push_back(row);
      row.clear();
    } else if (b < 0x80 || b >= 0xC0) {
      row.push_back(b);
    }
  }
  const auto pages =
      std::find_if(rows.begin(), rows.end(), [](const std::u32string& r) { return r.find(U"PgDn") != r.npos; });
  ASSERT_TRUE(pages != rows.end() && pages + 1 != rows.end());
  // Where each column of the table starts: after a run of two blanks or more.
  const auto columns = [](const std::u32string& r) {
    std::vector<size_t> starts;
    for (size_t c = 2; c < r.size(); ++c)
      if (r[c] != ' ' && r[c - 1] == ' ' && r[c - 2] == ' ') starts.push_back(c);
    return starts;
  };
  EXPECT_EQ(columns(*(pages + 1)), columns(*pages));
}

// "viewer -" with a terminal on standard input refuses at once instead of waiting for a document.
TEST(ViewerCommandLine, StandardInputThatIsATerminal) {
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  for (const std::vector<std::string>& args :
       std::vector<std::vector<std::string>>{{"-"}, {"--extract", "-"}, {"--export", "png", "-"}}) {
    const int out = ::memfd_create("out", 0);
    const Ran ran = viewerOn(args, terminal, out);
    EXPECT_EQ(ran.status, 2);
    EXPECT_EQ(ran.err, "viewer: standard input is a terminal; pipe a document in, or name a FILE\n");
    ::close(out);
  }
  ::close(terminal);
  ::close(master);
}

}  // namespace
