// viewer --info: a table of files of every kind, each record read back by an independent JSON
// reader; what the records say of a document's markup; the exit status and usage errors.
#include "info.h"

#include <gtest/gtest.h>

#include <fstream>

#include "charset/code_page.h"
#include "charset/cp437.h"
#include "document/appended.h"
#include "image_writer.h"
#include "source_text.h"
#include "support/command_line.h"
#include "support/json_check.h"
#include "support/test_document.h"
#include "viewer_main.h"

namespace {

using testing_support::JsonValue;
using testing_support::parseJson;
using testing_support::Scratch;

std::string imageOf(const std::string& text, const std::string& title) {
  const auto image = pack::buildImage(title, pack::prepareText(std::vector<uint8_t>(text.begin(), text.end())).text);
  return {image.begin(), image.end()};
}

void writeFile(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

std::vector<std::string> linesOf(const std::string& out) {
  std::vector<std::string> lines;
  for (size_t start = 0; start < out.size();) {
    const size_t end = out.find('\n', start);
    lines.push_back(out.substr(start, end - start));
    start = end == std::string::npos ? out.size() : end + 1;
  }
  return lines;
}

JsonValue parsed(const std::string& line) {
  const testing_support::JsonParse parse = parseJson(line);
  EXPECT_TRUE(parse.value) << parse.error << " in " << line;
  return parse.value.value_or(JsonValue{});
}

std::vector<double> numbers(const JsonValue& array) {
  std::vector<double> out;
  for (const JsonValue& item : array.items) out.push_back(item.number);
  return out;
}

// A guide with every piece of markup --info reports, and some that look like it and are not.
const std::string guideText =
    "~#2 at the very start: no key reaches it\n"
    "~/H{Part \"one\" \\ two} ~/F{Esc=Quit, F1=Index}\n"
    "index ~#1 and ~#1 again, ~~#1 is no anchor\n"
    "~/X{dir /w} then ~~/X{not a command} and ~/Xno command either\n"
    "~1E~/S ~/B ~/P~/R ~/P\n"
    "~#0 for F10 ~/H\n";
const std::string guideTitle =
    "Gu\x82"
    "de \x01";  // code page 437: "Guéde ☺"

TEST(Info, EveryKindOfFile) {
  Scratch scratch;
  const std::string image = imageOf(guideText, guideTitle);
  writeFile(scratch.path("guide.exe"), image);
  // A program with the image after its code and the trailer that finds it at the end.
  const std::string code =
      "\x7f"
      "ELF a program's code\n";
  const auto trailer = document::makeTrailer(code.size(), image.size());
  writeFile(scratch.path("guide"), code + image + std::string(trailer.begin(), trailer.end()));
  writeFile(scratch.path("notes.txt"), "plain notes\n~#3 here\n");
  writeFile(scratch.path("data.bin"), std::string("\x01\x02\0\x03", 4));
  std::string damaged = image;
  damaged[document::fileOffset(document::TextBase) + guideText.size() + 6 + 4] ^= 0x40;  // a line table entry
  writeFile(scratch.path("damaged.exe"), damaged);
  const std::string oddName = scratch.path("odd\x01name\xff.txt");
  writeFile(oddName, "odd\n");
  const std::string lineBreak = scratch.path("new\nline\t\x7f\u0085.txt");  // UTF-8 with control characters
  writeFile(lineBreak, "broken\n");

  struct Case {
    std::string file, kind, reason;  // reason: part of it, for no document
  };
  const std::vector<Case> cases = {
      {scratch.path("guide.exe"), "dos-image", ""},
      {scratch.path("guide"), "native-program", ""},
      {scratch.path("notes.txt"), "text", ""},
      {scratch.path("data.bin"), "not-a-document", "not a document image, and not text"},
      {scratch.path("damaged.exe"), "not-a-document", "line table entry"},
      {scratch.path("missing.exe"), "not-a-document", "cannot open: No such file or directory"},
      {scratch.dir.string(), "not-a-document", "is a directory"},
      {oddName, "text", ""},
      {"-", "dos-image", ""},
      {lineBreak, "text", ""},
  };
  std::vector<std::string> args = {"--info"};
  for (const Case& c : cases) args.push_back(c.file);
  const testing_support::Ran ran = testing_support::runMain(viewer_main::viewerMain, args, image);
  EXPECT_EQ(ran.status, 1);
  EXPECT_EQ(ran.err, "");
  const std::vector<std::string> lines = linesOf(ran.out);
  ASSERT_EQ(lines.size(), cases.size()) << ran.out;
  ASSERT_EQ(ran.out.back(), '\n');
  for (size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].file);
    const JsonValue record = parsed(lines[i]);
    const bool document = cases[i].reason.empty();
    EXPECT_EQ(record["kind"].string, cases[i].kind);
    EXPECT_EQ(record["document"].boolean, document);
    if (cases[i].file != oddName) {
      EXPECT_EQ(record["file"].string, cases[i].file);
    }
    if (!document) {
      EXPECT_NE(record["reason"].string.find(cases[i].reason), std::string::npos) << record["reason"].string;
      EXPECT_EQ(record["reason"].string.find(cases[i].file), std::string::npos) << "the file is named once";
      EXPECT_EQ(record.keys(), (std::vector<std::string>{"file", "document", "kind", "reason"}));
      continue;
    }
    std::vector<std::string> keys = {"file",         "document", "kind",     "title",         "lines",
                                     "textBytes",    "anchors",  "header",   "footer",        "commands",
                                     "timedScrolls", "keyLocks", "codepage", "codepageGuess", "findings"};
    if (cases[i].file == oddName) keys.insert(keys.begin() + 1, "fileBytes");
    EXPECT_EQ(record.keys(), keys);
    EXPECT_EQ(record["codepage"].string, "437");
    // The record of a call is the line --info writes.
    const viewer_main::InfoRecord direct =
        cases[i].file == "-" ? viewer_main::InfoRecord{} : viewer_main::describeFile(cases[i].file);
    if (cases[i].file != "-") {
      EXPECT_EQ(direct.json, lines[i]);
      EXPECT_TRUE(direct.document);
    }
  }
  // The image, the program carrying it and the image from standard input say the same of it.
  const auto fromTitle = [](const std::string& line) { return line.substr(line.find(",\"title\"")); };
  EXPECT_EQ(fromTitle(lines[1]), fromTitle(lines[0]));
  EXPECT_EQ(fromTitle(lines[8]), fromTitle(lines[0]));
  // A text is titled with its file name, as the viewer shows it.
  const JsonValue notes = parsed(lines[2]);
  EXPECT_EQ(notes["title"].string, "notes.txt");
  EXPECT_EQ(notes["lines"].number, 2);
  EXPECT_EQ(notes["textBytes"].number, 23);  // CR LF line ends
  // A name that is no UTF-8 is shown escaped, with its bytes exact beside it.
  const JsonValue odd = parsed(lines[7]);
  EXPECT_NE(odd["file"].string.find("odd\\x01name\\xff.txt"), std::string::npos) << odd["file"].string;
  std::string hex;
  for (unsigned char c : oddName) hex += "0123456789abcdef"[c >> 4], hex += "0123456789abcdef"[c & 15];
  EXPECT_EQ(odd["fileBytes"].string, hex);
  EXPECT_EQ(parsed(lines[8])["file"].string, "-");
}

