// viewer --export site in-process: safe output names, the manifest and its reader, the search
// words, a run over a mixed folder, failures, a second run that redoes only what changed, and
// two shards merged into one site.
#include "site_export.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "charset/code_page.h"
#include "charset/cp437.h"
#include "document/appended.h"
#include "image_writer.h"
#include "site_files.h"
#include "support/command_line.h"
#include "support/test_document.h"
#include "viewer_main.h"
#include "web_export.h"

namespace {

using testing_support::Ran;
using testing_support::readAll;
using testing_support::Scratch;
using viewer_main::isSiteFolder;
using viewer_main::siteFolder;
namespace fs = std::filesystem;

// Runs the whole command inside the test process, so a test can check the exit status and the
// error text together with the files left on disk.
Ran viewer(const std::vector<std::string>& args) { return testing_support::runMain(viewer_main::viewerMain, args); }

// Builds a DOS document image as viewer-pack's own code does. The text goes through prepareText
// first, and the result is a string so that tests can join it to other bytes.
std::string imageOf(const std::string& text, const std::string& title) {
  const auto image = pack::buildImage(title, pack::prepareText(std::vector<uint8_t>(text.begin(), text.end())).text);
  return {image.begin(), image.end()};
}

// Makes the missing parent folders first, since an ofstream creates none. An existing file is
// emptied and rewritten, which later tests rely on to change an input or mark an output.
void put(const std::string& path, const std::string& bytes) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// The manifest's records, one a line, parsed.
std::vector<viewer_main::Json> records(const std::string& dir) {
  // Reads the manifest by its line layout: a head line that opens an object and its array, one
  // record a line, then a line "]}". The head alone is no complete JSON, so the "]}" is put back
  // on before it is parsed.
  std::ifstream in(dir + "/manifest.json");
  std::string line;
  std::vector<viewer_main::Json> out;
  EXPECT_TRUE(std::getline(in, line));
  EXPECT_TRUE(viewer_main::parseJson(line + "]}")) << line;
  while (std::getline(in, line) && line != "]}") {
    // Records after the first carry their separating comma at the front of the line. It has to go
    // before the line can be parsed as a value of its own.
    auto record = viewer_main::parseJson(line[0] == ',' ? line.substr(1) : line);
    EXPECT_TRUE(record) << line;
    if (record) out.push_back(std::move(*record));
  }
  return out;
}

// Finds the first record of an input by the exact path it was given as. The pointer leads into the
// caller's vector, so it lasts only as long as that vector; null means the input has no record.
const viewer_main::Json* recordOf(const std::vector<viewer_main::Json>& all, const std::string& file) {
  for (const auto& r : all)
    if (r.string("file") == file) return &r;
  return nullptr;
}

TEST(SiteNames, SafeUniqueAndReadable) {
  // Names that need no change stay as they are, so the site's folders read as the collection's.
  EXPECT_EQ(siteFolder("GAMES/DOOM.EXE"), "files/GAMES/DOOM.EXE");
  // A leading "./" and a doubled slash name the same file, so they must lead to the same folder as
  // the plain spelling.
  EXPECT_EQ(siteFolder("./GAMES//DOOM.EXE"), "files/GAMES/DOOM.EXE");
  // Many of these would fall together if unsafe characters were merely replaced: "a b", "a?b" and
  // "a<b" could all become "a_b", which is itself in the list. "/x" and "x" must differ too, as
  // must the names of 300 and 301 bytes once they are cut to a legal length.
  const std::vector<std::string> tricky = {"a b",
                                           "a_b",
                                           "a?b",
                                           "a<b",
                                           "_a",
                                           ".a",
                                           "..",
                                           "../..",
                                           "a/../b",
                                           "/x",
                                           "x",
                                           "-",
                                           "a/b",
                                           "a_b/c",
                                           std::string(300, 'n'),
                                           std::string(300, 'n') + "x",
                                           "a\nb",
                                           "\xff\xfe",
                                           "files",
                                           "a\\b",
                                           "%2e%2e"};
  // Every folder given so far. An insert that adds nothing means two different inputs would write
  // over each other's pages.
  std::set<std::string> seen;
  for (const std::string& path : tricky) {
    const std::string folder = siteFolder(path);
    EXPECT_TRUE(isSiteFolder(folder)) << path << " -> " << folder;
    EXPECT_TRUE(seen.insert(folder).second) << path << " shares " << folder;
    // Normalising works on the text alone, with no look at the disk. A ".." left in the folder
    // would be resolved here and could take the path out of "files/".
    EXPECT_EQ(fs::path(folder).lexically_normal().string().substr(0, 6), "files/") << folder;
    // 255 bytes is the usual limit for one name on Linux file systems; a longer part could not be
    // created.
    for (const auto& part : fs::path(folder)) EXPECT_LE(part.string().size(), 255u) << folder;
  }
}

TEST(SiteNames, WhatAShardMayName) {
  // A merge reads folder names from a shard's manifest, so the check has to refuse what siteFolder
  // would not produce: climbing and absolute paths, empty parts, a leading dot, backslashes,
  // spaces and a bare "files".
  for (const char* bad : {"files/../x", "files/a/../../x", "/etc", "files/", "files", "files/a//b", "files/.x",
                          "x/files/a", "files/a\\b", "files/a/", "files/a b", "../files/a"})
    EXPECT_FALSE(isSiteFolder(bad)) << bad;
}

TEST(SiteManifest, StringsRoundTripAndHostileJsonIsRefused) {
  // The zero byte is added as a character of its own, because a literal handed to std::string
  // would end at it and the rest would be lost.
  const std::string odd = std::string("quote \" backslash \\ tab \t nul ") + '\0' + " del \x7f bell \a end";
  const auto parsed = viewer_main::parseJson(viewer_main::jsonString(odd));
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->text, odd);
  // Bytes that are no UTF-8 become U+FFFD, so the manifest stays JSON whatever the file names hold.
  EXPECT_EQ(viewer_main::parseJson(viewer_main::jsonString("a\xff"
                                                           "b\xc3"))
                ->text,
            "a\xEF\xBF\xBD"
            "b\xEF\xBF\xBD");
  // A surrogate pair is joined into one character: D83D and DE00 give 10000 + (3D << 10) + 200 =
  // 1F600 in hex, which is the four bytes F0 9F 98 80 in UTF-8.
  EXPECT_EQ(viewer_main::parseJson("\"\\ud83d\\ude00\"")->text, "\xF0\x9F\x98\x80");
  // The hundred nested brackets are well-formed, so refusing them shows a limit on depth, which
  // keeps a hostile manifest from exhausting the stack. The others break the grammar: text after
  // the value, a missing value, an open string, a trailing comma, a raw control character.
  for (const std::string& bad :
       {std::string(100, '[') + std::string(100, ']'), std::string("{\"a\":1} x"), std::string("{\"a\":}"),
        std::string("\"open"), std::string("[1,]"), std::string("\"\x01\"")})
    EXPECT_FALSE(viewer_main::parseJson(bad)) << bad;
  const auto object = viewer_main::parseJson(R"({"n": 12, "s": "x", "neg": -3, "o": {"k": [true, null]}})");
  ASSERT_TRUE(object);
  // count gives an unsigned number, so the negative member reads as 0 and does not wrap round to a
  // huge value.
  EXPECT_EQ(object->count("n"), 12u);
  EXPECT_EQ(object->count("neg"), 0u);
  EXPECT_EQ(object->string("s"), "x");
  EXPECT_EQ(object->get("o")->get("k")->items.size(), 2u);
}

