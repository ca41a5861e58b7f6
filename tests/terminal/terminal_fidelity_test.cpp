// The terminal console's real output, run through libvterm, an independent terminal emulator,
// and compared cell by cell and with the cursor against the viewer's screen model each time the
// console has brought the terminal up to date.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vterm.h>

#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

#include "charset/cp437.h"
#include "support/test_document.h"
#include "terminal/capabilities.h"
#include "terminal/terminal_console.h"

namespace {

using console::Cell;
using console::ScreenModel;
namespace keys = testing_support::keys;

// The PC's colour numbers as ANSI colour indexes (blue 1 is ANSI 4, red 4 is ANSI 1).
constexpr int ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

struct Scenario {
  std::string name;
  std::string text;
  std::vector<std::string> keys;  // bytes the terminal sends, one key after each comparison
  bool commands = false;
};

struct Result {
  int comparisons = 0;
  std::vector<std::string> divergences;
  VTermPos exitCursor{-1, -1};  // where the cursor rests once the viewer has ended
};

class Harness {
 public:
  Harness(const char* term, bool noColor, int rows = 25, const charset::CodePage& page = charset::cp437Page())
      : term_(term), noColor_(noColor), rows_(rows), page_(page) {}
  std::string title;   // the window title the terminal was given
  std::string output;  // every byte the console wrote
  // A terminal that has synchronized output: the console's question (DECRQM) is answered here,
  // as libvterm does not know the mode, and libvterm never sees it.
  bool synchronized = false;
  bool silent = false;            // a terminal that answers nothing, not even the cursor report
  tcflag_t shellOutputModes = 0;  // output processing the shell left on (stty ocrnl, olcuc...)

  Result run(const Scenario& scenario) {
    Result result;
    int master = -1, slave = -1;
    winsize size{static_cast<unsigned short>(rows_), 80, 0, 0};
    if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) {
      result.divergences.push_back("no pseudo-terminal");
      return result;
    }
    if (shellOutputModes) {
      termios modes{};
      tcgetattr(slave, &modes);
      modes.c_oflag |= shellOutputModes;
      tcsetattr(slave, TCSANOW, &modes);
    }
    setenv("TERM", term_, 1);
    if (noColor_) setenv("NO_COLOR", "1", 1);
    setenv("LC_ALL", "C.UTF-8", 1);

    VTerm* vt = vterm_new(rows_, 80);
    vterm_set_utf8(vt, 1);
    VTermScreen* vscreen = vterm_obtain_screen(vt);
    static VTermScreenCallbacks callbacks{};
    callbacks.settermprop = [](VTermProp prop, VTermValue* value, void* self) {
      if (prop == VTERM_PROP_TITLE && value->string) static_cast<Harness*>(self)->title = value->string;
      return 1;
    };
    vterm_screen_set_callbacks(vscreen, &callbacks, this);
    vterm_screen_reset(vscreen, 1);
    master_ = master;
    vterm_output_set_callback(
        vt,
        [](const char* s, size_t len, void* self) {  // answers such as the cursor report go back
          const Harness& h = *static_cast<Harness*>(self);
          if (!h.silent && write(h.master_, s, len) < 0) return;
        },
        this);

    terminal::TerminalConsole terminal({.mouse = true, .input = slave, .output = slave, .page = &page_});
    terminal.onShown = [&] {
      std::unique_lock lock(mutex_);
      snapshot_ = *terminal.framebuffer();
      shown_ = true;
      changed_.notify_all();
      changed_.wait(lock, [&] { return !shown_; });
    };
    bool finished = false;
    std::thread viewerThread([&] {
      viewer::Viewer viewer(terminal, testing_support::makeDocument(scenario.text),
                            {.commandsAllowed = scenario.commands});
      viewer.run();
      std::lock_guard lock(mutex_);
      finished = true;
      changed_.notify_all();
    });

