// The viewer and GNU less side by side in a pseudo-terminal of 80x25 (TERM=xterm-256color) on
// a 300-line text: bytes written to the terminal and processor time per operation (medians),
// the byte floor of each operation, memory at the end of the run, and the goals as ratios.
// usage: terminal_compare VIEWER VIEWER-PACK [LESS [EMPTY-PROGRAM [KEY-FLOOR [WORK-FLOOR]]]]
// COMPARE_ROUNDS (default 40): start-ups of each program; COMPARE_CORE: the core every measured
// program runs on (default: the idlest; -1: none); COMPARE_QUICK: leave out the 20 s of waits.
//
// The empty program, linked as the viewer is, gives the floor of start-up time and memory: what
// loading the C++ runtime and libtinfo costs before any of the viewer's own work; the work floor
// adds what no viewer can leave out (the locale, the terminfo entry, reading the document, raw
// mode, a screen's bytes), the floor of the viewer's start-up and memory. The native
// program is the viewer with the document appended, as viewer-pack --native makes it, started
// with no arguments. The key floor gives the floor of processor time a key: the viewer plays the
// keys once alone while its output for each key is kept, then the key floor answers each key with
// one write of the same bytes, in turn with the viewer and less.
//
// The floor of an operation is worked out from the screens before and after it, as libvterm
// shows them: the UTF-8 bytes of the cells that change after the best scroll of the body, plus
// the cheapest moves, erases and colour changes a writer needs for them.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sched.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

constexpr int Rows = 25, Columns = 80;

struct Cell {
  uint32_t glyph = ' ';
  int fg = -1, bg = -1;  // -1: default
  int attrs = 0;
  bool operator==(const Cell&) const = default;
};
using Screen = std::vector<Cell>;

// A program in a pseudo-terminal, its output also run through libvterm to know its screen.
struct Program {
  pid_t pid = -1;
  int master = -1;
  VTerm* vt = nullptr;
  std::string carry;
  std::vector<std::string>* log = nullptr;            // when set, what each measured key wrote, one record a key
  std::string* capture = nullptr;                     // where drain keeps what it reads, when set
  const std::vector<std::string>* records = nullptr;  // the key floor's: what it writes for each key
  size_t next = 0;                                    // the key floor's next record

  Screen screen() const {
    Screen s(Rows * Columns);
    VTermScreen* vs = vterm_obtain_screen(vt);
    for (int r = 0; r < Rows; ++r)
      for (int c = 0; c < Columns; ++c) {
        VTermScreenCell cell{};
        vterm_screen_get_cell(vs, {r, c}, &cell);
        Cell& out = s[static_cast<size_t>(r * Columns + c)];
        out.glyph = cell.chars[0] ? cell.chars[0] : ' ';
        out.fg = VTERM_COLOR_IS_INDEXED(&cell.fg) ? cell.fg.indexed.idx : -1;
        out.bg = VTERM_COLOR_IS_INDEXED(&cell.bg) ? cell.bg.indexed.idx : -1;
        out.attrs = cell.attrs.bold | cell.attrs.reverse << 1 | (cell.attrs.underline ? 4 : 0) | cell.attrs.blink << 3;
      }
    return s;
  }
};

// The core every measured program runs on (-1: any): on a shared machine the programs then
// meet the same cache and the same neighbours, and none moves between cores mid-operation.
int pinnedCore = -1;