TEST(SiteSearch, WordsOfTheText) {
  struct Case {
    const char* what;
    std::string text, words;
  };
  // The expected words are joined by single spaces. A repeat is dropped whatever its case, so "The
  // cat saw THE Cat" keeps three words, and a hyphen separates, so "to-do" gives two.
  const Case cases[] = {
      {"distinct, lowercased, in order", "The cat saw THE Cat", "the cat saw"},
      {"single letters and punctuation are no words", "a b, c. to-do", "to do"},
      {"box drawing and blocks split words",
       "\xE2\x95\x90\xE2\x95\x90"
       "ab\xE2\x96\x88"
       "cd",
       "ab cd"},
      {"Cyrillic and Greek letters are kept", "\xD0\x9C\xD0\xB8\xD1\x80 \xCE\xB1\xCE\xB2",
       "\xD0\x9C\xD0\xB8\xD1\x80 \xCE\xB1\xCE\xB2"},
      {"accented Latin stays in the word", "caf\xC3\xA9s", "caf\xC3\xA9s"},
      {"a run longer than a word is left out", std::string(80, 'x') + " ok", "ok"},
      {"broken UTF-8 ends a word",
       "ab\xFF"
       "cd",
       "ab cd"},
  };
  for (const Case& c : cases) EXPECT_EQ(viewer_main::searchWords(c.text), c.words) << c.what;
}