    size_t nextKey = 0;
    // libvterm 0.1 takes a UTF-8 character split across two writes for two bad bytes: what
    // the pseudo-terminal hands over is passed on only up to the last whole character.
    std::string carry;
    auto pump = [&](int timeoutMs) {
      pollfd fd{master, POLLIN, 0};
      while (poll(&fd, 1, timeoutMs) > 0) {
        char buffer[4096];
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) break;
        carry.append(buffer, static_cast<size_t>(n));
        output.append(buffer, static_cast<size_t>(n));
        if (const size_t ask = carry.find(AskSynchronized); synchronized && ask != std::string::npos) {
          carry.erase(ask, AskSynchronized.size());
          if (write(master, "\x1b[?2026;2$y", 11) < 0) break;
        }
        size_t whole = carry.size(), back = 0;
        while (back < 4 && back < carry.size() && (static_cast<uint8_t>(carry[carry.size() - 1 - back]) & 0xC0) == 0x80)
          ++back;
        if (back < carry.size()) {
          const auto lead = static_cast<uint8_t>(carry[carry.size() - 1 - back]);
          const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
          if (length > back + 1) whole = carry.size() - 1 - back;
        }
        vterm_input_write(vt, carry.data(), whole);
        carry.erase(0, whole);
        timeoutMs = 5;  // a pseudo-terminal hands a large write over in pieces, not all at once
      }
    };
    for (;;) {
      pump(5);
      std::unique_lock lock(mutex_);
      if (finished) break;
      if (!shown_) continue;
      lock.unlock();
      pump(20);  // everything written before the console waited
      compare(vscreen, vt, result);
      if (nextKey < scenario.keys.size()) {
        const std::string& k = scenario.keys[nextKey++];
        if (write(master, k.data(), k.size()) < 0) break;
      }
      lock.lock();
      shown_ = false;
      changed_.notify_all();
    }
    viewerThread.join();
    pump(20);
    vterm_state_get_cursorpos(vterm_obtain_state(vt), &result.exitCursor);
    vterm_free(vt);
    close(master);
    close(slave);
    unsetenv("NO_COLOR");
    return result;
  }

 private:
  void compare(VTermScreen* vscreen, VTerm* vt, Result& result) {
    ++result.comparisons;
    const bool eightColours = std::string(term_) == "xterm";
    const int offset = 25 - rows_;  // with fewer rows the top rows are left out
    for (int r = 0; r < rows_; ++r)
      for (int c = 0; c < 80; ++c) {
        const Cell want = snapshot_.cells[r + offset][c];
        VTermScreenCell got{};
        vterm_screen_get_cell(vscreen, {r, c}, &got);
        const int fg = want.attribute & 0x0F, bg = (want.attribute >> 4) & 7;
        char32_t glyph = page_.glyphs[want.character];
        bool expectBold = false, expectReverse = false, expectUnderline = false;
        int expectFg = -1, expectBg = -1;  // -1: not checked
        if (noColor_) {
          expectReverse = bg == 7 && (fg & 7) == 0;
          expectUnderline = !expectReverse && (fg & 7) == 1 && bg == 0;
          // Only black on black is blank; dark grey on black is plain text.
          if (fg == 0 && bg == 0) glyph = U' ';
          expectBold = (fg & 8) && !(fg == 8 && bg == 0);
        } else if (eightColours && bg == 0 && (fg & 7) == 0) {
          expectFg = 7;
          expectBg = 0;
          if (fg == 0) glyph = U' ';
        } else {
          expectFg = eightColours ? ansi[fg & 7] : ansi[fg & 7] + (fg & 8);
          expectBg = ansi[bg];
          expectBold = eightColours && (fg & 8);
        }
        std::string fault;
        if (got.chars[0] != glyph && !(glyph == U' ' && got.chars[0] == 0))
          fault += " glyph(" + std::to_string(got.chars[0]) + ")";
        if (expectFg >= 0 && (!VTERM_COLOR_IS_INDEXED(&got.fg) || got.fg.indexed.idx != expectFg)) fault += " fg";
        if (expectBg >= 0 && (!VTERM_COLOR_IS_INDEXED(&got.bg) || got.bg.indexed.idx != expectBg)) fault += " bg";
        if (got.attrs.bold != expectBold) fault += " bold";
        if (got.attrs.blink != ((want.attribute & 0x80) != 0)) fault += " blink";
        if (got.attrs.reverse != expectReverse) fault += " reverse";
        if ((got.attrs.underline != 0) != expectUnderline) fault += " underline";
        if (!fault.empty() && result.divergences.size() < 10)
          result.divergences.push_back("step " + std::to_string(result.comparisons) + " cell " + std::to_string(r) +
                                       "," + std::to_string(c) + " attribute " + std::to_string(want.attribute) +
                                       " char " + std::to_string(want.character) + ":" + fault);
      }
    VTermPos cursor{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt), &cursor);
    const int wantRow = std::max(0, snapshot_.cursor.row - offset);
    if ((cursor.row != wantRow || cursor.col != snapshot_.cursor.column) && result.divergences.size() < 10)
      result.divergences.push_back("step " + std::to_string(result.comparisons) + " cursor " +
                                   std::to_string(cursor.row) + "," + std::to_string(cursor.col) + " instead of " +
                                   std::to_string(wantRow) + "," + std::to_string(snapshot_.cursor.column));
  }

  static constexpr std::string_view AskSynchronized = "\x1b[?2026$p";
  const char* term_;
  int master_ = -1;
  bool noColor_;
  int rows_;
  const charset::CodePage& page_;  // the document's: the glyph each cell must show
  std::mutex mutex_;
  std::condition_variable changed_;
  ScreenModel snapshot_;
  bool shown_ = false;
};