TEST(Info, WhatTheMarkupHolds) {
  Scratch scratch;
  writeFile(scratch.path("guide.exe"), imageOf(guideText, guideTitle));
  const viewer_main::InfoRecord record = viewer_main::describeFile(scratch.path("guide.exe"));
  EXPECT_EQ(record.kind, viewer_main::FileKind::dosImage);
  const JsonValue info = parsed(record.json);
  EXPECT_EQ(info["title"].string, "Gu\u00E9de \u263A");
  EXPECT_EQ(info["lines"].number, 6);
  EXPECT_EQ(info["textBytes"].number, guideText.size() + 6);

  // F1 finds both anchors of line 3, F10 the '0'; the '2' at the very start no key reaches.
  const JsonValue& anchors = info["anchors"];
  ASSERT_EQ(anchors.items.size(), 3u);
  EXPECT_EQ(anchors.items[0]["key"].string, "F1");
  EXPECT_EQ(numbers(anchors.items[0]["lines"]), (std::vector<double>{3, 3}));
  EXPECT_EQ(anchors.items[1]["key"].string, "F2");
  EXPECT_EQ(numbers(anchors.items[1]["lines"]), std::vector<double>{});
  EXPECT_EQ(anchors.items[1]["unreached"].number, 1);
  EXPECT_EQ(anchors.items[2]["digit"].string, "0");
  EXPECT_EQ(anchors.items[2]["key"].string, "F10");
  EXPECT_EQ(numbers(anchors.items[2]["lines"]), std::vector<double>{6});

  // Arguments keep their quotes and backslashes; "~/H" alone blanks the header.
  ASSERT_EQ(info["header"].items.size(), 2u);
  EXPECT_EQ(info["header"].items[0]["text"].string, "Part \"one\" \\ two");
  EXPECT_EQ(info["header"].items[0]["line"].number, 2);
  EXPECT_EQ(info["header"].items[1]["text"].string, "");
  EXPECT_EQ(info["header"].items[1]["line"].number, 6);
  ASSERT_EQ(info["footer"].items.size(), 1u);
  EXPECT_EQ(info["footer"].items[0]["text"].string, "Esc=Quit, F1=Index");

  // One command: "~~/X{...}" is text, "~/X" without '{' runs nothing.
  EXPECT_EQ(info["commands"]["count"].number, 1);
  ASSERT_EQ(info["commands"]["list"].items.size(), 1u);
  EXPECT_EQ(info["commands"]["list"].items[0]["text"].string, "dir /w");
  EXPECT_EQ(info["commands"]["list"].items[0]["line"].number, 4);

  EXPECT_EQ(numbers(info["timedScrolls"]["down"]), std::vector<double>{5});
  EXPECT_EQ(numbers(info["timedScrolls"]["up"]), std::vector<double>{5});
  EXPECT_EQ(numbers(info["keyLocks"]["lock"]), (std::vector<double>{5, 5}));
  EXPECT_EQ(numbers(info["keyLocks"]["release"]), std::vector<double>{5});

  // The checker's findings: the command is a note; the lock and command on the top page are faults.
  EXPECT_EQ(info["findings"]["notes"].number, 1);
  EXPECT_GE(info["findings"]["faults"].number, 1);
  // Nothing beyond ASCII in the text: the guess is 437, and says nothing.
  EXPECT_EQ(info["codepageGuess"].keys(), (std::vector<std::string>{"page", "confidence"}));
  EXPECT_EQ(info["codepageGuess"]["page"].string, "437");
  EXPECT_EQ(info["codepageGuess"]["confidence"].number, 0);
}