// A collection of every kind of input: images, a program with one appended, texts, programs
// and data that are no documents, a hostile name, links in and out of the tree.
struct Collection {
  // Puts nine inputs under "in", counting each link as one: four lead to documents, three are
  // files that get no page, and two links leave the tree. The counts in the tests below depend on
  // this, so a new input here changes them.
  Collection() {
    put(in("TOUR.EXE"), imageOf("Welcome to the tour\nzebra crossing\n", "A tour"));
    // Both the file name and the title hold markup characters, so the index must escape each of
    // them where it shows them.
    put(in("sub/weird <b>&\"name\".exe"), imageOf("second document, quagga\n", "<script>alert(1)</script> & co"));
    const std::string program =
        "\x7f"
        "ELF this stands for a native program's code" +
        std::string(200, '\x90');
    const std::string image = imageOf("carried by a program: okapi\n", "Appended");
    // The trailer is made from the length of the code before the image and the length of the
    // image, so both must be the sizes of the bytes written, and the trailer must come last in the
    // file.
    const auto trailer = document::makeTrailer(program.size(), image.size());
    put(in("bin/CARRIER"), program + image + std::string(trailer.begin(), trailer.end()));
    put(in("README.TXT"), "just notes, zebra\n");
    put(in("GAME.EXE"), "MZ" + std::string(3000, '\x01'));  // an ordinary DOS program
    put(in("data.bin"), std::string(5000, '\0'));
    put(scratch.path("outside.exe"), imageOf("outside the tree\n", "Outside"));
    fs::create_symlink(scratch.path("outside.exe"), in("link-out.exe"));
    // A relative target is resolved from the link's own folder, so this leads to the TOUR.EXE
    // beside it and stays in the tree.
    fs::create_symlink("TOUR.EXE", in("link-in.exe"));
    fs::create_directories(scratch.path("elsewhere"));
    put(scratch.path("elsewhere/hidden.exe"), imageOf("not to be found\n", "Elsewhere"));
    fs::create_directory_symlink(scratch.path("elsewhere"), in("folder-link"));
  }
  std::string in(const std::string& name) const { return scratch.path("in/" + name); }
  // With no name this is the site's root, which lies beside "in" and not inside it, so an ordinary
  // run never meets its own output.
  std::string out(const std::string& name = "") const {
    return scratch.path("site" + (name.empty() ? "" : "/" + name));
  }
  Scratch scratch;
};