std::string everyByte() {
  std::string text;
  for (int row = 0; row < 8; ++row) {
    for (int i = 0; i < 32; ++i) {
      const char b = static_cast<char>(row * 32 + i);
      if (b == '\r' || b == '\n')
        text += '.';
      else if (b == '~')
        text += "~~";
      else
        text += b;
    }
    text += "\n";
  }
  return text;
}

std::string everyAttribute() {
  const char* hex = "0123456789ABCDEF";
  std::string text;
  for (int bg = 0; bg < 16; ++bg) {  // 8-15: the blink bit set
    for (int fg = 0; fg < 16; ++fg) text += std::string("~") + hex[bg] + hex[fg] + "Ab";
    text += "\n";
  }
  return text;
}

const std::string Esc = "\x1b", PgDn = "\x1b[6~", PgUp = "\x1b[5~", Up = "\x1b[A", Down = "\x1b[B", Right = "\x1b[C",
                  Left = "\x1b[D", End = "\x1b[F", Home = "\x1b[H", Del = "\x1b[3~", Ins = "\x1b[2~";

std::vector<Scenario> scenarios() {
  std::string lines;
  for (int i = 0; i < 120; ++i)
    lines +=
        "~1" + std::string(1, "ABCDEF"[i % 6]) + "line " + std::to_string(i) + " " + std::string(i % 90, '\xB1') + "\n";
  return {
      {"every byte", everyByte() + lines, {PgDn, Esc}},
      {"every attribute", everyAttribute(), {Esc}},
      {"pans and line scrolls", lines, {Right, Right, Down, Down, Down, Up, Left, PgDn, Up, End, Up, Home, Esc}},
      {"direct mode", lines, {"s", PgDn, Down, Up, "s", Down, Esc}},
      {"prompts and editing",
       lines,
       {"f", "lin", Left, Ins, "X", Del, Right, "\x7f", "\r", "n", "7", "\r", "t", Esc, Esc}},
      {"header and footer", "~/H{A new header}~/F{A new footer}\n" + lines, {Down, PgDn, Esc}},
      {"timed scrolling", lines, {"\x13", Ins, Ins, Ins, "", "", "", "", Esc, Esc}},
      {"control sequences in the text",
       "\x1b[2J \x1b]52;c;aGVsbG8=\x07 \x1bP1$r\x1b\\ \x1b \x07 " + std::string(1, '\0') +
           " \x7f \x9b \x1b[31m red? \x1b[?1049h\n" + lines,
       {PgDn, PgUp, Esc}},
      {"the screen cleared for a command", "~4Etop ~/X{true}\n" + lines, {"k", PgDn, Esc}, true},
  };
}

