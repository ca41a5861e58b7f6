// viewer-pack's command line in-process: option combinations, inputs that must not be lost, the
// list of characters without a code page 437 form, and --check with the commands it lists.
#include "pack_main.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "document/appended.h"
#include "support/command_line.h"
#include "support/test_document.h"

namespace {

using testing_support::oneCleanLine;
using testing_support::Ran;
using testing_support::readAll;
using testing_support::Scratch;

Ran pack(const std::vector<std::string>& args) { return testing_support::runMain(pack::packMain, args); }

// The stream is a temporary, closed at the end of the statement, so the bytes are on file before
// packMain opens it.
void writeFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

TEST(PackCommandLine, OptionCombinations) {
  Scratch s;
  const std::string text = s.path("notes.txt");
  writeFile(text, "notes\n");
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string message;
  };
  // Status 2 marks a command line that cannot be carried out, against 1 for an input or output
  // that is refused. An option takes the next argument as its value whatever it looks like: in
  // "--tabs notes.txt" the file name is read as the column count, hence that message and not "no
  // input file". The last two rows succeed; the \xC3\xA9 in the title has a code page 437 form
  // where the euro sign above has none.
  const std::vector<Case> cases = {
      {{"--check", "-o", s.path("x"), text}, 2, "-o does not go with --check (it goes with packing)"},
      {{"--check", "--native", text}, 2, "--native does not go with --check"},
      {{"--check", "--title", "t", text}, 2, "--title does not go with --check"},
      {{"--viewer", "v", text}, 2, "--viewer goes with --native"},
      {{"--tabs", text}, 2, "--tabs " + text + ": expected a number of columns from 1 to 80"},
      {{text, "--tabs"}, 2, "option --tabs needs a value (N)"},
      {{"--utf8", "--cp437", text}, 2, "--utf8 and --cp437 do not go together"},
      {{"--title", std::string(81, 't'), text}, 2, "title of 81 bytes is longer than the 80"},
      {{"--title", "\xE2\x82\xAC", "--utf8", text}, 2, "the title: U+20AC"},
      {{}, 2, "no input file"},
      {{""}, 2, "an empty file name"},
      {{"-"}, 2, "standard input is not read"},
      {{text, text}, 2, "more than one input file"},
      {{"--bogus", text}, 2, "unknown option --bogus"},
      {{"--check", text}, 0, ""},
      {{"--title", "Caf\xC3\xA9", "-o", s.path("t.exe"), text}, 0, ""},
  };
  for (const Case& c : cases) {
    const Ran ran = pack(c.args);
    testing_support::expectOutcome(ran, c.args, c.status, c.message);
  }
}

// The output is never the input: not by its own name, another name, or the default name.
TEST(PackCommandLine, NeverOverwritesItsInput) {
  Scratch s;
  const std::string readme = s.path("README"), x = s.path("x.exe"), viewerCopy = s.path("viewer");
  writeFile(readme, "read me\n");
  writeFile(x, "a text named x.exe\n");
  // The literal is split after \x7f because a hex escape takes every hex digit that follows, and
  // the E of ELF is one.
  const std::string pretend =
      "\x7f"
      "ELF pretend viewer " +
      document::viewerMark();
  writeFile(viewerCopy, pretend);
  // Both links reach README under another name, so comparing path strings would miss them; the
  // output has to be matched to the input as a file.
  std::filesystem::create_hard_link(readme, s.path("hard"));
  std::filesystem::create_symlink(readme, s.path("soft"));
  struct Case {
    std::vector<std::string> args;
    std::string refused;
  };
  // The first two rows give no -o, so the default name is what collides: a native program takes
  // the input's name without an extension, here README itself, and x.exe already has the name its
  // packed form would get. The last row shows that the viewer counts as an input too.
  const std::vector<Case> cases = {
      {{"--native", "--viewer", viewerCopy, readme}, "README: is the input file"},
      {{x}, "x.exe: is the input file"},
      {{"-o", s.path("hard"), readme}, "hard: is the input file"},
      {{"-o", s.path("soft"), readme}, "soft: is the input file"},
      {{"--native", "--viewer", viewerCopy, "-o", viewerCopy, readme}, "viewer: is the input file"},
  };
  for (const Case& c : cases) {
    const Ran ran = pack(c.args);
    EXPECT_EQ(ran.status, 1) << c.refused;
    EXPECT_TRUE(oneCleanLine(ran.err)) << ran.err;
    EXPECT_NE(ran.err.find(c.refused), std::string::npos) << ran.err;
  }
  // Read back after all the refusals, since an error message alone would not show that the file
  // was left whole.
  EXPECT_EQ(readAll(readme), "read me\n");
  EXPECT_EQ(readAll(x), "a text named x.exe\n");
  EXPECT_EQ(readAll(viewerCopy), pretend);
  // The same viewer and text pack under a free name, so the refusals above came from the output
  // name and not from the pretend viewer.
  const Ran native = pack({"--native", "--viewer", viewerCopy, "-o", s.path("readme-program"), readme});
  EXPECT_EQ(native.status, 0) << native.err;
}