Program launch(const std::vector<std::string>& args) {
  Program p;
  winsize size{Rows, Columns, 0, 0};
  p.pid = forkpty(&p.master, nullptr, nullptr, &size);
  if (p.pid == 0) {
    if (pinnedCore >= 0) {  // as taskset does, but before the exec, so that no taskset is measured
      cpu_set_t set;
      CPU_ZERO(&set);
      CPU_SET(pinnedCore, &set);
      sched_setaffinity(0, sizeof set, &set);
    }
    setenv("TERM", "xterm-256color", 1);
    setenv("LESS", "", 1);
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  p.vt = vterm_new(Rows, Columns);
  vterm_set_utf8(p.vt, 1);
  vterm_screen_reset(vterm_obtain_screen(p.vt), 1);
  vterm_output_set_callback(
      p.vt,
      [](const char* s, size_t len, void* fd) {  // answers such as the cursor report go back
        if (write(*static_cast<int*>(fd), s, len) < 0) return;
      },
      &p.master);
  return p;
}

// Reads what the program writes until it has been quiet for `quietMs` after at least `expect`
// bytes (waiting up to 2 s for those); the bytes read.
size_t drain(Program& p, int quietMs = 120, size_t expect = 0) {
  size_t total = 0;
  pollfd fd{p.master, POLLIN, 0};
  while (poll(&fd, 1, total < expect ? 2000 : quietMs) > 0) {
    char buffer[65536];
    const ssize_t n = read(p.master, buffer, sizeof buffer);
    if (n <= 0) break;
    total += static_cast<size_t>(n);
    if (p.capture) p.capture->append(buffer, static_cast<size_t>(n));
    // libvterm 0.1 wants whole UTF-8 characters in each write
    p.carry.append(buffer, static_cast<size_t>(n));
    size_t whole = p.carry.size(), back = 0;
    while (back < 4 && back < p.carry.size() &&
           (static_cast<uint8_t>(p.carry[p.carry.size() - 1 - back]) & 0xC0) == 0x80)
      ++back;
    if (back < p.carry.size()) {
      const auto lead = static_cast<uint8_t>(p.carry[p.carry.size() - 1 - back]);
      const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
      if (length > back + 1) whole = p.carry.size() - 1 - back;
    }
    vterm_input_write(p.vt, p.carry.data(), whole);
    p.carry.erase(0, whole);
  }
  return total;
}

// Processor time of the process so far, in microseconds.
double cpuMicros(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/schedstat");
  double ns = 0;
  stat >> ns;
  return ns / 1000.0;
}

// Resident and proportional set sizes from smaps_rollup, in KiB.
std::pair<long, long> memoryKb(pid_t pid) {
  std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
  long rss = 0, pss = 0;
  for (std::string line; std::getline(rollup, line);) {
    if (line.rfind("Rss:", 0) == 0) rss = std::atol(line.c_str() + 4);
    if (line.rfind("Pss:", 0) == 0) pss = std::atol(line.c_str() + 4);
  }
  return {rss, pss};
}

// The peak resident set size so far (VmHWM), in KiB.
long peakKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
  return 0;
}

// Whether the process sleeps (state S: in its wait for a key, once its screen is out).
bool sleeping(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const size_t name = all.rfind(')');
  return name != std::string::npos && name + 2 < all.size() && all[name + 2] == 'S';
}

// The core, of those this process may run on, that was idlest over `ms` milliseconds (/proc/stat).
int idlestCore(int ms) {
  auto idle = [] {
    std::vector<std::pair<int, unsigned long long>> out;  // core, idle and iowait ticks
    std::ifstream stat("/proc/stat");
    for (std::string line; std::getline(stat, line);) {
      if (line.rfind("cpu", 0) != 0 || line.size() < 4 || line[3] < '0' || line[3] > '9') continue;
      std::istringstream fields(line.substr(3));
      int core = 0;
      unsigned long long user, nice, system, idleTime, iowait;
      fields >> core >> user >> nice >> system >> idleTime >> iowait;
      out.emplace_back(core, idleTime + iowait);
    }
    return out;
  };
  const auto before = idle();
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
  const auto after = idle();
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  sched_getaffinity(0, sizeof allowed, &allowed);
  int best = -1;
  unsigned long long most = 0;
  for (size_t i = 0; i < std::min(before.size(), after.size()); ++i) {
    const int core = after[i].first;
    const unsigned long long idleTicks = after[i].second - before[i].second;
    if (core == before[i].first && core < CPU_SETSIZE && CPU_ISSET(core, &allowed) && (best < 0 || idleTicks > most))
      best = core, most = idleTicks;
  }
  return best;
}

template <typename T>
T median(std::vector<T> v) {
  std::sort(v.begin(), v.end());
  return v.empty() ? T{} : v[v.size() / 2];
}