// Every scenario ends by quitting: the cursor then rests at the start of the status row (the
// bottom row), where the shell's prompt goes, not on the last body row above it.
void expectPromptRow(const Result& result, int rows, const std::string& name) {
  EXPECT_EQ(result.exitCursor.row, rows - 1) << name;
  EXPECT_EQ(result.exitCursor.col, 0) << name;
}

void runAll(const char* term, bool noColor) {
  for (const auto& scenario : scenarios()) {
    Harness harness(term, noColor);
    const Result result = harness.run(scenario);
    EXPECT_GT(result.comparisons, static_cast<int>(scenario.keys.size()) / 2) << term << ": " << scenario.name;
    for (const auto& d : result.divergences) ADD_FAILURE() << term << ": " << scenario.name << ": " << d;
    expectPromptRow(result, 25, scenario.name);
  }
}

TEST(TerminalFidelity, Xterm256Colour) { runAll("xterm-256color", false); }

// 80x24: the header row left out, the status row on the bottom row, the header in the title.
TEST(TerminalFidelity, TwentyFourRows) {
  for (const auto& scenario : scenarios()) {
    Harness harness("xterm-256color", false, 24);
    const Result result = harness.run(scenario);
    EXPECT_GT(result.comparisons, static_cast<int>(scenario.keys.size()) / 2) << scenario.name;
    for (const auto& d : result.divergences) ADD_FAILURE() << "80x24: " << scenario.name << ": " << d;
    expectPromptRow(result, 24, scenario.name);
    if (scenario.name == "header and footer") {
      EXPECT_EQ(harness.title, "A new header");
    } else if (scenario.name == "every byte") {
      EXPECT_EQ(harness.title, "Test");
    }
  }
}
TEST(TerminalFidelity, EightColourXterm) { runAll("xterm", false); }

// Every byte of every code page shows as its glyph on that page: Cyrillic on 866, Greek on 737.
TEST(TerminalFidelity, EveryCodePage) {
  const Scenario scenario = scenarios().front();
  ASSERT_EQ(scenario.name, "every byte");
  for (const charset::CodePage& page : charset::codePages()) {
    Harness harness("xterm-256color", false, 25, page);
    const Result result = harness.run(scenario);
    EXPECT_GT(result.comparisons, 0) << page.number;
    for (const auto& d : result.divergences) ADD_FAILURE() << "code page " << page.number << ": " << d;
  }
}
TEST(TerminalFidelity, Monochrome) { runAll("xterm-256color", true); }

// Output processing the shell left on would change the frames' bytes on their way: carriage
// returns made line feeds, letters made capitals. The viewer's modes turn it off.
TEST(TerminalFidelity, TheShellsOutputProcessingLeavesTheFramesAlone) {
  for (const auto& scenario : scenarios()) {
    Harness harness("xterm-256color", false);
    harness.shellOutputModes = OPOST | OCRNL | OLCUC | ONLCR;
    const Result result = harness.run(scenario);
    EXPECT_GT(result.comparisons, 0) << scenario.name;
    for (const auto& d : result.divergences) ADD_FAILURE() << scenario.name << ": " << d;
  }
}

}  // namespace