TEST(PackCommandLine, InputsThatAreNotRegularFiles) {
  Scratch s;
  std::filesystem::create_directory(s.path("dir"));
  ASSERT_EQ(::mkfifo(s.path("fifo").c_str(), 0600), 0);
  // These have to be turned away before any read: opening a FIFO that has no writer blocks, and
  // /dev/zero never ends, so either would hang the test instead of failing it.
  for (const auto& [input, message] :
       std::vector<std::pair<std::string, std::string>>{{s.path("dir"), "dir: is a directory, not a regular file"},
                                                        {s.path("fifo"), "fifo: is a FIFO, not a regular file"},
                                                        {"/dev/zero", "/dev/zero: is a character device"}}) {
    const Ran ran = pack({"-o", s.path("out.exe"), input});
    EXPECT_EQ(ran.status, 1) << input;
    EXPECT_TRUE(oneCleanLine(ran.err)) << ran.err;
    EXPECT_NE(ran.err.find(message), std::string::npos) << ran.err;
  }
  EXPECT_FALSE(std::filesystem::exists(s.path("out.exe")));
}

// Every character without a code page 437 form, each with its place, the first twenty and a count.
TEST(PackCommandLine, ListsTheCharactersWithoutAForm) {
  Scratch s;
  std::string text = "fine\n";
  // 25 euro signs and one U+202E make 26 characters without a form: 20 are listed and the last
  // line counts the other 6, which gives the 21 lines expected below.
  for (int i = 0; i < 25; ++i) text += "\xE2\x82\xAC";
  text += "\n\xE2\x80\xAE\n";
  writeFile(s.path("euro.txt"), text);
  const Ran ran = pack({"-o", s.path("euro.exe"), s.path("euro.txt")});
  EXPECT_EQ(ran.status, 1);
  EXPECT_FALSE(std::filesystem::exists(s.path("euro.exe")));
  EXPECT_TRUE(testing_support::noControlBytes(ran.err));
  EXPECT_EQ(std::count(ran.err.begin(), ran.err.end(), '\n'), 21);
  EXPECT_NE(ran.err.find(s.path("euro.txt") + ":2:1: U+20AC \xE2\x82\xAC has no code page 437 form\n"),
            std::string::npos);
  // Columns count characters, not bytes: the twentieth euro sign is at column 20 although it
  // starts at byte 58 of its line.
  EXPECT_NE(ran.err.find(s.path("euro.txt") + ":2:20: U+20AC"), std::string::npos);
  EXPECT_NE(ran.err.find(s.path("euro.txt") + ": and 6 more characters with no code page 437 form\n"),
            std::string::npos)
      << ran.err;
  // The findings are the result of --check, so they go to standard output; packing writes them to
  // standard error.
  const Ran check = pack({"--check", s.path("euro.txt")});
  EXPECT_EQ(check.status, 1);
  EXPECT_EQ(std::count(check.out.begin(), check.out.end(), '\n'), 21);
}

TEST(PackCommandLine, CheckListsCommands) {
  Scratch s;
  std::string text;
  for (int i = 0; i < 30; ++i) text += "line\n";
  writeFile(s.path("ok.txt"), text + "~/X{ls -l}\n");
  const Ran listed = pack({"--check", s.path("ok.txt")});
  EXPECT_EQ(listed.status, 0) << listed.out;  // a note, not a fault
  EXPECT_EQ(listed.out, s.path("ok.txt") +
                            ":31:1: note: the command \"ls -l\" runs whenever this line is drawn, for whoever starts a "
                            "native program made from this document\n");
  writeFile(s.path("long.txt"), text + "~/X{" + std::string(200, 'c') + "}\n");
  const Ran tooLong = pack({"--check", s.path("long.txt")});
  EXPECT_EQ(tooLong.status, 1);
  EXPECT_NE(tooLong.out.find(":31:1: a command of 200 bytes will not run"), std::string::npos) << tooLong.out;
  const Ran plain = pack({"--check", "--plain", s.path("long.txt")});
  EXPECT_EQ(plain.status, 0) << plain.out;  // as plain text, the same bytes run nothing
}