TEST(SiteExport, EveryInputRecordedAndEveryDocumentPaged) {
  Collection c;
  const std::string missing = c.scratch.path("missing.exe");
  // The missing input is named last, so its failure sets the exit status to 1 without keeping the
  // folder's inputs from being done.
  const Ran ran = viewer({"--export", "site", "-j", "3", "-o", c.out(), c.scratch.path("in"), missing});
  EXPECT_EQ(ran.status, 1) << ran.err;
  EXPECT_NE(ran.err.find("missing.exe"), std::string::npos) << ran.err;  // the failure, at the end
  EXPECT_NE(ran.err.find("1 input failed"), std::string::npos) << ran.err;

  const auto all = records(c.out());
  const std::vector<std::string> documents = {"TOUR.EXE", "bin/CARRIER", "link-in.exe", "sub/weird <b>&\"name\".exe"};
  for (const std::string& name : documents) {
    const auto* r = recordOf(all, c.in(name));
    ASSERT_TRUE(r) << name;
    const auto* site = r->get("site");
    ASSERT_TRUE(site) << name;
    // The manifest holds the folder relative to the site's root, so the root has to be put in
    // front before looking on disk.
    const std::string folder = c.out(site->string("folder")) + "/";
    for (const char* page : {"archive.html", "screen.png", "words.txt", "source.sha256"})
      EXPECT_TRUE(fs::exists(folder + page)) << folder << page;
    // page.html is there exactly when this build carries the web page; the other files do not
    // depend on that.
    EXPECT_EQ(fs::exists(folder + "page.html"), web::pageAvailable()) << folder;
    // The tour's text has two lines and the link to it shows the same text; the other two
    // documents have one line each.
    EXPECT_EQ(site->count("lines"), name == "TOUR.EXE" || name == "link-in.exe" ? 2u : 1u) << name;
    EXPECT_TRUE(r->get("info")) << name;
  }
  // These are described but get no page, even the README, which is readable text: an info member
  // without a site member marks such a record.
  for (const std::string name : {"README.TXT", "GAME.EXE", "data.bin"}) {
    const auto* r = recordOf(all, c.in(name));
    ASSERT_TRUE(r) << name;
    EXPECT_FALSE(r->get("site")) << name;
    EXPECT_TRUE(r->get("info")) << name;
  }
  // Links out of the tree are not followed, yet each still has a record, with the reason in
  // "passed", so that no input goes missing without a word.
  for (const std::string name : {"link-out.exe", "folder-link"}) {
    const auto* r = recordOf(all, c.in(name));
    ASSERT_TRUE(r) << name;
    EXPECT_NE(r->string("passed"), "") << name;
  }
  EXPECT_FALSE(recordOf(all, c.in("folder-link/hidden.exe")));
  ASSERT_TRUE(recordOf(all, missing));
  EXPECT_NE(recordOf(all, missing)->string("error"), "");
  // Four documents, three files without a page, two links passed over and the missing input make
  // ten.
  EXPECT_EQ(all.size(), 10u);
  // The records come in the walk's order whatever thread finished first.
  EXPECT_EQ(all.front().string("file"), c.in("GAME.EXE"));
  // The inputs keep the order of the command line, so the missing file comes after everything
  // found in the folder.
  EXPECT_EQ(all.back().string("file"), missing);

  const std::string index = readAll(c.out("index.html"));
  EXPECT_EQ(index.find("<script>alert"), std::string::npos);
  EXPECT_NE(index.find("&lt;script&gt;alert(1)&lt;/script&gt; &amp; co"), std::string::npos);
  EXPECT_NE(index.find("weird &lt;b&gt;&amp;&quot;name&quot;.exe"), std::string::npos);
  EXPECT_NE(index.find("Content-Security-Policy"), std::string::npos);
  // The link inside the tree counts as a document of its own beside the file it leads to.
  EXPECT_NE(index.find("4 documents"), std::string::npos);
  const std::string search = readAll(c.out("search.js"));
  for (const char* word : {"zebra", "quagga", "okapi"}) EXPECT_NE(search.find(word), std::string::npos) << word;
  EXPECT_EQ(search.find("outside"), std::string::npos);
}