size_t utf8Length(uint32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

// The shortest SGR from pen a to pen b (0 when they are the same).
size_t sgrCost(const Cell& a, const Cell& b) {
  if (a.fg == b.fg && a.bg == b.bg && a.attrs == b.attrs) return 0;
  auto colour = [](int c, bool fg) -> size_t { return c < 0 ? 2 : c < 8 ? 2 : c < 16 ? (fg ? 2 : 3) : 6 + (c >= 100); };
  size_t params = 0, n = 0;
  const bool reset = (a.attrs & ~b.attrs) || (b.fg < 0 && a.fg >= 0) || (b.bg < 0 && a.bg >= 0);
  if (reset) ++n, ++params;
  for (int bit = 1; bit <= 8; bit <<= 1)
    if ((b.attrs & bit) && (reset || !(a.attrs & bit))) ++n, ++params;
  if (b.fg >= 0 && (reset || a.fg != b.fg)) ++n, params += colour(b.fg, true);
  if (b.bg >= 0 && (reset || a.bg != b.bg)) ++n, params += colour(b.bg, false);
  return 3 + params + (n > 1 ? n - 1 : 0);
}

size_t digits(int n) { return n >= 100 ? 3 : n >= 10 ? 2 : 1; }

// The cheapest xterm move from (r0, c0) to (r, c): CUP, HPA, VPA, CUF/CUB, CR, LF, BS.
size_t moveCost(int r0, int c0, int r, int c) {
  if (r0 == r && c0 == c) return 0;
  auto horizontal = [&](int from) -> size_t {
    if (from == c) return 0;
    size_t best = 3 + digits(c + 1);  // HPA
    if (c == 0) best = 1;             // CR
    if (c < from)
      best = std::min(best, from - c <= 3 ? static_cast<size_t>(from - c) : 3 + digits(from - c));  // BS, CUB
    if (c > from) best = std::min(best, c - from == 1 ? 3 : 3 + digits(c - from));                  // CUF
    if (c > 0) best = std::min(best, 1 + (c == 1 ? 3 : 3 + digits(c)));                             // CR, CUF
    return best;
  };
  size_t best = 4 + digits(r + 1) + digits(c + 1);  // CUP
  if (r == r0) return std::min(best, horizontal(c0));
  const size_t down = r > r0 ? std::min<size_t>(static_cast<size_t>(r - r0), 3 + digits(r - r0)) : 3 + digits(r0 - r);
  const size_t vertical = std::min(down, 3 + digits(r + 1));  // LF or CUD/CUU, or VPA
  return std::min(best, vertical + std::min(horizontal(c0), c == 0 ? static_cast<size_t>(1) : horizontal(c0)));
}

// Bytes to bring rows of `from` (shifted by `shift` inside the body when nonzero) to `to`,
// with the cursor from (row, column) and left where `to` has it.
size_t rowsCost(const Screen& from, const Screen& to, int shift, Cell& pen, int row, int column, int endRow,
                int endColumn, std::pair<int, int> saved) {
  size_t bytes = 0;
  for (int r = 0; r < Rows; ++r) {
    auto old = [&](int c) -> Cell {
      const bool body = r >= 1 && r <= 23 && shift;
      const int src = body ? r + shift : r;
      if (body && (src < 1 || src > 23))
        return Cell{' ', to[static_cast<size_t>(r * Columns + Columns - 1)].fg,
                    to[static_cast<size_t>(r * Columns + Columns - 1)].bg, 0};
      return from[static_cast<size_t>(src * Columns + c)];
    };
    const Cell* want = &to[static_cast<size_t>(r * Columns)];
    // The erasable tail: blanks with no rendition but colours, to the end of the row.
    int tail = Columns;
    const Cell last = want[Columns - 1];
    if (last.glyph == ' ' && last.attrs == 0)
      while (tail > 0 && want[tail - 1] == last) --tail;
    bool tailChanged = false;
    for (int c = tail; c < Columns; ++c) tailChanged = tailChanged || !(old(c) == want[c]);
    int c = 0;
    while (c < tail) {
      if (old(c) == want[c]) {
        ++c;
        continue;
      }
      bytes += moveCost(row, column, r, c);
      int end = c;
      for (int k = c; k < tail; ++k)
        if (!(old(k) == want[k]))
          end = k;
        else if (k - end > 3)
          break;
      for (int k = c; k <= end; ++k) {
        bytes += sgrCost(pen, want[k]) + utf8Length(want[k].glyph);
        pen = want[k];
      }
      row = r;
      column = std::min(end + 1, Columns - 1);
      c = end + 1;
    }
    if (tailChanged) {
      bytes += moveCost(row, column, r, std::max(c, tail)) + sgrCost(pen, last) + 3;  // a move, the colours, EL
      pen = last;
      row = r;
      column = std::max(c, tail);
    }
  }
  // The way back to where the cursor rests: a restore (rc, ESC 8) when it was saved there.
  const size_t back = moveCost(row, column, endRow, endColumn);
  return bytes + (saved == std::pair{endRow, endColumn} ? std::min<size_t>(back, 2) : back);
}

std::pair<int, int> cursorOf(const Program& p) {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(p.vt), &pos);
  return {pos.row, pos.col};
}

// `saved`: where the cursor was saved, which a writer may do once where frames leave it ({-1, -1}: not saved).
size_t floorBytes(const Screen& from, const Screen& to, std::pair<int, int> start, std::pair<int, int> end,
                  std::pair<int, int> saved = {-1, -1}) {
  Cell pen = from[0];
  size_t best = rowsCost(from, to, 0, pen, start.first, start.second, end.first, end.second, saved);
  for (int shift = -22; shift <= 22; ++shift) {
    if (shift == 0) continue;
    Cell p = from[0];
    // A move to the region's edge, then one IND (LF) or RI (ESC M) a line.
    const int edge = shift > 0 ? 23 : 1;
    const size_t scroll =
        moveCost(start.first, start.second, edge, 0) + static_cast<size_t>(std::abs(shift)) * (shift > 0 ? 1 : 2);
    best = std::min(best, scroll + rowsCost(from, to, shift, p, edge, 0, end.first, end.second, saved));
  }
  return best;
}