// Whenever it packs, viewer-pack tells the author what --check would, on standard error; -q not.
TEST(PackCommandLine, PackingReportsWhatCheckFinds) {
  Scratch s;
  const std::string text = s.path("settings.txt"), out = s.path("settings.exe"), viewer = s.path("viewer");
  writeFile(viewer, "code " + document::viewerMark());
  // The home directory path is the trap here: "~/." reads as a directive with an unknown selector.
  // Its '~' is the 22nd character of the line.
  writeFile(text, "Settings are kept in ~/.disktool\n~/X{ls}\n");
  const Ran check = pack({"--check", text});
  EXPECT_EQ(check.status, 1);
  ASSERT_NE(check.out.find(text + ":1:22: "), std::string::npos) << check.out;
  ASSERT_NE(check.out.find(text + ":2:1: note: the command \"ls\""), std::string::npos) << check.out;
  struct Case {
    std::vector<std::string> extra;
    std::string err;
  };
  // The whole report is compared, so packing must give the same findings in the same order and
  // wording as --check. Faults in the markup do not stop it: the status is 0 in every row, though
  // --check gave 1 for this text.
  const std::vector<Case> cases = {
      {{}, check.out},
      {{"--native", "--viewer", viewer}, check.out},
      {{"-q"}, ""},
      {{"--plain"}, ""},  // no markup, nothing to find
  };
  for (const Case& c : cases) {
    // Without this the file left by the previous row would satisfy the exists() check below.
    std::filesystem::remove(out);
    std::vector<std::string> args = c.extra;
    args.insert(args.end(), {"-o", out, text});
    const Ran ran = pack(args);
    EXPECT_EQ(ran.status, 0) << ran.err;
    EXPECT_EQ(ran.out, "");
    EXPECT_EQ(ran.err, c.err);
    EXPECT_TRUE(std::filesystem::exists(out));
  }
  EXPECT_EQ(pack({"--check", "-q", text}).status, 2);  // -q goes with packing
}