// A program carries its code page into the site: the manifest and the index name it, and the
// archive page shows the text in it; a DOS image, which cannot carry one, is 437.
TEST(SiteExport, AProgramsCodePage) {
  Scratch scratch;
  const charset::FromUtf8 russian = charset::fromUtf8("Письмо о булках\n", nullptr, *charset::findCodePage(866));
  const std::string image = imageOf(std::string(russian.bytes.begin(), russian.bytes.end()), "Letter");
  put(scratch.path("in/LETTER.EXE"), image);
  // The mark goes on before the trailer is made, since the trailer must give the length of the
  // marked image.
  const std::vector<uint8_t> marked = document::withCodePageMark(std::vector<uint8_t>(image.begin(), image.end()), 866);
  const std::string code =
      "\x7f"
      "ELF code";
  const auto trailer = document::makeTrailer(code.size(), marked.size());
  put(scratch.path("in/letter"),
      code + std::string(marked.begin(), marked.end()) + std::string(trailer.begin(), trailer.end()));
  ASSERT_EQ(viewer({"--export", "site", "-o", scratch.path("site"), scratch.path("in")}).status, 0);
  const auto all = records(scratch.path("site"));
  // Both files hold the same text bytes. Read in 437 they are other characters, so the Russian
  // word can appear only in the archive page of the program marked 866.
  for (const auto& [name, page] : {std::pair<std::string, unsigned>{"LETTER.EXE", 437}, {"letter", 866}}) {
    const auto* r = recordOf(all, scratch.path("in/" + name));
    ASSERT_TRUE(r && r->get("site")) << name;
    EXPECT_EQ(r->get("site")->count("codepage"), page) << name;
    const std::string archive = readAll(scratch.path("site/" + r->get("site")->string("folder") + "/archive.html"));
    EXPECT_EQ(archive.find("Письмо") != std::string::npos, page == 866) << name;
  }
  EXPECT_NE(readAll(scratch.path("site/index.html")).find("data-codepage=\"866\""), std::string::npos);
}

TEST(SiteExport, ASecondRunRedoesOnlyWhatChanged) {
  Collection c;
  const Ran first = viewer({"--export", "site", "-o", c.out(), c.scratch.path("in")});
  ASSERT_EQ(first.status, 0);
  // No terminal, no progress line: nothing said but what a build without the web page says.
  EXPECT_EQ(first.err,
            web::pageAvailable()
                ? ""
                : "viewer: this build carries no web page: the site has the archive pages and pictures only\n");
  // The records are a temporary here, and the pointer into them is good until the end of the full
  // expression. By then the path has been built as a string of its own.
  const auto folderOf = [&](const std::string& name) {
    return c.out(recordOf(records(c.out()), c.in(name))->get("site")->string("folder")) + "/";
  };
  const std::string kept = folderOf("TOUR.EXE"), changed = folderOf("sub/weird <b>&\"name\".exe");
  const std::string damaged = folderOf("bin/CARRIER");
  // The marker stands in for the made page. The input has not changed, so finding the marker after
  // the second run proves that the page was not written again; the same marker in the changed
  // document's folder must disappear.
  put(kept + "archive.html", "left alone");
  put(changed + "archive.html", "to be redone");
  // The folder comes from the input's path and not its content, so the changed document is made
  // again in the same place and the path found above still holds.
  put(c.in("sub/weird <b>&\"name\".exe"), imageOf("a changed text, gnu\n", "Changed"));
  fs::remove(damaged + "screen.png");  // a page gone: that document is made again
  ASSERT_EQ(viewer({"--export", "site", "-o", c.out(), c.scratch.path("in")}).status, 0);
  EXPECT_EQ(readAll(kept + "archive.html"), "left alone");
  EXPECT_NE(readAll(changed + "archive.html").find("gnu"), std::string::npos);
  EXPECT_TRUE(fs::exists(damaged + "screen.png"));
  EXPECT_NE(readAll(c.out("search.js")).find("gnu"), std::string::npos);
  EXPECT_NE(readAll(c.out("index.html")).find(">Changed<"), std::string::npos);
}