// A program carries its page and is described in it; a DOS image cannot, so it is 437 with the
// page its letters suggest beside it; a page this viewer lacks is 437.
TEST(Info, TheCodePageAndItsGuess) {
  Scratch scratch;
  const charset::CodePage& cp866 = *charset::findCodePage(866);
  const auto bytes = [&](const std::string& utf8) {
    const charset::FromUtf8 converted = charset::fromUtf8(utf8, nullptr, cp866);
    return std::string(converted.bytes.begin(), converted.bytes.end());
  };
  const std::string image =
      imageOf(bytes("Съешь же ещё этих мягких французских булок, да выпей чаю.\n~/H{Письмо}\n"), bytes("Письмо"));
  writeFile(scratch.path("russian.exe"), image);
  const auto program = [&](const std::string& name, uint16_t page) {
    const std::vector<uint8_t> marked =
        document::withCodePageMark(std::vector<uint8_t>(image.begin(), image.end()), page);
    const std::string code =
        "\x7f"
        "ELF code\n";
    const auto trailer = document::makeTrailer(code.size(), marked.size());
    writeFile(scratch.path(name),
              code + std::string(marked.begin(), marked.end()) + std::string(trailer.begin(), trailer.end()));
  };
  program("russian", 866);
  program("unknown", 1252);

  struct Case {
    std::string file, codepage, title, header;
  };
  const Case cases[] = {
      {"russian.exe", "437", "\u00C5\u00BF\u00DF\u221E\u00BC\u00AB", "\u00C5\u00BF\u00DF\u221E\u00BC\u00AB"},
      {"russian", "866", "Письмо", "Письмо"},
      {"unknown", "437", "\u00C5\u00BF\u00DF\u221E\u00BC\u00AB", "\u00C5\u00BF\u00DF\u221E\u00BC\u00AB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const JsonValue info = parsed(viewer_main::describeFile(scratch.path(c.file)).json);
    EXPECT_EQ(info["codepage"].string, c.codepage);
    EXPECT_EQ(info["title"].string, c.title);
    ASSERT_EQ(info["header"].items.size(), 1u);
    EXPECT_EQ(info["header"].items[0]["text"].string, c.header);
    // The guess reads the bytes alone, whatever the mark says.
    EXPECT_EQ(info["codepageGuess"]["page"].string, "866");
    EXPECT_GT(info["codepageGuess"]["confidence"].number, 0.5);
    EXPECT_LE(info["codepageGuess"]["confidence"].number, 1);
  }
  // A UTF-8 text names its characters: the viewer shows it in 437, with nothing to guess.
  writeFile(scratch.path("russian.txt"), "Съешь же ещё этих мягких французских булок\n");
  const JsonValue text = parsed(viewer_main::describeFile(scratch.path("russian.txt")).json);
  EXPECT_EQ(text["codepage"].string, "437");
  EXPECT_EQ(text["codepageGuess"].type, JsonValue::Type::null);
}

TEST(Info, ExitStatusAndUsage) {
  Scratch scratch;
  writeFile(scratch.path("a.exe"), imageOf("one\n", "A"));
  writeFile(scratch.path("b.txt"), "two\n");
  const auto run = [](const std::vector<std::string>& args) {
    return testing_support::runMain(viewer_main::viewerMain, args);
  };
  EXPECT_EQ(run({"--info", scratch.path("a.exe"), scratch.path("b.txt")}).status, 0);
  EXPECT_EQ(run({"--info", scratch.path("a.exe"), scratch.path("none")}).status, 1);
  testing_support::expectOutcome(run({"--info"}), {"--info"}, 2, "--info needs a FILE");
  testing_support::expectOutcome(run({"--info", "--tabs", "4", scratch.path("b.txt")}), {"--info", "--tabs"}, 2,
                                 "--tabs does not go with --info");
  testing_support::expectOutcome(run({"--info", "--extract", scratch.path("a.exe")}), {"--info", "--extract"}, 2,
                                 "--info and --extract do not go together");
}

// The reader itself refuses what is not JSON, so the records' passing means something.
TEST(Info, TheJsonReaderIsStrict) {
  for (const std::string bad :
       {"{\"a\":1,}", "{\"a\":\"\x01\"}", "{\"a\":\"\xff\"}", "{\"a\":\"\xed\xa0\x80\"}", "{\"a\":\"\\ud800\"}",
        "{\"a\":01}", "{\"a\":1} x", "{\"a\":1,\"a\":2}", "[1 2]", "\"\\x41\""})
    EXPECT_FALSE(parseJson(bad).value) << bad;
  const auto good = parseJson(" {\"a\":[1,-2.5e3,true,null],\"b\":\"\\u00e9\\ud83d\\ude00\\n\"} ");
  ASSERT_TRUE(good.value) << good.error;
  EXPECT_EQ((*good.value)["b"].string, "\u00E9\U0001F600\n");
  EXPECT_EQ((*good.value)["a"].items[1].number, -2500);
}

}  // namespace