struct Measure {
  size_t bytes = 0;
  double cpu = 0;
  size_t floor = 0;
};

// One program's figures for the keys of an operation, a key at a time.
struct Samples {
  std::vector<size_t> bytes, floors;
  std::vector<double> cpu;

  // The key floor knows the bytes to come, and so waits only for them.
  void key(Program& p, const std::string& k, bool withFloor) {
    const Screen before = withFloor ? p.screen() : Screen();
    const auto cursor = cursorOf(p);
    const size_t expect = p.records && p.next < p.records->size() ? (*p.records)[p.next++].size() : 0;
    if (p.log) p.capture = &p.log->emplace_back();
    const double start = cpuMicros(p.pid);
    if (write(p.master, k.data(), k.size()) < 0) return;
    bytes.push_back(p.records ? drain(p, 10, expect) : drain(p, p.log ? 25 : 120));  // one write, soon read
    p.capture = nullptr;
    cpu.push_back(cpuMicros(p.pid) - start);
    // The previous frame left the cursor where this one starts, and could have saved it there.
    if (withFloor) floors.push_back(floorBytes(before, p.screen(), cursor, cursorOf(p), cursor));
  }
  Measure medians() const { return {median(bytes), median(cpu), median(floors)}; }
};

// Each key once for each program, measured on its own; the programs take turns key by key, so
// that both meet the same load on a shared machine.
// The key floor, when it runs, gets the viewer's keys afterwards, on a pass of its own: taking
// its turn between less and the viewer, it put 20-30 us on each of the viewer's keys and nothing
// on less's, which then followed the viewer alone.
void operation(Program& v, const std::vector<std::string>& viewerKeys, Program& l,
               const std::vector<std::string>& lessKeys, bool withFloor, Samples& viewer, Samples& less, Program& f,
               Samples& floor) {
  for (size_t i = 0; i < std::max(viewerKeys.size(), lessKeys.size()); ++i) {
    if (i < viewerKeys.size()) viewer.key(v, viewerKeys[i], withFloor);
    if (i < lessKeys.size() && l.pid > 0) less.key(l, lessKeys[i], false);
  }
  if (f.pid > 0)
    for (const std::string& k : viewerKeys) floor.key(f, k, false);
}

struct Row {
  std::string what;
  Measure viewer, less;
  bool timeOnly = false;  // a row of processor time alone
  double floorCpu = -1;   // the key floor's processor time (-1: none)
};

struct Memory {
  std::pair<long, long> viewer, less, empty;  // Rss, Pss
  long viewerPeak = 0, lessPeak = 0, emptyPeak = 0;
};

void finish(Program& p) {
  kill(p.pid, SIGKILL);
  waitpid(p.pid, nullptr, 0);
  close(p.master);
  vterm_free(p.vt);
}

// A program's start-up to its first screen: the bytes and their floor from a first start, then
// processor time and memory at the first screen, medians over the rounds.
struct StartUp {
  size_t bytes = 0, floor = 0;
  double cpu = 0;
  long rss = 0, peak = 0;
};

// Each program started `rounds` times, one at a time and in turn, the first of a round moving on
// each round so that none always follows the same one; each is measured once its first screen is
// out and it sleeps in its wait for a key, then killed.
std::vector<StartUp> startUps(const std::vector<std::vector<std::string>>& commands, int rounds) {
  std::vector<StartUp> out(commands.size());
  for (size_t i = 0; i < commands.size(); ++i) {
    Program p = launch(commands[i]);
    const Screen blank = p.screen();
    out[i].bytes = drain(p, 400);
    out[i].floor = floorBytes(blank, p.screen(), {0, 0}, cursorOf(p));
    finish(p);
  }
  std::vector<std::vector<double>> cpu(commands.size());
  std::vector<std::vector<long>> rss(commands.size()), peak(commands.size());
  for (int round = 0; round < rounds; ++round)
    for (size_t k = 0; k < commands.size(); ++k) {
      const size_t i = (k + static_cast<size_t>(round)) % commands.size();
      Program p = launch(commands[i]);
      drain(p, 20, out[i].bytes);
      for (int wait = 0; wait < 100 && !sleeping(p.pid); ++wait) drain(p, 10);
      cpu[i].push_back(cpuMicros(p.pid));
      rss[i].push_back(memoryKb(p.pid).first);
      peak[i].push_back(peakKb(p.pid));
      finish(p);
    }
  for (size_t i = 0; i < commands.size(); ++i) {
    out[i].cpu = median(cpu[i]);
    out[i].rss = median(rss[i]);
    out[i].peak = median(peak[i]);
  }
  return out;
}