TEST(SiteExport, AProgressLineOnATerminal) {
  Collection c;
  // A pseudo-terminal stands in for the screen: the test holds the master end and the run writes
  // to the other. O_NOCTTY keeps it from becoming the test process's controlling terminal. The
  // other end can be opened only after grantpt and unlockpt.
  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
  ASSERT_GE(terminal, 0);
  const std::vector<std::string> args = {"--export", "site", "-o", c.out(), c.scratch.path("in")};
  // Only the error stream is the terminal, since that is where the progress line goes.
  EXPECT_EQ(viewer_main::viewerMain(args, {STDIN_FILENO, STDOUT_FILENO, terminal}), 0);
  ::close(terminal);
  std::string shown;
  char buffer[4096];
  // What the run wrote waits in the terminal's buffer until now. The terminal end has to be closed
  // first: then, on Linux, the read fails once the buffer is empty and the loop ends, whereas with
  // that end still open it would wait for more.
  for (ssize_t n; (n = ::read(master, buffer, sizeof buffer)) > 0;) shown.append(buffer, static_cast<size_t>(n));
  ::close(master);
  EXPECT_NE(shown.find("/9 inputs, "), std::string::npos) << shown;
  EXPECT_NE(shown.find(" documents a second, "), std::string::npos) << shown;
  EXPECT_NE(shown.find(" s left"), std::string::npos) << shown;
  // These four bytes are a carriage return and the escape sequence that erases to the end of the
  // line.
  EXPECT_EQ(shown.substr(shown.size() - 4), "\r\x1b[K");  // the line is gone at the end
}

// Many threads and more inputs than they hold at once: whichever thread writes, the manifest,
// the index's rows and the search's lines stay in the walk's order, row i with the words of
// document i; a second run, which makes nothing, writes the same index and search.
TEST(SiteExport, ManyThreadsKeepTheWalksOrder) {
  Scratch scratch;
  constexpr int count = 150;
  // Three digits with leading zeros make the order by name the same as the order by number, which
  // the checks by index need.
  const auto name = [](int i) {
    char out[16];
    std::snprintf(out, sizeof out, "%03d.EXE", i);
    return std::string(out);
  };
  for (int i = 0; i < count; ++i) {
    // Every seventh text long enough to be slow, so that the threads finish out of order.
    const std::string filler = i % 7 == 0 ? std::string(30000, 'x') + "\n" : "";
    // The closing "z" keeps one word from being found inside another: "word1" is part of "word10",
    // but "word1z" is not part of "word10z". The filler is one run of 30000 letters, too long to
    // count as a word, so it adds nothing to the search.
    put(scratch.path("in/" + name(i)), imageOf(filler + "word" + std::to_string(i) + "z\n", name(i)));
  }
  const std::vector<std::string> args = {"--export",        "site", "-j", "16", "-o", scratch.path("site"),
                                         scratch.path("in")};
  ASSERT_EQ(viewer(args).status, 0);
  const std::string index = readAll(scratch.path("site/index.html")), search = readAll(scratch.path("site/search.js"));
  const auto all = records(scratch.path("site"));
  ASSERT_EQ(all.size(), size_t(count));
  // "siteWords([" and its line break are 12 characters, so this is the start of the first
  // document's line.
  size_t line = search.find("siteWords([\n") + 12;
  for (int i = 0; i < count; ++i) {
    EXPECT_EQ(all[size_t(i)].string("file"), scratch.path("in/" + name(i)));
    // The row's title link must come before the next row starts. After the last row the search
    // gives npos, which is larger than any position, so the comparison still holds.
    const size_t row = index.find("<tr data-i=\"" + std::to_string(i) + "\""), next = index.find("<tr", row + 1);
    ASSERT_NE(row, std::string::npos) << i;
    EXPECT_LT(index.find(">" + name(i) + "</a>", row), next) << i;
    const size_t end = search.find('\n', line);
    EXPECT_NE(search.substr(line, end - line).find("word" + std::to_string(i) + "z"), std::string::npos) << i;
    // Each turn moves on by exactly one line, so a line missing, added or out of place makes the
    // documents after it fail as well.
    line = end + 1;
  }
  ASSERT_EQ(viewer(args).status, 0);
  EXPECT_EQ(readAll(scratch.path("site/index.html")), index);
  EXPECT_EQ(readAll(scratch.path("site/search.js")), search);
}