namespace {

// What the console arms while its screen is up, it disarms when it ends: the signals are handled
// as before, so that a later fatal signal writes nothing to a descriptor that may be reused.
TEST(TerminalConsole, EndingDisarmsTheSignalHandlers) {
  int master = -1, slave = -1;
  winsize size{25, 80, 0, 0};
  ASSERT_EQ(openpty(&master, &slave, nullptr, nullptr, &size), 0);
  setenv("TERM", "xterm-256color", 1);
  auto disposition = [](int sig) {
    struct sigaction now {};
    sigaction(sig, nullptr, &now);
    return now.sa_handler;
  };
  constexpr int signals[] = {SIGTERM, SIGHUP, SIGINT, SIGSEGV, SIGWINCH, SIGTSTP, SIGCONT};
  std::vector<void (*)(int)> before;  // a sanitizer may have handlers of its own
  for (int sig : signals) before.push_back(disposition(sig));
  {
    terminal::TerminalConsole terminal({.mouse = true, .input = slave, .output = slave});
    ASSERT_NE(terminal.getVideoMode(), console::mode::Unusable) << terminal.refusal();
    terminal.setCursor(0, 0);  // the screen is taken: handlers armed
    EXPECT_NE(disposition(SIGTERM), before[0]);
    EXPECT_NE(disposition(SIGWINCH), before[4]);
  }
  for (size_t i = 0; i < std::size(signals); ++i)
    EXPECT_EQ(disposition(signals[i]), before[i]) << "signal " << signals[i];
  // The terminal it was given stays open, and is not made close-on-exec.
  EXPECT_EQ(fcntl(slave, F_GETFD), 0);
  close(master);
  close(slave);
}

// Why the console refuses the terminal, in its environment, on a fresh pseudo-terminal.
std::string refusalOnAPty() {
  int master = -1, slave = -1;
  winsize size{25, 80, 0, 0};
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) return "no pseudo-terminal";
  std::string refusal;
  {
    terminal::TerminalConsole terminal({.mouse = true, .input = slave, .output = slave});
    if (terminal.getVideoMode() == console::mode::Unusable) refusal = terminal.refusal();
  }
  close(master);
  close(slave);
  return refusal.empty() ? "(not refused)" : refusal;
}

// A TERM the viewer cannot use is named in the refusal as what the terminfo lookup found, and
// its bytes never drive the terminal: C0 and C1 controls, raw or in UTF-8, are shown escaped.
TEST(TerminalConsole, RefusalNamesWhatTheLookupFound) {
  testing_support::Scratch scratch;
  std::ofstream(scratch.path("entries.src")) << "viewer-printer|a hard-copy terminal,\n\thc, cols#80,\n"
                                             << "viewer-blind|no cursor moves,\n\tam, cols#80, lines#24,\n";
  ASSERT_EQ(std::system(("tic -x -o " + scratch.path("terminfo") + " " + scratch.path("entries.src")).c_str()), 0);
  setenv("TERMINFO", scratch.path("terminfo").c_str(), 1);
  const struct {
    std::string term, said;
  } cases[] = {
      {"no-such-terminal", "TERM=no-such-terminal has no terminfo entry"},
      {"viewer-printer", "TERM=viewer-printer is a hard-copy terminal"},
      {"viewer-blind", "TERM=viewer-blind cannot place the cursor"},
      {"csi\x9bJ", "TERM=csi\\x9bJ has no terminfo entry"},
      {"csi\xC2\x9BJ\x1b[31m", "TERM=csiU+009BJ\\x1b[31m has no terminfo entry"},
  };
  for (const auto& c : cases) {
    setenv("TERM", c.term.c_str(), 1);
    const std::string refusal = refusalOnAPty();
    EXPECT_EQ(refusal.rfind(c.said, 0), 0u) << refusal;
    for (const char b : refusal)
      EXPECT_FALSE(static_cast<uint8_t>(b) < 0x20 || static_cast<uint8_t>(b) == 0x9B) << refusal;
  }
  unsetenv("TERMINFO");
}

}  // namespace