// Each operation's keys for the viewer and for less, and a key neither binds (F12).
struct Keys {
  std::string pgdn, down, up, end, home;
  std::vector<std::string> search;
};
const Keys vk{"\x1b[6~", "\x1b[B", "\x1b[A", "\x1b[F", "\x1b[H", {"f", "needle\r"}};
const Keys lk{" ", "j", "k", "G", "g", {"/needle\r"}};
constexpr const char* NeitherBinds = "\x1b[24~";

// The operations after the start-up, the programs side by side, and memory at the end. Recording
// (`record` set), the viewer plays alone and what it writes for each measured key is kept; else
// the key floor (`keyFloor`, when given) answers each of those keys with the record `records` names.
std::vector<Row> compare(const std::vector<std::string>& viewerCommand, const std::vector<std::string>& lessCommand,
                         const std::string& emptyProgram, Memory& memory, std::vector<std::string>* record = nullptr,
                         const std::vector<std::string>& keyFloor = {},
                         const std::vector<std::string>* records = nullptr) {
  std::vector<Row> rows;
  Program v = launch(viewerCommand);
  Program l = record ? Program{} : launch(lessCommand);
  Program e = emptyProgram.empty() || record ? Program{} : launch({emptyProgram});
  Program f = keyFloor.empty() || record ? Program{} : launch(keyFloor);
  v.log = record;
  f.records = records;
  for (auto* p : {&v, &l, &e, &f})
    if (p->pid > 0) drain(*p, 400);
  // The keys of an operation `times` over, the keys of `back` (not measured) before each again.
  using KeysOf = std::vector<std::string> (*)(const Keys&);
  auto both = [&](const std::string& what, KeysOf keysOf, int times = 1, KeysOf back = nullptr) {
    Samples viewer, less, floor;
    for (int i = 0; i < times; ++i) {
      if (i > 0 && back)
        for (auto [p, keys] : {std::pair{&v, back(vk)}, std::pair{&l, back(lk)}})
          for (const std::string& k : keys)
            if (p->pid > 0 && write(p->master, k.data(), k.size()) >= 0) drain(*p, record ? 25 : 60);
      operation(v, keysOf(vk), l, keysOf(lk), !record, viewer, less, f, floor);
    }
    rows.push_back(Row{what, viewer.medians(), less.medians(), false, f.pid > 0 ? median(floor.cpu) : -1});
  };
  both(
      "PgDn", [](const Keys& k) { return std::vector<std::string>(10, k.pgdn); }, 3,
      [](const Keys& k) { return std::vector<std::string>{k.home}; });
  both("Down", [](const Keys& k) { return std::vector<std::string>(40, k.down); });
  both(
      "Up", [](const Keys& k) { return std::vector<std::string>(20, k.up); }, 2,
      [](const Keys& k) { return std::vector<std::string>(20, k.down); });
  // What a key costs before any work: the wait, the read and the way back to the kernel.
  both("a key neither binds (F12)", [](const Keys&) { return std::vector<std::string>(20, NeitherBinds); });
  both("End", [](const Keys& k) { return std::vector<std::string>{k.end}; });
  both("Home", [](const Keys& k) { return std::vector<std::string>{k.home}; });
  {  // a search: the prompt, then the typing and the jump, which are what is measured; the floor
     // is from the screen with the prompt, whose row the jump puts back
    const auto parked = cursorOf(v);  // where frames leave the cursor, saved there before the prompt
    if (write(v.master, vk.search[0].data(), vk.search[0].size()) < 0) return rows;
    drain(v);
    const Screen before = v.screen();
    const auto cursor = cursorOf(v);
    Samples viewer, less, floor;
    operation(v, {vk.search[1]}, l, lk.search, false, viewer, less, f, floor);
    Row r{"search jump", viewer.medians(), less.medians(), false, f.pid > 0 ? median(floor.cpu) : -1};
    r.viewer.floor = floorBytes(before, v.screen(), cursor, cursorOf(v), parked);
    rows.push_back(r);
  }
  memory.viewer = memoryKb(v.pid);
  memory.less = memoryKb(l.pid);
  memory.viewerPeak = peakKb(v.pid);
  memory.lessPeak = peakKb(l.pid);
  if (e.pid > 0) {
    memory.empty = memoryKb(e.pid);
    memory.emptyPeak = peakKb(e.pid);
  }
  if (f.pid > 0) finish(f);
  for (auto* p : {&v, &l, &e}) {
    if (p->pid <= 0) continue;
    const std::string quit = p == &v ? "\x1b" : p == &e ? "q\n" : "q";  // the empty program reads lines
    if (write(p->master, quit.data(), quit.size()) < 0) break;
    drain(*p);
    waitpid(p->pid, nullptr, 0);
    close(p->master);
    vterm_free(p->vt);
  }
  return rows;
}