TEST(SiteExport, AnInputNamedTwiceIsDoneTwiceAndWhole) {
  Collection c;
  std::vector<std::string> args = {"--export", "site", "-j", "8", "-o", c.out()};
  // The same path gives the same folder, so up to eight threads may be making the same pages at
  // once.
  for (int i = 0; i < 8; ++i) args.push_back(c.in("TOUR.EXE"));
  const Ran ran = viewer(args);
  EXPECT_EQ(ran.status, 0) << ran.err;
  const auto all = records(c.out());
  // Naming an input again is not folded into one record: each mention has its own.
  ASSERT_EQ(all.size(), 8u);
  // All eight share this folder. No ".part" name may be left in it, and the page must be whole
  // whichever thread wrote last.
  const std::string folder = c.out(all[0].get("site")->string("folder"));
  for (const auto& entry : fs::directory_iterator(folder))
    EXPECT_EQ(entry.path().string().find(".part"), std::string::npos) << entry.path();
  EXPECT_NE(readAll(folder + "/archive.html").find("zebra"), std::string::npos);
}

TEST(SiteExport, TheSiteInsideItsInputIsNotWalked) {
  Collection c;
  const std::string out = c.in("site");
  ASSERT_EQ(viewer({"--export", "site", "-o", out, c.scratch.path("in")}).status, 0);
  // The second run is the one that meets a finished site inside its input, with pages and a
  // manifest that a walk would otherwise list.
  ASSERT_EQ(viewer({"--export", "site", "-o", out, c.scratch.path("in")}).status, 0);
  for (const auto& r : records(out)) EXPECT_EQ(r.string("file").find("/site/"), std::string::npos) << r.string("file");
}

TEST(SiteExport, OutputsStayInTheSite) {
  Collection c;
  // The path goes through "sub" and back out, so joining it to the site's root unchanged would
  // lead somewhere else. The record still keeps it exactly as given.
  const std::string dotted = c.scratch.path("in/sub/../TOUR.EXE");
  ASSERT_EQ(viewer({"--export", "site", "-o", c.out(), dotted}).status, 0);
  const auto all = records(c.out());
  const auto* r = recordOf(all, dotted);
  ASSERT_TRUE(r && r->get("site"));
  const fs::path folder = fs::weakly_canonical(c.out(r->get("site")->string("folder")));
  // Searching backwards from position 0 matches only at the start, so this tests for a prefix. The
  // slash at the end keeps a neighbour such as "site2" from passing as "site".
  EXPECT_EQ(folder.string().rfind(fs::canonical(c.out()).string() + "/", 0), 0u) << folder;
  EXPECT_TRUE(fs::exists(folder / "archive.html"));
  // "sub" began with one file and must still hold just that, so nothing was written beside the
  // inputs.
  EXPECT_EQ(std::distance(fs::directory_iterator(c.scratch.path("in/sub")), fs::directory_iterator()), 1);
}

TEST(SiteExport, TwoShardsMergeIntoOneSite) {
  Collection c;
  // Each shard a machine's part of the collection, as a batch system would split it.
  ASSERT_EQ(viewer({"--export", "site", "-o", c.scratch.path("shard1"), c.in("TOUR.EXE"), c.in("README.TXT")}).status,
            0);
  ASSERT_EQ(viewer({"--export", "site", "-o", c.scratch.path("shard2"), c.in("sub"), c.in("bin")}).status, 0);
  const Ran merged =
      viewer({"--export", "site", "--merge", "-o", c.out(), c.scratch.path("shard1"), c.scratch.path("shard2")});
  ASSERT_EQ(merged.status, 0) << merged.err;
  const auto all = records(c.out());
  ASSERT_EQ(all.size(), 4u);
  // The shards are taken in the order they are named, and each one's records in their own order:
  // TOUR.EXE and README.TXT from the first, then the files of "sub" and "bin" from the second.
  EXPECT_EQ(all[0].string("file"), c.in("TOUR.EXE"));
  EXPECT_EQ(all[3].string("file"), c.in("bin/CARRIER"));
  // The merged site stands alone: its pages are its own files, and its index finds every shard's text.
  fs::remove_all(c.scratch.path("shard1"));
  for (const auto& r : all)
    if (const auto* site = r.get("site")) {
      EXPECT_TRUE(fs::exists(c.out(site->string("folder")) + "/archive.html"));
    }
  const std::string index = readAll(c.out("index.html")), search = readAll(c.out("search.js"));
  // README.TXT is the fourth record but has no page, so it is not counted among the documents.
  EXPECT_NE(index.find("3 documents"), std::string::npos);
  EXPECT_LT(index.find(">A tour<"), index.find(">Appended<"));
  for (const char* word : {"zebra", "quagga", "okapi"}) EXPECT_NE(search.find(word), std::string::npos) << word;
}

