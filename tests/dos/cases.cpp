// The table of side-by-side cases and the random ones.
//
// Delays ("+N") in timed cases put each key a few ticks away from a multiple of the scroll
// period, so a tick that passes while the DOS build draws cannot change the number of steps.
#include "cases.h"

#include <cstdio>
#include <map>
#include <random>

namespace dostest {

namespace {

// Line i (from 1) names its number and carries a tail of its own length, so a shift shows.
std::string numberedLine(int i) {
  std::string line = "Line " + std::to_string(i) + ":";
  for (int k = 0; k < (i * 7) % 41; ++k) line += static_cast<char>('a' + (i + k) % 26);
  return line;
}

// n lines, with the lines (from 0) in `marked` holding what it gives them instead.
std::string lines(int n, const std::map<int, std::string>& marked = {}) {
  std::string text;
  for (int i = 0; i < n; ++i) {
    const auto it = marked.find(i);
    text += (it != marked.end() ? it->second : numberedLine(i + 1)) + "\n";
  }
  return text;
}

// A line of at least `width` bytes that names its column every few bytes.
std::string wideLine(int i, size_t width) {
  std::string line;
  while (line.size() < width)
    line += "[" + std::to_string(line.size()) + std::string(1, static_cast<char>('A' + i % 26)) + "]....";
  return line;
}

// A document whose image ends at `end`: numbered lines, the last one as long as it takes.
std::string textEndingAt(uint32_t end) {
  uint32_t left = end - 0x1768 - 2;  // TextBase, and the table entry of the end
  std::string text;
  for (int i = 1; left > 120; ++i, left -= 64) {  // 60 bytes, CR LF and a table entry
    std::string line = "Line " + std::to_string(i) + " ";
    while (line.size() < 60) line += static_cast<char>('a' + (line.size() + static_cast<size_t>(i)) % 26);
    text += line + "\n";
  }
  return text + "the last line ends at the end" + std::string(left - 4 - 29, '.') + "\n";
}

// Pages whose searches lead each to the next, the last back to the first: a circle of n views.
std::string circleOfSearches(int n) {
  std::string text = "filler\n";
  char line[64];
  for (int i = 0; i < n; ++i) {
    std::snprintf(line, sizeof line, "mark%03d ~/{mark%03d}\n", i, (i + 1) % n);
    text += line;
    for (int k = 0; k < 23; ++k) text += "f\n";
  }
  return text;
}

// Lines each coloured twelve times, some with an anchor: panning and colours over every column.
std::string colouredLines() {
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

std::string repeat(const std::string& word, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += word + " ";
  return out;
}

}  // namespace

std::vector<Case> tableCases() {
  std::vector<Case> t;
  auto add = [&](std::string name, std::string text, std::string keys) -> Case& {
    Case& c = t.emplace_back();
    c.name = std::move(name);
    c.text = std::move(text);
    c.keys = std::move(keys);
    return c;
  };
  std::string wide;
  for (int i = 0; i < 40; ++i) wide += wideLine(i, i % 3 == 0 ? 1100 : 30 + i * 9) + "\n";

  // Paging, the ends of the document, keys that mean nothing.
  add("paging", lines(100), "PgDn PgDn PgUp End PgDn PgUp Home PgUp Up Esc");
  add("short document", lines(10), "PgDn End Down Up PgUp Home Esc");
  add("24 lines", lines(24), "End Down Down Up PgDn PgUp Esc");
  add("empty document", "", "PgDn End Down Right Home Esc");
  add("ignored keys", lines(40), "#0054 'x' Tab #0085 'q' PgDn #0068 Esc").title = "Keys that do nothing";
  add("exit through the status row", lines(30, {{29, "last line"}}), "End Esc");

  // Panning: steps of 20, the 1020 limit (Col 021), lines brought in by a line scroll.
  add("panning", wide, "Right Right Left Right Left Left Left Down Down Up Esc");
  add("panning limit", wide, repeat("Right", 53) + "PgDn Left End Right Home Esc");

  // Line scrolls.
  add("line scrolls", lines(60), "Down Down Down Up Right Down Down Left Up Up Up Up Up Up Esc");
  add("line scrolls at the end", lines(40), "End Down Up Down Down PgUp Up Esc");

  // Timed scrolling on the tick.
  add("timed down", lines(80), "Ctrl+S +20 Esc");
  add("timed down by Alt+S", lines(80), "Alt+S +12 PgDn Esc");
  add("timed faster", lines(80), "Ctrl+S Ins Ins Ins Ins Ins +5 Esc");
  add("timed slower", lines(80), "Ctrl+S Del +20 Ins Ins +6 Esc");
  add("timed pause", lines(100), "Ctrl+S +12 Space +20 Space +6 Esc");
  add("timed pause then Esc", lines(100), "Ctrl+S +12 Space +5 Esc");
  add("timed up", lines(100), "End Ctrl+U +20 Esc");
  add("timed up by u", lines(100), "PgDn u +30 Esc");
  add("timed up to the top", lines(100), "Down Down Ctrl+U +38 PgDn Esc");
  add("timed at the bottom", lines(12), "Ctrl+S +20 Ins +6 Esc");
  add("timed again", lines(100), "Ctrl+S Ins Ins +3 Ctrl+S +12 Esc");
  add("timed in direct mode", lines(80), "s Ctrl+S +20 Esc");
  add("timed by a request", lines(60, {{2, "scroll by itself ~/S here"}}), "+20 Esc");
  add("timed up by a request", lines(60, {{30, "up ~/B"}}), "PgDn +20 Esc");
  add("timed up by a request at the top", lines(30, {{3, "up ~/B"}}), "+20 Ins +10 Esc");
  add("timed reversed by a line", lines(80, {{50, "back ~/B up"}}), "PgDn Ctrl+S +60 Esc");
  add("timed run hides", lines(80, {{47, "~/O hidden from here"}}), "PgDn Ctrl+S +30 Esc");
  add("timed run meets a line directive", lines(80, {{48, "~/T"}}), "PgDn Ctrl+S +30 Esc");

  // Colours.
  add("colours",
      "~2FThe document starts green\n"
      "~1EYellow on blue~70 black on grey ~4Fwhite on red\n"
      "~~ a doubled tilde, ~G1 not a code, ~1 short, ~1g neither, ~ alone\n"
      "~0Ablack background~1F back to the default\n"
      "~cfhex in lower case~1F\n" +
          lines(50, {{20, "~E4a colour on line 25"}, {40, "~71 and line 45"}}),
      "PgDn Down Down Up Home Right Left End Esc");
  add("colour at the very end", "text\n~", "PgDn Esc");

  // Anchors.
  add("anchors",
      lines(100, {{10, "anchor one ~#1here"},
                  {40, "~#1 anchor one again"},
                  {70, "third ~#1"},
                  {50, "ten: ~#0"},
                  {60, wideLine(3, 300) + "~#3 far right"}}),
      "F1 F1 F1 F1 F10 F2 F3 Right Down #0054 F1 Esc");

  // Find and Cont, the field editor.
  add("find", lines(120, {{30, "a Target here"}, {90, "the TARGET again"}, {5, "target at the top"}}),
      "F 'target' Enter C C C F Esc F 'zzz' Enter C Esc");
  add("find from the column", lines(60, {{3, "word word word"}}), "F 'word' Enter C Right F Enter Esc");
  add("find wraps", lines(100, {{2, "needle"}}), "End F 'needle' Enter Esc");
  add("field editing", lines(80, {{33, "line fourty-two"}, {50, "abXcd"}}),
      "F 'ab' Home Ins 'x' Ins End Left Left Del Backspace 'cd' Enter "
      "F Home Del Del Del Del Del 'fourty' Left Left Backspace Backspace 'rt' Enter Esc");
  add("field full", lines(30), "F " + repeat("'w'", 66) + "Enter F Esc Esc");

  // Go to line.
  add("go to line", lines(200),
      "N '42' Enter N '9999' Enter N Esc N '0' Enter N '12a' Enter N Backspace '7' Enter Esc");
  add("go to line near the end", lines(50), "N '45' Enter N '1' Enter N '12345' Enter Esc");

  // Every directive.
  add("header", lines(40, {{1, "~/H{New header}text after it"}}), "PgDn Home Esc");
  add("header without braces", lines(40, {{1, "~/Hxhidden byte"}}), "PgDn Home Esc");
  add("header too long", lines(40, {{1, "~/H{" + std::string(100, 'h') + "}after"}}), "PgDn Esc");
  add("footer", lines(40, {{2, "~/F{A footer of my own}after"}}), "PgDn Down Home Esc");
  add("footer without braces", lines(40, {{2, "~/F"}}), "PgDn Esc");
  add("footer too long", lines(40, {{2, "~/F{" + std::string(70, 'f') + "}after"}}), "PgDn Esc");
  add("wait", lines(40, {{5, "before ~/W after"}}), "+5 a +3 PgDn Esc");
  add("wait eats waiting keys", lines(40, {{5, "before ~/W after"}}), "PgUp a +3 PgDn Esc");
  add("wait then Esc", lines(40, {{5, "before ~/W after"}}), "+5 Esc");
  add("key lock", lines(100, {{2, "~/P locked"}, {60, "~#1 ~/R unlocked"}}), "PgDn Down s F1 PgDn Esc");
  add("key lock and Esc", lines(100, {{2, "~/P locked"}}), "PgDn Esc");
  add("hidden text", lines(60, {{1, "visible ~/Ohidden ~1Ecolour~/N shown ~1F again"}, {3, "~/O hidden to the end"}}),
      "Up Down Up PgDn PgUp Esc");
  add("quit", lines(40, {{5, "before ~/Q after"}}), "PgDn Esc");
  add("quit and scroll", lines(40, {{5, "~/Q~/S"}}), "Esc");
  add("line up", lines(100, {{40, "~/U up"}}), "PgDn Esc");
  add("line down", lines(100, {{30, "~/D down"}}), "PgDn Esc");
  add("top", lines(100, {{30, "go ~/T"}}), "PgDn Esc");
  add("top request", lines(100, {{40, "go ~/Z"}}), "PgDn Esc");
  add("anchor directive", lines(100, {{30, "~/5"}, {80, "~#5 five"}}), "PgDn Esc");
  add("anchor directive drops a scroll", lines(100, {{30, "~/5~/S"}, {80, "~#5 five"}}), "PgDn +20 Esc");
  add("search directive", lines(100, {{30, "~/{target}"}, {70, "the TARGET line"}}), "PgDn C Esc");
  add("search directive too long", lines(100, {{30, "~/{" + std::string(64, 's') + "}"}}), "PgDn Esc");
  add("directives that mean nothing", lines(40, {{1, "~/u ~/a ~/9 ~/"}, {2, "~/"}}), "PgDn Esc");
  {
    Case& c = add("command", lines(100, {{30, "run ~/X{TAIL hello world}"}}), "PgDn a Esc");
    c.runsCommand = true;
    Case& e = add("command empty", lines(100, {{30, "~/X{}"}}), "PgDn a Esc");
    e.runsCommand = true;
    Case& r = add("command ended by the line", lines(100, {{30, "~/X{TAIL to the end"}}), "PgDn a Esc");
    r.runsCommand = true;
    add("command without braces", lines(100, {{30, "~/Xy"}}), "PgDn Esc");
    Case& col = add("command in colour", "~4E" + lines(60, {{30, "~/X{TAIL}"}}), "PgDn a Esc");
    col.runsCommand = true;
  }

  {
    // In direct mode the cursor is where the Find prompt left it, on row 24, so the line feed
    // before "Press any key" moves the screen up.
    Case& c = add("command after a prompt in direct mode", lines(80, {{50, "run ~/X{TAIL}"}}), "s F 'run' Enter a Esc");
    c.runsCommand = true;
  }

  // Arguments at their limits, and directives met by a timed run.
  add("header of 80 and 81 bytes",
      lines(60, {{1, "~/H{" + std::string(80, 'a') + "}"}, {30, "~/H{" + std::string(81, 'b') + "}x"}}),
      "PgDn Home Esc");
  add("footer of 63 bytes", lines(40, {{2, "~/F{" + std::string(63, 'f') + "}after"}}), "Down Esc");
  add("search directive of 62 and 63 bytes",
      lines(100, {{30, "~/{" + std::string(62, 'q') + "}"}, {60, "~/{" + std::string(63, 'r') + "}"}}),
      "PgDn PgDn PgDn Esc");
  add("key lock clears hidden text", lines(100, {{2, "~/P~/O hidden"}, {40, "~#1 here"}}), "PgDn F1 Esc");
  add("quit in a timed run", lines(100, {{47, "stop ~/Q here"}}), "PgDn Ctrl+S +30 Esc");
  add("anchor request in a timed run", lines(100, {{47, "~/5"}, {80, "~#5 five"}}), "PgDn Ctrl+S +30 PgUp Esc");
  add("top request in a timed run", lines(100, {{47, "~/Z"}}), "PgDn Ctrl+S +30 PgDn Esc");
  add("scroll request in a timed run", lines(100, {{47, "~/S"}}), "PgDn Ctrl+S +30 Esc");
  add("fields at their limits", lines(100),
      "N '123456' Enter F " + repeat("'z'", 64) + "Home Ins 'y' Enter T " + repeat("'N'", 66) + "Esc Esc");
  add("an empty title", lines(30), "PgDn Esc").title = "";
  add("a title of 80 bytes", lines(30), "PgDn Esc").title = std::string(80, 'T');

  // Drawings that meet themselves.
  add("top on the top page", lines(60, {{5, "~/T"}}), "PgDn Esc");
  add("top request on the top page", lines(60, {{5, "~/Z"}}), "PgDn Esc");
  add("line up at the top", lines(60, {{3, "~/U"}}), "PgDn Esc");
  add("line down at the end", lines(60, {{55, "~/D"}}), "End Esc");
  add("anchor directive without an anchor", lines(60, {{30, "~/7"}}), "PgDn Esc");
  add("anchors that lead back", lines(60, {{30, "~/4 ~#4"}}), "PgDn Esc");
  add("search directive that finds itself", lines(60, {{30, "~/{nowhere}"}}), "PgDn Esc");
  {
    Case& c = add("command on the top page", lines(60, {{3, "~/X{TAIL top}"}}), "a PgDn Esc");
    c.runsCommand = true;
  }

  // The cell writer: BIOS and direct mode put the cursor in different places.
  add("direct mode", lines(80), "s PgDn S PgDn s Down F 'x' Esc N Esc Home Esc");
  add("direct mode under the key lock", lines(80, {{1, "~/P"}}), "S PgDn s F1 Esc");

  // Mode 7 on a monochrome adapter.
  {
    Case& c = add("monochrome", "~70reverse\n" + lines(60, {{3, "~/H{Mono}"}, {4, "~0Fbright~07normal"}}),
                  "PgDn s PgDn Down Ctrl+S +12 Esc");
    c.machine = "hercules";
    c.videoMode = 7;
  }

  // Refused video modes.
  for (uint8_t mode : {0x13, 0x04, 0x01, 0x00}) {
    Case& c = add("refused in mode " + std::to_string(mode), lines(30), "Esc");
    c.videoMode = mode;
  }

  // Write to a file.
  {
    Case& c = add("write", "~1Ecoloured ~#1 markup ~/H{h}\n" + lines(40), "T 'W1.TXT' Enter PgDn T Enter T Esc Esc");
    c.writes = "W1.TXT";
    Case& e = add("write after editing", lines(30), "T 'WX' Backspace Backspace 'W2.TXT' Enter Esc");
    e.writes = "W2.TXT";
    add("write refused", lines(30), "T 'NODIR\\X.TXT' Enter PgDn Esc");
  }

  // Bytes, sizes and markup at the edges.
  {
    std::string bytes;
    for (int b = 0; b < 256; ++b) {
      if (b != '\r' && b != '\n' && b != '~') bytes += static_cast<char>(b);
      if (b % 64 == 63) bytes += "\n";
    }
    add("every byte", bytes + lines(10), "Right Left Down Esc");
    std::string many;
    for (int i = 0; i < 14000; ++i) many += (i % 500 == 0 ? std::to_string(i) : "") + "\n";
    add("14000 lines", many, "End N '10001' Enter PgUp Up Ctrl+U +4 Esc Home Esc");
  }
  add("unterminated arguments", lines(40, {{1, "~/H{no end"}, {2, "~/F{no end either"}, {30, "~/{no end"}}),
      "PgDn Esc");
  add("markup at the line end", "abc~1\nabc~\n~/\nabc~#\n" + lines(20) + "~", "Down PgDn Esc");
  add("anchor beyond the pan limit", lines(40, {{20, wideLine(1, 1010) + "~#2 far"}}), "F2 Right Left F2 Esc");
  add("go to line with zeros", lines(100), "N '0042' Enter N '123456' Enter Esc");
  add("typed S in a field", lines(40, {{30, "the SS line"}}), "F 'sS' Enter Esc");
  add("wait in a timed run", lines(100, {{49, "~/W here"}}), "PgDn Ctrl+S +30 a +10 b +20 Esc");
  add("key lock in a timed run", lines(100, {{2, "~/P~/S"}}), "Ins Ins +7 PgDn Esc");
  // Commands DOS cannot pass as they stand: what happens to them is each build's own choice.
  add("command of 126 bytes", lines(60, {{30, "~/X{TAIL " + std::string(121, 'c') + "}"}}), "PgDn a Esc").known =
      "124 to 128 bytes: DOS clears the screen and waits for a key without starting the interpreter, "
      "Linux starts it with the whole command";
  // A command over 128 bytes or holding a NUL runs on neither: the directive is consumed and drawing goes on.
  add("command of 135 bytes", lines(60, {{30, "~/X{TAIL " + std::string(130, 'c') + "}"}}), "PgDn a Esc");
  add("command with a NUL byte", lines(60, {{30, std::string("~/X{TAIL a\0b}", 14)}}), "PgDn a Esc");
  {
    Case& c = add("mode 2", "~4Ecolour\n" + lines(40), "PgDn s PgDn Esc");
    c.videoMode = 2;
  }

  // The first page as the program starts, and a longer tour of the keys, colours and the
  // guard, on both adapters.
  add("first page", "~4EA coloured ~1Fstart\n" + lines(40), "Esc").title = "First page";
  add("navigation over coloured lines", colouredLines(),
      "PgDn PgDn Down Down Up Right Right Down Left End PgUp Home Up PgUp Esc");
  add("timed scrolling with its keys", lines(60), "Ctrl+S +13 Ins +6 Del Del +20 Space +6 Space +10 Esc");
  add("direct video with a header and a footer", lines(80, {{5, "~4Ecolour ~/H{hdr}"}, {30, "~/F{foot}"}}),
      "s PgDn Down Up Right S Down PgDn s Home Esc");
  add("monochrome direct video", lines(80, {{5, "~4Ecolour"}, {30, "~/F{foot}"}}),
      "s PgDn Down Up Right S Down PgDn s Home Esc")
      .machine = "hercules";
  t.back().videoMode = 7;
  add("header and footer on one line", lines(60, {{2, "ab~/H{New header}cd ~/F{My footer}ef"}, {30, "x~/Hy"}}),
      "PgDn PgDn Up Esc");
  add("long header and footer on one line",
      lines(30, {{1, "abc~/H{" + std::string(100, 'h') + "}def~/F{" + std::string(90, 'f') + "}ghi"}}), "PgDn Esc");
  add("two waits on a line", lines(60, {{3, "top ~/W mid ~/W end"}}), "+1 'a' +1 'b' PgDn +1 'c' PgUp +1 'x' +1 Esc");
  add("Esc in a wait", lines(60, {{3, "top ~/W mid"}}), "+1 Esc");
  add("quit at once", lines(60, {{4, "abcd~/Qefgh"}}), "");
  add("hide and show across lines", lines(60, {{2, "a~/Ob~1Ec~/Nd"}, {5, "~/O hidden"}, {8, "~/N shown"}}),
      "Down Up Up PgDn PgUp Esc");
  add("key lock and the cell writer", lines(80, {{2, "~/P"}, {50, "~/R"}}), "PgDn F1 s S PgDn Esc");
  add("top and go-to-top", lines(80, {{40, "~/T"}, {70, "~/Z"}}), "PgDn PgDn End Esc");
  add("line moves", lines(80, {{30, "~/D"}, {60, "~/U"}}), "PgDn PgDn PgDn Esc");
  add("anchors on one line and the tenth",
      lines(80, {{10, "a~#1b"}, {40, "x~#1y~#1z"}, {70, "~#1end"}, {5, "~#0ten"}, {3, "x~#3 ~/3"}}),
      "F1 F1 F1 F1 F1 F10 F10 F2 Esc");
  add("anchor far right", lines(30, {{3, std::string(1100, 'x') + "~#2 far"}}), "F2 Right Left F2 Esc");
  add("search in any case", lines(80, {{20, "Some Text here"}, {50, "more some text"}, {70, "SOME TEXT"}}),
      "F 'some text' Enter C C C F Enter Esc");
  add("search directive at the start", lines(80, {{3, "~/{zebra}"}, {44, "a ZeBrA"}}), "Esc");
  add("go to line and its field", lines(300),
      "N '150' Enter N Enter N Esc N s Esc N '301' Enter N Home '302' Enter N Backspace Backspace '0' Enter Esc");
  add("field editor keys", lines(30),
      "F 'abcdef' Left Left Ins 'XY' Del Backspace Right Right Right Right Left Left Home 'q' Enter F Esc Esc");
  add("write prompt and a refused name", lines(40), "T 'nul' Enter T Home Enter T Esc Esc");
  // Drawings that would meet themselves for ever end in a key read, at the same screen.
  add("U at the top", "~/U\n" + lines(50), "Esc");
  add("D that cannot move", "~/D\n" + lines(5), "Esc");
  add("D at the end", lines(50) + "~/D\n", "End Esc");
  add("T and Z on the top page", lines(5) + "~/T\n~/Z\n" + lines(50), "Esc");
  add("two anchors that lead to each other", lines(80, {{10, "~#4~/4"}, {50, "~#4~/4"}}), "Esc");
  add("a search for its own text", lines(3) + "~/{zzz}\n" + lines(50), "Esc");
  add("U and D that chase each other", lines(80, {{30, "~/D"}, {53, "~/U"}}), "PgDn Esc");
  {
    std::string moves;
    for (int i = 0; i < 8000; ++i) moves += "~/U\n";
    add("a chain of 8000 line moves", moves, "Right End Right Esc");
  }
  add("a run that reverses", lines(50, {{30, "~/B"}}), "Ctrl+S Ins Ins Ins +50 Esc");
  add("a run started by a request starts again", lines(50, {{0, "~/S"}, {30, "~/T"}}), "+84 Esc");
  add("a circle of 190 searches, within the guard's ring", circleOfSearches(190), "Esc");
  // Past the ring each build holds the circle where its own count of redraws runs out.
  add("a circle of 300 searches, longer than the guard's ring", circleOfSearches(300), "Esc").anyView = true;
  {
    std::string searches;
    for (int i = 0; i < 700; ++i) searches += "~/{z}\n";
    add("a chain of 700 searches, past the bound on redraws", searches, "End Esc");
  }
  add("a document of no lines", "", "PgDn Down End F1 F 'a' Enter C Esc");
  {
    Case& c =
        add("a command, then one too long to run",
            lines(40, {{2, "run ~/X{TAIL hello} after"}, {3, "~/X{" + std::string(129, 'a') + "}x"}}), "+2 k Esc");
    c.runsCommand = true;
  }

  // A document up to the last bytes of the segment: DOS pushes its entry address on the initial
  // stack, which must not lie on the end of the line table.
  for (uint32_t shortOf : {0u, 1u, 2u, 3u, 4u})
    add("a document " + std::to_string(shortOf) + " bytes short of 64 KB", textEndingAt(0x10000 - shortOf),
        "End Up Esc");

  // T and the files it meets.
  {
    Case& own = add("write over its own file", lines(30), "T '@.EXE' Enter T 'C:\\@.exe' Enter Esc");
    own.keeps = {{"@.EXE", "@.EXE"}};
    Case& old = add("write over an existing file", "~1Emarkup ~#1 ~/Hhdr \x01\xB0\x1A end\n" + lines(40),
                    "T '@.TXT' Enter Esc");
    old.writes = "@.TXT";
    old.files = {{"@.TXT", std::string(5000, 'z')}};
    old.keeps = {{"VIEWER~0.TMP", ""}};  // no temporary file is left behind
    // A 360 KB floppy with 4 KB free: the new text does not fit, the old file stays whole.
    std::string big;
    for (int i = 0; big.size() < 20000; ++i) big += numberedLine(i + 1) + "\n";
    Case& full = add("write over an existing file on a full disk", big, "T 'A:\\OLD.TXT' Enter Esc");
    full.files = {{"@.IMG", blankFloppy()},
                  {"@.FIL", std::string(708 * 512 - 5 * 1024 - 4096, 'f')},
                  {"@.OLD", std::string(5000, 'o')}};
    full.before = {"imgmount a @.IMG -t floppy", "copy @.FIL A:\\FILL.DAT", "copy @.OLD A:\\OLD.TXT"};
    full.after = {"copy A:\\OLD.TXT @.KPT", "copy A:\\VIEWER~0.TMP @.TMP", "mount -u a"};
    full.keeps = {{"@.KPT", "@.OLD"}, {"@.TMP", ""}};
    // A new file that does not fit is not left behind in part.
    Case& fresh = add("write a new file on a full disk", big, "T 'A:\\NEW.TXT' Enter Esc");
    fresh.files = {{"@.IMG", blankFloppy()}, {"@.FIL", std::string(708 * 512 - 4096, 'f')}};
    fresh.before = {"imgmount a @.IMG -t floppy", "copy @.FIL A:\\FILL.DAT"};
    fresh.after = {"copy A:\\NEW.TXT @.KPT", "mount -u a"};
    fresh.keeps = {{"@.KPT", ""}};
  }

  // Where the viewer gives its time slice away: only while it waits for time, once a tick.
  add("no idle calls at key reads", lines(60), "PgDn +5 Down +5 Esc").idleMax = 0;
  t.back().idleMin = 0;
  {
    Case& run = add("idle calls in a timed run", lines(80), "Ctrl+S +40 Esc");
    run.idleMin = 10;
    run.idleMax = 200;
    Case& pause = add("idle calls in a pause", lines(100), "Ctrl+S +4 Space +40 Space +4 Esc");
    pause.idleMin = 20;
    pause.idleMax = 300;
  }

  // Headers that ask for too little memory: DOS ends at once with its line, Linux shows them.
  {
    const std::string line = "\aNo room for the document: its header asks for too little memory\r\n";
    Case& none = add("a header that asks for no extra memory", lines(30), "Esc");
    none.headerWords = {{0x0A, 0}, {0x0C, 0}};
    none.dosRefuses = line;
    Case& little = add("a header that allows too little extra memory", lines(30), "Esc");
    little.headerWords = {{0x0C, 0x10}};
    little.dosRefuses = line;
    add("a header with no minimum but all memory allowed", lines(30), "PgDn Esc").headerWords = {{0x0A, 0}};
  }
  return t;
}

std::string blankFloppy() {
  std::string disk(720 * 512, '\0');
  auto put16 = [&](size_t at, unsigned v) {
    disk[at] = static_cast<char>(v & 0xFF);
    disk[at + 1] = static_cast<char>(v >> 8);
  };
  const char boot[] = "\xEB\x3C\x90VIEWTEST";
  disk.replace(0, 11, boot, 11);
  put16(11, 512);     // bytes a sector
  disk[13] = 2;       // sectors a cluster
  put16(14, 1);       // reserved sectors
  disk[16] = 2;       // FATs
  put16(17, 112);     // root directory entries
  put16(19, 720);     // sectors
  disk[21] = '\xFD';  // media
  put16(22, 2);       // sectors a FAT
  put16(24, 9);       // sectors a track
  put16(26, 2);       // heads
  put16(510, 0xAA55);
  for (size_t fat : {512u, 3u * 512}) disk.replace(fat, 3, "\xFD\xFF\xFF");
  return disk;
}

std::vector<Case> randomCases(uint32_t seed, int count) {
  std::mt19937 rng(seed);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  const char hex[] = "0123456789ABCDEFabcdef";
  std::vector<Case> out;
  for (int n = 0; n < count; ++n) {
    Case c;
    c.name = "random " + std::to_string(seed) + "." + std::to_string(n);
    const int lineCount = pick(10) == 0 ? 200 + pick(400) : pick(4) == 0 ? pick(24) : pick(90);
    for (int i = 0; i < lineCount; ++i) {
      const int length = pick(8) == 0 ? pick(400) : pick(90);
      std::string line;
      while (static_cast<int>(line.size()) < length) {
        const int r = pick(100);
        if (r < 60) {
          line += static_cast<char>('a' + pick(26));
        } else if (r < 72) {
          line += ' ';
        } else if (r < 76) {
          const char b = static_cast<char>(pick(256));
          line += b == '\r' || b == '\n' ? '.' : b;
        } else if (r < 82) {
          line += std::string("~") + hex[pick(22)] + hex[pick(22)];
        } else if (r < 85) {
          line += "~#" + std::to_string(pick(10));
        } else if (r < 87) {
          line += "~~";
        } else if (r < 90) {
          static const char* shown[] = {"~/O", "~/N", "~/H{head}", "~/F{foot}", "~/Hz", "~/u", "~/P", "~/R", "~/", "~"};
          line += shown[pick(10)];
        } else if (r == 92 && pick(30) == 0) {
          line += "~/X{TAIL " + std::to_string(n) + "}";
        } else if (r < 92) {
          static const char* moves[] = {"~/U", "~/D", "~/T",      "~/Z", "~/S",
                                        "~/B", "~/3", "~/{line}", "~/5", "~/Q"};  // no wait: it would take every key
          line += moves[pick(pick(20) == 0 ? 10 : 8)];
        } else {
          line += std::to_string(pick(1000));
        }
      }
      // A wait would take every key (they all come at once): none may arise from random bytes.
      for (size_t at = line.find("~/W"); at != std::string::npos; at = line.find("~/W", at)) line[at + 2] = 'w';
      c.text += line + "\n";
    }
    c.title = pick(5) == 0 ? "" : "Random " + std::to_string(n);
    static const char* keys[] = {"PgDn", "PgUp", "Home",  "End",   "Up",    "Down",   "Left",   "Right", "F1",  "F3",
                                 "F10",  "s",    "C",     "Up",    "Down",  "PgDn",   "Ctrl+S", "u",     "Ins", "Space",
                                 "Del",  "F5",   "Alt+U", "#0054", "T Esc", "Ctrl+U", "F2",     "S"};
    constexpr int keyKinds = sizeof keys / sizeof keys[0];
    if (pick(10) == 0) {
      // A timed run first, at 2, 4 or 8 ticks a line, and a key half a period off the steps:
      // a tick that passes while the DOS build starts or draws cannot move it across one.
      static const char* starts[] = {"Ctrl+S", "Alt+S", "End u", "End Ctrl+U"};
      const int paceSteps = pick(3), period = 8 >> paceSteps;
      c.keys += std::string(starts[pick(4)]) + " " + repeat("Ins", paceSteps);
      c.keys += "+" + std::to_string(period * (1 + pick(2)) + period / 2) + " ";
    }
    const int keyCount = 3 + pick(25);
    for (int k = 0; k < keyCount; ++k) {
      const int r = pick(20);
      if (r == 0) {
        c.keys += "N '" + std::to_string(pick(100)) + "' Enter ";
      } else if (r == 1) {
        c.keys += "F '" + std::string(1 + pick(3), static_cast<char>('a' + pick(26))) + "' Enter ";
      } else {
        c.keys += std::string(keys[pick(keyKinds)]) + " ";
      }
    }
    c.keys += "Esc";
    out.push_back(std::move(c));
  }
  return out;
}

}  // namespace dostest