// The peak Rss of whole sessions of the same keys (pages, lines, the ends, a search), medians
// over `sessions` of them for each program in turn: one session's figure moves by up to 150 KiB
// from run to run, as the kernel maps a library's pages around a fault in aligned blocks that
// fall differently with every randomized address.
std::pair<long, long> sessionPeaks(const std::vector<std::string>& viewerCommand,
                                   const std::vector<std::string>& lessCommand, int sessions) {
  auto session = [](const Keys& k) {
    std::vector<std::string> keys = {k.pgdn, k.pgdn, k.pgdn, k.down, k.down, k.up, k.end, k.home, NeitherBinds};
    keys.insert(keys.end(), k.search.begin(), k.search.end());
    return keys;
  };
  const std::vector<std::string> viewerKeys = session(vk), lessKeys = session(lk);
  std::vector<long> viewer, less;
  for (int s = 0; s < sessions; ++s)
    for (auto [command, keys, peaks] :
         {std::tuple{&viewerCommand, &viewerKeys, &viewer}, std::tuple{&lessCommand, &lessKeys, &less}}) {
      Program p = launch(*command);
      drain(p, 200);
      for (const std::string& k : *keys)
        if (write(p.master, k.data(), k.size()) >= 0) drain(p, 30);
      peaks->push_back(peakKb(p.pid));
      finish(p);
    }
  return {median(viewer), median(less)};
}

// The processor time of the viewer's waits: a timed-scroll wait and a paused run.
void viewerAlone(const std::vector<std::string>& viewerCommand) {
  Program v = launch(viewerCommand);
  drain(v, 400);
  for (const char* k : {"\x13", "\x1b[3~", "\x1b[3~", "\x1b[3~", "\x1b[3~", "\x1b[3~"}) {  // 256 ticks a line
    if (write(v.master, k, std::string(k).size()) < 0) return;
    drain(v);
  }
  double before = cpuMicros(v.pid);
  std::this_thread::sleep_for(std::chrono::seconds(10));
  std::printf("  %-38s %10.0f us processor time (%.3f%% of one core)\n", "timed-scroll wait, 10 s",
              cpuMicros(v.pid) - before, (cpuMicros(v.pid) - before) / 1e5);
  if (write(v.master, " ", 1) < 0) return;
  drain(v);
  before = cpuMicros(v.pid);
  std::this_thread::sleep_for(std::chrono::seconds(10));
  std::printf("  %-38s %10.0f us processor time (%.3f%% of one core)\n", "paused, 10 s", cpuMicros(v.pid) - before,
              (cpuMicros(v.pid) - before) / 1e5);
  if (write(v.master, "\x1b\x1b", 2) < 0) return;
  drain(v);
  waitpid(v.pid, nullptr, 0);
  vterm_free(v.vt);
}

}  // namespace