TEST(SiteExport, AHostileShardWritesNothingOutsideTheSite) {
  Collection c;
  ASSERT_EQ(viewer({"--export", "site", "-o", c.scratch.path("shard"), c.in("TOUR.EXE")}).status, 0);
  std::string manifest = readAll(c.scratch.path("shard/manifest.json"));
  const std::string folder = siteFolder(c.in("TOUR.EXE"));
  // Seen from the site's root, "files/../../escaped" is "escaped" beside the site, which is the
  // path looked for below. If the manifest did not hold the folder as siteFolder gives it, replace
  // would throw and the test would fail here.
  manifest.replace(manifest.find(folder), folder.size(), "files/../../escaped");
  // The extra line goes in just before the closing "]}", where it stands as one more record, but
  // one that does not parse.
  manifest.insert(manifest.rfind("]}"), ",not json\n");
  put(c.scratch.path("shard/manifest.json"), manifest);
  const Ran merged = viewer({"--export", "site", "--merge", "-o", c.out(), c.scratch.path("shard")});
  EXPECT_EQ(merged.status, 1);
  EXPECT_NE(merged.err.find("not one a site names"), std::string::npos) << merged.err;
  EXPECT_FALSE(fs::exists(c.scratch.path("escaped")));
  // The index is still written, without the refused document.
  EXPECT_NE(readAll(c.out("index.html")).find("0 documents"), std::string::npos);
}

TEST(SiteExport, UsageErrors) {
  Collection c;
  const std::string in = c.scratch.path("in");
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{"--export", "site", in}, "needs -o DIR"},
      {{"--export", "site", "-o", c.out()}, "needs an INPUT"},
      {{"--export", "site", "--merge", "-o", c.out()}, "shards"},
      {{"--export", "site", "-o", c.out(), "-"}, "not standard input"},
      {{"--export", "site", "-j", "0", "-o", c.out(), in}, "-j 0"},
      {{"--export", "site", "-j", "x", "-o", c.out(), in}, "-j x"},
      {{"--export", "site", "-j", "-3", "-o", c.out(), in}, "-j -3"},
      {{"--export", "site", "--keys", "PgDn", "-o", c.out(), in}, "--keys"},
      {{"--export", "site", "--title", "t", "-o", c.out(), in}, "--title"},
      {{"--export", "html", "-j", "2", in}, "-j goes with --export site"},
      {{"--export", "html", "--merge", in}, "--merge goes with --export site"},
      {{"--export", "site", "--merge", "-o", c.out(), c.out()}, "is the site being made"},
  };
  // A usage error exits with status 2, and the message must name what is wrong with the command
  // line.
  for (const Case& k : cases) testing_support::expectOutcome(viewer(k.args), k.args, 2, k.message);
  // None of the refused commands got as far as writing an index.
  EXPECT_FALSE(fs::exists(c.out("index.html")));
  // A folder of other things is no place for a site: its index.html would go over theirs.
  put(c.scratch.path("home/index.html"), "mine");
  // The command line is correct here and it is the folder that is refused, so the status is 1 and
  // not 2.
  testing_support::expectOutcome(viewer({"--export", "site", "-o", c.scratch.path("home"), in}), {"-o", "home"}, 1,
                                 "holds other files and no site");
  EXPECT_EQ(readAll(c.scratch.path("home/index.html")), "mine");
  EXPECT_FALSE(fs::exists(c.scratch.path("home/manifest.json")));
}

}  // namespace