namespace {

const std::string BeginFrame = "\x1b[?2026h", EndFrame = "\x1b[?2026l";

Scenario scrolling() {
  for (auto& scenario : scenarios())
    if (scenario.name == "pans and line scrolls") return scenario;
  return {};
}

// A terminal that says it has synchronized output gets every frame after its answer between the
// mode's set and reset, with nothing written between two frames; the screen is as before.
TEST(TerminalFidelity, SynchronizedOutputBracketsEveryFrame) {
  const Scenario scenario = scrolling();
  Harness harness("xterm-256color", false);
  harness.synchronized = true;
  const Result result = harness.run(scenario);
  for (const auto& d : result.divergences) ADD_FAILURE() << d;
  const std::string& out = harness.output;
  size_t at = out.find(BeginFrame);
  ASSERT_NE(at, std::string::npos) << "no frame bracketed";
  size_t frames = 0;
  while (at != std::string::npos) {
    const size_t end = out.find(EndFrame, at);
    ASSERT_NE(end, std::string::npos) << "a frame left open";
    const size_t next = out.find(BeginFrame, at + BeginFrame.size());
    ASSERT_TRUE(next == std::string::npos || next > end) << "a frame inside a frame";
    if (next != std::string::npos) {
      EXPECT_EQ(next, end + EndFrame.size()) << "bytes between two frames";
    }
    ++frames;
    at = next;
  }
  EXPECT_GE(frames, scenario.keys.size() - 1);
  expectPromptRow(result, 25, scenario.name);
}

// A terminal that does not know the mode (libvterm answers 0), or answers nothing at all, gets the
// question once and plain frames; a silent one holds up neither the first frame nor the keys.
TEST(TerminalFidelity, WithoutSynchronizedOutputFramesArePlain) {
  const Scenario scenario = scrolling();
  for (const bool silent : {false, true}) {
    Harness harness("xterm-256color", false);
    harness.silent = silent;
    const Result result = harness.run(scenario);
    for (const auto& d : result.divergences) ADD_FAILURE() << (silent ? "silent: " : "") << d;
    EXPECT_GT(result.comparisons, static_cast<int>(scenario.keys.size()) / 2) << silent;
    EXPECT_EQ(harness.output.find(BeginFrame), std::string::npos) << silent;
    const size_t ask = harness.output.find("\x1b[?2026$p");
    EXPECT_NE(ask, std::string::npos) << silent;
    EXPECT_EQ(harness.output.find("\x1b[?2026$p", ask + 1), std::string::npos) << "asked twice";
  }
}

// VIEWER_TRACE appends, to a file created for its owner alone, a line for each frame with the
// bytes written and a line for each key with the bytes read and the PC key they became.
TEST(TerminalConsole, TraceRecordsFramesAndKeys) {
  testing_support::Scratch scratch;
  const std::string trace = scratch.path("trace.log");
  setenv("VIEWER_TRACE", trace.c_str(), 1);
  for (int run = 0; run < 2; ++run) {
    Harness harness("xterm-256color", false);
    const Result result = harness.run({"trace", "line one\nline two\n", {"\x1b[6~", "\x1b"}});
    EXPECT_TRUE(result.divergences.empty());
  }
  unsetenv("VIEWER_TRACE");
  const std::string log = testing_support::readAll(trace);
  EXPECT_NE(log.find("start"), log.rfind("start")) << "the second run appends";
  EXPECT_NE(log.find("TERM=xterm-256color terminfo keys: kcuu1=\\x1bOA"), std::string::npos) << log;
  EXPECT_NE(log.find(" frame "), std::string::npos) << log;
  EXPECT_NE(log.find("\\x1b[2J"), std::string::npos) << "the first frame's clear, escaped";
  EXPECT_NE(log.find(" in \\x1b[6~ -> key 00/51"), std::string::npos) << log;
  EXPECT_NE(log.find(" in \\x1b -> key 1b/01"), std::string::npos) << log;
  EXPECT_NE(log.find(" -> cursor at 25;"), std::string::npos) << "the probe's answer";
  EXPECT_NE(log.find(" leave "), std::string::npos) << log;
  for (const char c : log) EXPECT_TRUE(c == '\n' || (c >= 0x20 && c < 0x7F)) << "a raw byte in the trace";
  struct stat st {};
  ASSERT_EQ(stat(trace.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
}

// The trace goes only to a regular file: never through a symbolic link (even one that points at
// nothing yet), never to a pipe or a directory; the refusal names the value, escaped.
TEST(TerminalConsole, TraceGoesOnlyToARegularFile) {
  testing_support::Scratch scratch;
  const std::string target = scratch.path("target"), dangling = scratch.path("nothing-yet");
  std::ofstream(target) << "kept";
  ASSERT_EQ(symlink(target.c_str(), scratch.path("link").c_str()), 0);
  ASSERT_EQ(symlink(dangling.c_str(), scratch.path("dangling").c_str()), 0);
  ASSERT_EQ(mkfifo(scratch.path("fifo").c_str(), 0600), 0);
  const struct {
    std::string path, said;
  } cases[] = {
      {scratch.path("link"), " is a symbolic link"},
      {scratch.path("dangling"), " is a symbolic link"},
      {scratch.path("fifo"), " is not a regular file"},
      {scratch.dir.string(), " is not a regular file"},
      {scratch.path("no-dir/\x1b[31m"), " cannot be opened: No such file or directory"},
  };
  setenv("TERM", "xterm-256color", 1);
  for (const auto& c : cases) {
    setenv("VIEWER_TRACE", c.path.c_str(), 1);
    std::string shown = c.path;
    if (const size_t esc = shown.find('\x1b'); esc != std::string::npos) shown.replace(esc, 1, "\\x1b");
    const std::string refusal = refusalOnAPty();
    EXPECT_EQ(refusal.rfind("VIEWER_TRACE=" + shown + c.said, 0), 0u) << refusal;
  }
  unsetenv("VIEWER_TRACE");
  EXPECT_EQ(testing_support::readAll(target), "kept");
  EXPECT_FALSE(std::filesystem::exists(dangling));
}

// The entry's key strings are read, the ones the built-in table knows and the ones it does not.
TEST(TerminalConsole, KeyStringsComeFromTheEntry) {
  testing_support::Scratch scratch;
  std::ofstream(scratch.path("keys.src"))
      << "viewer-keys|keys of its own,\n\tknp=\\E[98~, kf1=\\E[97~, use=xterm-256color,\n";
  ASSERT_EQ(std::system(("tic -x -o " + scratch.path("terminfo") + " " + scratch.path("keys.src")).c_str()), 0);
  setenv("TERMINFO", scratch.path("terminfo").c_str(), 1);
  terminal::Capabilities caps;
  std::string problem;
  ASSERT_TRUE(terminal::Capabilities::load("viewer-keys", caps, problem)) << problem;
  unsetenv("TERMINFO");
  auto string = [&](const std::string& name) {
    for (const auto& [n, bytes] : caps.keys)
      if (n == name) return bytes;
    return std::string("(none)");
  };
  EXPECT_EQ(string("knp"), "\x1b[98~");
  EXPECT_EQ(string("kf1"), "\x1b[97~");
  EXPECT_EQ(string("kcuu1"), "\x1bOA");
  EXPECT_EQ(string("kdch1"), "\x1b[3~");
  const terminal::KeyStrings strings(caps.keys);
  EXPECT_EQ(*strings.decode("\x1b[98~", false).key, keys::PgDn);
  EXPECT_EQ(*strings.decode("\x1b[97~", false).key, (console::KeyEvent{0, 0x3B}));
}

}  // namespace
