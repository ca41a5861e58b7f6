#include "output/run_command.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "support/test_document.h"

namespace {

namespace fs = std::filesystem;
using testing_support::readAll;
using testing_support::Scratch;
using testing_support::Session;
namespace keys = testing_support::keys;

// COMSPEC for the duration of a test.
struct Comspec {
  explicit Comspec(const char* value) {
    if (const char* old = std::getenv("COMSPEC")) saved = old;
    if (value)
      setenv("COMSPEC", value, 1);
    else
      unsetenv("COMSPEC");
  }
  ~Comspec() {
    if (saved)
      setenv("COMSPEC", saved->c_str(), 1);
    else
      unsetenv("COMSPEC");
  }
  std::optional<std::string> saved;
};

TEST(CommandTail, TheDosForm) {
  EXPECT_EQ(output::buildCommandTail("dir"), (std::vector<uint8_t>{6, '/', 'C', ' ', 'd', 'i', 'r', '\r'}));
  EXPECT_EQ(output::buildCommandTail(""), (std::vector<uint8_t>{3, '/', 'C', ' ', '\r'}));
  const auto longest = output::buildCommandTail(std::string(128, 'x'));  // all 128 copied bytes are passed
  EXPECT_EQ(longest[0], 131);
  EXPECT_EQ(longest.size(), 4u + 128 + 1);
}

TEST(CommandTail, TheInterpreter) {
  const auto tail = output::buildCommandTail("echo hi");
  {
    Comspec unset(nullptr);
    EXPECT_EQ(output::interpreterArguments(tail), (std::vector<std::string>{"/bin/sh", "-c", "echo hi"}));
  }
  {
    Comspec set("/opt/command.com");
    EXPECT_EQ(output::interpreterArguments(tail), (std::vector<std::string>{"/opt/command.com", "/C", "echo hi"}));
  }
}

TEST(RunCommand, RunsShowsTheMessageWaitsAndGoesHome) {
  Scratch scratch;
  Comspec unset(nullptr);
  const std::string marker = scratch.path("ran");
  Session s("~4Etop line\n" + testing_support::numberedLines(40) + "~/X{echo a~b >> " + marker + "}after\n" +
            testing_support::numberedLines(40));
  s.press({keys::PgDn, keys::typed('k')});  // the page of PgDn runs the command; k answers its prompt
  std::vector<console::Cell> screenAtPrompt;
  s.console.beforeKey = [&](int read) {
    if (read == 1) screenAtPrompt = {s.console.cell(0, 40), s.console.cell(12, 0), s.console.cell(24, 79)};
  };
  s.run();
  EXPECT_EQ(readAll(marker), "a~b\n");  // '~' inside the braces is copied as it stands
  EXPECT_EQ(s.console.childRuns(), 1);
  EXPECT_EQ(s.console.dosOutput(), "\r\nPress any key to continue.......");
  ASSERT_EQ(screenAtPrompt.size(), 3u);
  // Cleared to 0x1F, though the document's colour was 0x4E.
  EXPECT_EQ(screenAtPrompt[0], (console::Cell{' ', 0x1F}));
  EXPECT_EQ(screenAtPrompt[1], (console::Cell{' ', 0x1F}));
  EXPECT_EQ(screenAtPrompt[2], (console::Cell{' ', 0x1F}));
  EXPECT_EQ(s.viewer.view.topLine, 0);  // then home
  EXPECT_EQ(s.rowStart(1, 8), "top line");
}

TEST(RunCommand, WithComspec) {
  Scratch scratch;
  const std::string script = scratch.path("interpreter");
  std::ofstream(script) << "#!/bin/sh\nprintf '%s|' \"$@\" > " << scratch.path("args") << "\n";
  fs::permissions(script, fs::perms::owner_all);
  Comspec set(script.c_str());
  Session s(testing_support::numberedLines(30) + "~/X{dir /w\n" + testing_support::numberedLines(30));
  s.press({keys::PgDn, keys::Space});
  s.run();
  EXPECT_EQ(readAll(scratch.path("args")), "/C|dir /w|");  // a command ended by the line's CR
}

TEST(RunCommand, AnInterpreterThatCannotStartIsIgnored) {
  Comspec set("C:\\COMMAND.COM");
  Session s(testing_support::numberedLines(30) + "~/X{dir}\n" + testing_support::numberedLines(30));
  s.press({keys::PgDn, keys::Space});
  s.run();
  EXPECT_EQ(s.console.dosOutput(), "\r\nPress any key to continue.......");
  EXPECT_EQ(s.viewer.view.topLine, 0);
}

TEST(RunCommand, WithoutABraceNothingRuns) {
  Session s(testing_support::numberedLines(30) + "~/Xdir\n" + testing_support::numberedLines(30));
  s.press(keys::PgDn);
  s.run();
  EXPECT_EQ(s.console.childRuns(), 0);
  EXPECT_EQ(s.console.dosOutput(), "");
  EXPECT_EQ(s.console.keyReads(), 1);   // no key was awaited for it
  EXPECT_EQ(s.viewer.view.topLine, 0);  // home all the same
}

TEST(RunCommand, ACommandTooLongOrHoldingANulDoesNotRun) {
  Scratch scratch;
  Comspec unset(nullptr);
  const std::string marker = scratch.path("ran");
  const std::string touch = "touch " + marker + " #";  // the rest is a comment to the shell
  struct Case {
    std::string command;
    bool runs;
  };
  const std::vector<Case> cases = {
      {touch + std::string(128 - touch.size(), 'x'), true},          // 128 bytes: all of it runs
      {touch + std::string(129 - touch.size(), 'x'), false},         // 129: it would be cut
      {"touch " + marker + std::string(1, '\0') + " never", false},  // a NUL would cut it
  };
  for (const Case& c : cases) {
    fs::remove(marker);
    Session s("before ~/X{" + c.command + "}after\n", {.commandsAllowed = true});
    s.press(keys::Space);
    s.run();
    EXPECT_EQ(fs::exists(marker), c.runs) << c.command.size();
    EXPECT_EQ(s.console.childRuns(), c.runs ? 1 : 0) << c.command.size();
    if (!c.runs) {
      EXPECT_EQ(s.rowStart(1, 12), "before after") << c.command.size();  // consumed, and drawing goes on
    }
  }
}

TEST(RunCommand, ADocumentFromAFileRunsNothingUnlessAllowed) {
  Scratch scratch;
  const std::string marker = scratch.path("ran");
  Session s("before ~/X{touch " + marker + "}after\n", {.commandsAllowed = false});
  s.run();
  EXPECT_FALSE(fs::exists(marker));
  EXPECT_EQ(s.console.childRuns(), 0);
  EXPECT_EQ(s.rowStart(1, 12), "before after");  // consumed with its argument, and drawing goes on
}

TEST(RunCommand, EachSkippedCommandIsCountedOnce) {
  const std::string doc = "one ~/X{true} two ~/X{true}\n" + testing_support::numberedLines(40) + "~/X{true} ~/X " +
                          "~/X{" + std::string(200, 'x') + "}\n";
  // Drawn, paged away, drawn again: the top page's two commands count once each, the third too;
  // the one without braces is no command, and the one too long would not run with them allowed.
  Session skipped(doc, {.commandsAllowed = false});
  skipped.press({keys::PgDn, keys::PgUp, keys::End, keys::Home});
  skipped.run();
  EXPECT_EQ(skipped.viewer.renderer.skippedCommands(), 3u);
  EXPECT_EQ(skipped.console.childRuns(), 0);

  Session none("no commands here\n", {.commandsAllowed = false});
  none.run();
  EXPECT_EQ(none.viewer.renderer.skippedCommands(), 0u);
}

}  // namespace