// --check --format json: the same findings as the text form, one JSON object a line, in the
// same order; the file name's quote, control byte and stray byte, and the text's right-to-left
// override, escaped so the output is valid UTF-8 that a JSON reader takes as it stands.
TEST(PackCommandLine, CheckAsJsonLines) {
  Scratch s;
  const std::string file = s.path("a\"b\x1B\xFF.txt");
  std::string text = "~/u\n\xE2\x80\xAE";
  for (int i = 0; i < 21; ++i) text += "\xE2\x82\xAC";
  text += "\n";
  for (int i = 0; i < 30; ++i) text += "line\n";
  writeFile(file, text + "~/X{ls}\n");
  const Ran plainForm = pack({"--check", file});
  const Ran json = pack({"--check", "--format", "json", file});
  EXPECT_EQ(json.status, 1);
  EXPECT_EQ(json.status, plainForm.status);
  EXPECT_EQ(json.err, "");
  // Two layers of escaping: the quote gets JSON's own backslash, while the control byte and the
  // stray byte are first written as \x1b and \xff, whose backslashes JSON then doubles. A reader
  // gets back the visible text \x1b, not the byte.
  const std::string name = "\"" + s.path("a\\\"b\\\\x1b\\\\xff.txt") + "\"";
  std::vector<std::string> lines;
  // Takes only pieces that end in a newline, so an unfinished last object would be left out and
  // the count below would fail.
  for (size_t start = 0, end; (end = json.out.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(json.out.substr(start, end - start));
  ASSERT_EQ(lines.size(), static_cast<size_t>(std::count(plainForm.out.begin(), plainForm.out.end(), '\n')));
  ASSERT_EQ(lines.size(), 23u) << json.out;  // 20 characters, the count of the rest, 2 markup findings
  const std::vector<std::pair<size_t, std::string>> starts = {
      {0, "{\"file\":" + name + ",\"line\":2,\"column\":1,\"severity\":\"error\",\"message\":\"U+202E"},
      {1, "{\"file\":" + name +
              ",\"line\":2,\"column\":2,\"severity\":\"error\",\"message\":\"U+20AC \xE2\x82\xAC has no"},
      {20, "{\"file\":" + name + ",\"line\":null,\"column\":null,\"severity\":\"error\",\"message\":\"and 2 more"},
      {21, "{\"file\":" + name + ",\"line\":1,\"column\":1,\"severity\":\"error\",\"message\":\"selector 'u'"},
      {22, "{\"file\":" + name +
               ",\"line\":33,\"column\":1,\"severity\":\"note\",\"message\":\"the command \\\"ls\\\" runs"},
  };
  for (const auto& [i, start] : starts) EXPECT_EQ(lines[i].substr(0, start.size()), start) << lines[i];
  // The override is named by its number only, since printed raw it would reorder the text around
  // it on a terminal; the euro sign does appear as itself.
  EXPECT_NE(json.out.find("U+202E"), std::string::npos) << json.out;
  EXPECT_EQ(json.out.find("\xE2\x80\xAE"), std::string::npos);
  EXPECT_TRUE(testing_support::noControlBytes(json.out));
  for (const std::string& line : lines) EXPECT_EQ(line.back(), '}') << line;

  writeFile(s.path("clean.txt"), "~1Eclean~1F\n");
  EXPECT_EQ(pack({"--check", "--format", "json", s.path("clean.txt")}).out, "");  // no finding, no line
  testing_support::expectOutcome(pack({"--check", "--format", "xml", s.path("clean.txt")}), {}, 2,
                                 "--format xml: expected text or json");
  testing_support::expectOutcome(pack({"--format", "json", s.path("clean.txt")}), {}, 2,
                                 "--format does not go with packing");
}

// --translit packs what would be refused, with the stand-ins the viewer shows, and lists them.
TEST(PackCommandLine, TranslitPacksWithStandIns) {
  Scratch s;
  // Split before the 5 and the 3, which would otherwise be read as further digits of the hex
  // escapes.
  writeFile(s.path("euro.txt"),
            "price \xE2\x82\xAC"
            "5, 2\xC3\x97"
            "3\n");
  const Ran refused = pack({"-o", s.path("euro.exe"), s.path("euro.txt")});
  EXPECT_EQ(refused.status, 1);
  EXPECT_FALSE(std::filesystem::exists(s.path("euro.exe")));
  const Ran ran = pack({"--translit", "-o", s.path("euro.exe"), s.path("euro.txt")});
  EXPECT_EQ(ran.status, 0) << ran.err;
  EXPECT_EQ(ran.err, s.path("euro.txt") + ":1:7: U+20AC \xE2\x82\xAC has no code page 437 form; stands as \"EUR\"\n" +
                         s.path("euro.txt") + ":1:12: U+00D7 \xC3\x97 has no code page 437 form; stands as \"x\"\n");
  const std::string image = readAll(s.path("euro.exe"));
  EXPECT_NE(image.find("price EUR5, 2x3\r\n"), std::string::npos);
  EXPECT_EQ(pack({"--translit", "-q", "-o", s.path("quiet.exe"), s.path("euro.txt")}).err, "");
  EXPECT_EQ(pack({"--check", "--translit", s.path("euro.txt")}).status, 2);  // --check lists them as faults
}

// --viewer takes a viewer program only: one that carries the viewer mark.
TEST(PackCommandLine, TheViewerMustBeAViewer) {
  Scratch s;
  writeFile(s.path("notes.txt"), "notes\n");
  writeFile(s.path("ls"),
            "\x7f"
            "ELF some other program");
  std::string mark = document::viewerMark();
  // One byte short of the mark, so a match on just its beginning would wrongly accept this file.
  writeFile(s.path("nearly"),
            "\x7f"
            "ELF " +
                mark.substr(0, mark.size() - 1));
  writeFile(s.path("viewer"),
            "\x7f"
            "ELF " +
                mark + " code");
  for (const std::string refused : {"ls", "nearly"}) {
    const Ran ran = pack({"--native", "--viewer", s.path(refused), "-o", s.path("out"), s.path("notes.txt")});
    testing_support::expectOutcome(ran, {refused}, 1,
                                   s.path(refused) + ": not a viewer program (no viewer mark in it)");
    EXPECT_FALSE(std::filesystem::exists(s.path("out")));
  }
  const Ran ran = pack({"--native", "--viewer", s.path("viewer"), "-o", s.path("out"), s.path("notes.txt")});
  EXPECT_EQ(ran.status, 0) << ran.err;
  // The length is 4 bytes for \x7f and ELF, the mark, 5 for " code" and 1 for the space before the
  // mark. The output must begin with the viewer's bytes unchanged.
  EXPECT_EQ(readAll(s.path("out")).substr(0, 4 + mark.size() + 5 + 1),
            "\x7f"
            "ELF " +
                mark + " code");
}

}  // namespace