// The goals for the viewer against less, as ratios; each is met when every document meets it.
struct Goal {
  std::string what;
  double most;
  std::vector<double> ratios;  // one a document
};

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: terminal_compare VIEWER VIEWER-PACK [LESS [EMPTY-PROGRAM [KEY-FLOOR [WORK-FLOOR]]]]\n");
    return 2;
  }
  const std::string viewer = argv[1], pack = argv[2], less = argc > 3 ? argv[3] : "less";
  const std::string empty = argc > 4 ? argv[4] : "", keyFloor = argc > 5 ? argv[5] : "";
  const std::string workFloor = argc > 6 ? argv[6] : "";
  const int rounds = std::getenv("COMPARE_ROUNDS") ? std::max(1, std::atoi(std::getenv("COMPARE_ROUNDS"))) : 40;
  const int memorySessions = std::max(1, std::min(rounds, 9));
  pinnedCore = std::getenv("COMPARE_CORE") ? std::atoi(std::getenv("COMPARE_CORE")) : idlestCore(500);
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  sched_getaffinity(0, sizeof allowed, &allowed);
  if (pinnedCore >= CPU_SETSIZE || (pinnedCore >= 0 && !CPU_ISSET(pinnedCore, &allowed))) {
    std::fprintf(stderr, "terminal_compare: COMPARE_CORE %d is not a core this process may run on\n", pinnedCore);
    return 2;
  }
  const std::string dir = "/tmp/viewer-compare-" + std::to_string(getpid());
  std::system(("mkdir -p " + dir).c_str());
  const std::string text = dir + "/doc.txt", image = dir + "/doc.exe", native = dir + "/doc";
  std::printf(
      "Start-up: medians of %d starts of each program to its first screen, one at a time and in turn.\n"
      "Keys: medians over the keys of each operation (PgDn x10 three times from the top, Down x40, Up x20\n"
      "twice over the same lines, F12 x20, one each of the others), the viewer and less taking turns key by key.\n"
      "Every measured program runs on %s. The key floor (floor us), on a pass of its own after each\n"
      "operation, answers each key with one write of the bytes the viewer wrote for it; for start-up it is\n"
      "the empty program. The work floor does only what no viewer can leave out before its first screen:\n"
      "the locale, the terminfo entry and its capabilities, reading the document, raw mode, and as many\n"
      "bytes as the viewer's first screen. The byte floor counts a restore of the saved cursor (ESC 8) for\n"
      "the move back to where the cursor rests, but writes the rows top to bottom from the pen of the\n"
      "top-left cell, so a writer that starts with the colours restored with the cursor, at the status row,\n"
      "can go below it (the viewer's Down and Up do). The peak Rss of the goals is the median of up to 9\n"
      "short sessions of the same keys for each program: one session's moves by up to 150 KiB from run to\n"
      "run.\n",
      rounds, pinnedCore >= 0 ? ("core " + std::to_string(pinnedCore)).c_str() : "any core");
  struct Doc {
    const char* name;
    bool colour;
  };
  std::vector<Goal> goals;
  auto ratio = [](double a, double b) { return b > 0 ? a / b : 0.0; };
  for (const Doc doc : {Doc{"plain", false}, Doc{"one colour code a line", true}}) {
    {
      // Prose-like lines of varied length and words, so that one page differs from the next.
      static constexpr const char* words[] = {
          "the",   "viewer", "shows", "a",     "document", "page",   "with",  "its",    "lines", "of",
          "text",  "and",    "keys",  "move",  "through",  "it",     "while", "status", "row",   "keeps",
          "count", "header", "title", "stays", "on",       "top",    "every", "screen", "cell",  "colour",
          "box",   "drawn",  "from",  "old",   "PC",       "glyphs", "in",    "place",  "when",  "scrolling"};
      std::ofstream out(text);
      uint32_t seed = 12345;
      auto next = [&] { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
      for (int i = 1; i <= 300; ++i) {
        if (doc.colour)
          out << "~1"
              << "ABCDE"[i % 5];
        std::string line;
        const size_t length = 24 + next() % 52;
        if (i % 11 != 0)
          while (line.size() < length) line += std::string(line.empty() ? "" : " ") + words[next() % 40];
        if (i == 200) line += " needle";
        out << line << "\n";
      }
    }
    std::system((pack + " -q -o " + image + " " + text).c_str());
    std::system((pack + " -q --native --viewer " + viewer + " -o " + native + " " + text).c_str());
    std::vector<std::vector<std::string>> starts = {{viewer, image}, {less, text}, {native}};
    if (!empty.empty()) starts.push_back({empty});
    if (!workFloor.empty()) {  // given as many bytes to write as the viewer's first screen takes
      Program p = launch({viewer, image});
      const size_t bytes = drain(p, 400);
      finish(p);
      starts.push_back({workFloor, image, std::to_string(bytes)});
    }
    const size_t work = starts.size() - 1;  // the work floor's start-ups, when there is one
    const std::vector<StartUp> su = startUps(starts, rounds);
    Memory m;
    std::vector<std::string> records;
    const std::string recordFile = dir + "/keys.bytes";
    if (!keyFloor.empty()) {
      compare({viewer, image}, {}, "", m, &records);
      std::ofstream out(recordFile, std::ios::binary);
      for (const std::string& r : records) out << r.size() << '\n' << r;
    }
    std::vector<Row> rows =
        compare({viewer, image}, {less, text}, empty, m, nullptr,
                keyFloor.empty() ? std::vector<std::string>{} : std::vector{keyFloor, recordFile}, &records);
    const Measure lessStart{su[1].bytes, su[1].cpu, 0};
    const double emptyCpu = empty.empty() ? -1 : su[3].cpu;  // the floor of a start-up
    std::vector<Row> first = {
        {"start-up to the first screen", {su[0].bytes, su[0].cpu, su[0].floor}, lessStart, false, emptyCpu},
        {"start-up, a native program", {su[2].bytes, su[2].cpu, su[2].floor}, lessStart, false, emptyCpu}};
    if (!empty.empty()) first.push_back({"start-up, the empty program", {0, su[3].cpu, 0}, lessStart, true});
    if (!workFloor.empty()) first.push_back({"start-up, the work floor", {0, su[work].cpu, 0}, lessStart, true});
    rows.insert(rows.begin(), first.begin(), first.end());
    std::printf("\n300-line text (%s), 80x25, TERM=xterm-256color; medians per operation\n", doc.name);
    std::printf("| %-38s | %8s | %8s | %6s | %7s | %9s | %9s | %6s | %8s |\n", "operation", "viewer B", "less B",
                "ratio", "floor B", "viewer us", "less us", "ratio", "floor us");
    std::printf("|---|---:|---:|---:|---:|---:|---:|---:|---:|\n");
    for (const Row& r : rows) {
      char floorCpu[32] = "";
      if (r.floorCpu >= 0) std::snprintf(floorCpu, sizeof floorCpu, "%.0f", r.floorCpu);
      if (r.timeOnly)
        std::printf("| %-38s | %8s | %8s | %6s | %7s | %9.0f | %9.0f | %6.2f | %8s |\n", r.what.c_str(), "", "", "", "",
                    r.viewer.cpu, r.less.cpu, ratio(r.viewer.cpu, r.less.cpu), floorCpu);
      else
        std::printf("| %-38s | %8zu | %8zu | %6.2f | %7zu | %9.0f | %9.0f | %6.2f | %8s |\n", r.what.c_str(),
                    r.viewer.bytes, r.less.bytes,
                    ratio(static_cast<double>(r.viewer.bytes), static_cast<double>(r.less.bytes)), r.viewer.floor,
                    r.viewer.cpu, r.less.cpu, ratio(r.viewer.cpu, r.less.cpu), floorCpu);
    }
    auto memoryRow = [&](const char* what, long mine, long theirs) {
      std::printf("| %-38s | %8s | %8s | %6s | %7s | %9ld | %9ld | %6.2f | %8s |\n", what, "", "", "", "", mine, theirs,
                  ratio(static_cast<double>(mine), static_cast<double>(theirs)), "");
    };
    memoryRow("memory at the end, Rss KiB", m.viewer.first, m.less.first);
    memoryRow("memory at the end, Pss KiB", m.viewer.second, m.less.second);
    memoryRow("peak Rss over the run (VmHWM), KiB", m.viewerPeak, m.lessPeak);
    const auto [viewerPeaks, lessPeaks] = sessionPeaks({viewer, image}, {less, text}, memorySessions);
    const std::string sessionsRow = "peak Rss, median of " + std::to_string(memorySessions) + " sessions, KiB";
    memoryRow(sessionsRow.c_str(), viewerPeaks, lessPeaks);
    memoryRow("native program, first screen, Rss KiB", su[2].rss, su[1].rss);
    memoryRow("native program, first screen, peak KiB", su[2].peak, su[1].peak);
    memoryRow("viewer, first screen, peak KiB", su[0].peak, su[1].peak);
    if (!workFloor.empty()) memoryRow("the work floor, first screen, peak KiB", su[work].peak, su[1].peak);
    if (!empty.empty()) {
      memoryRow("the empty program, Rss KiB", m.empty.first, m.less.first);
      memoryRow("the empty program, Pss KiB", m.empty.second, m.less.second);
      memoryRow("the empty program, peak Rss KiB", m.emptyPeak, m.lessPeak);
    }
    auto at = [&](const char* what) {
      return *std::find_if(rows.begin(), rows.end(), [&](const Row& r) { return r.what == what; });
    };
    auto cpuRatio = [&](const char* what) { return ratio(at(what).viewer.cpu, at(what).less.cpu); };
    auto byteRatio = [&](const char* what) {
      return ratio(static_cast<double>(at(what).viewer.bytes), static_cast<double>(at(what).less.bytes));
    };
    auto goal = [&](const char* what, double most, double measured) {
      auto g = std::find_if(goals.begin(), goals.end(), [&](const Goal& known) { return known.what == what; });
      if (g == goals.end()) g = goals.insert(g, Goal{what, most, {}});
      g->ratios.push_back(measured);
    };
    goal("start-up processor", 0.8, cpuRatio("start-up to the first screen"));
    goal("peak Rss", 0.95, ratio(static_cast<double>(viewerPeaks), static_cast<double>(lessPeaks)));
    goal("Down processor", 0.9, cpuRatio("Down"));
    goal("Up processor", 0.9, cpuRatio("Up"));
    goal("PgDn processor", 0.6, cpuRatio("PgDn"));
    goal("Down bytes", 1.2, byteRatio("Down"));
    goal("Up bytes", 1.0, byteRatio("Up"));
    goal("a native program's start-up processor", 0.9, cpuRatio("start-up, a native program"));
  }
  // A ratio meets its goal as printed, to two places.
  std::printf("\nGoals: the viewer's figure over less's, met when both texts are within it\n");
  std::printf("| %-38s | %7s | %6s | %15s | %-7s |\n", "goal, against less", "at most", "plain", "one colour code",
              "met");
  std::printf("|---|---:|---:|---:|---|\n");
  for (const Goal& g : goals) {
    const bool met = std::all_of(g.ratios.begin(), g.ratios.end(),
                                 [&](double r) { return std::round(r * 100) <= std::round(g.most * 100); });
    std::printf("| %-38s | %7.2f | %6.2f | %15.2f | %-7s |\n", g.what.c_str(), g.most, g.ratios[0], g.ratios[1],
                met ? "met" : "not met");
  }
  if (!std::getenv("COMPARE_QUICK")) {
    std::printf("\nThe viewer alone\n");
    viewerAlone({viewer, image});
  }
  std::system(("rm -rf " + dir).c_str());
  return 0;
}
