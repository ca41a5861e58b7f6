#include "console/terminal_console.h"

#include <curses.h>
#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <term.h>
#include <termios.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "charset/cp437.h"
#include "console/glyph_fallback.h"
#include "console/key_decoder.h"

// term.h names its capabilities as macros; these three would clash with ordinary names here.
#undef bell
#undef lines
#undef columns

namespace console {

namespace {

// A lone ESC is the Esc key once this long has passed without the rest of a sequence.
constexpr int EscapeWaitMs = 25;
constexpr double TicksPerSecond = 1193180.0 / 65536.0;

// The PC orders its colours blue = 1, red = 4; curses orders them red = 1, blue = 4.
constexpr short cursesColour[8] = {COLOR_BLACK, COLOR_BLUE,    COLOR_GREEN,  COLOR_CYAN,
                                   COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

bool noColorRequested() {
  const char* v = std::getenv("NO_COLOR");
  return v && *v;
}

// ---- Signals ----
// Resize, suspend and continue only set a flag and wake the console's waits through a pipe;
// the console acts on them outside the handler. A signal that ends the process restores the
// terminal from what was prepared beforehand, with async-signal-safe calls only, and then
// ends the process as the signal would have.

volatile sig_atomic_t resized = 0, suspendRequested = 0, continued = 0;
int wakePipe[2] = {-1, -1};
int restoreFd = -1;
termios shellModes{};
char restoreBytes[256];
size_t restoreLength = 0;
volatile sig_atomic_t restoreArmed = 0;

void wake() {
  const int saved = errno;
  if (wakePipe[1] >= 0 && write(wakePipe[1], "!", 1) < 0) {
  }
  errno = saved;
}

void onNotice(int sig) {
  if (sig == SIGWINCH) resized = 1;
  if (sig == SIGTSTP) suspendRequested = 1;
  if (sig == SIGCONT) continued = 1;
  wake();
}

void onFatal(int sig) {
  if (restoreArmed) {
    if (write(restoreFd, restoreBytes, restoreLength) < 0) {
    }
    tcsetattr(restoreFd, TCSANOW, &shellModes);
  }
  signal(sig, SIG_DFL);
  raise(sig);
}

constexpr int fatalSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

void installHandlers() {
  if (wakePipe[0] < 0 && pipe2(wakePipe, O_CLOEXEC | O_NONBLOCK) != 0) wakePipe[0] = wakePipe[1] = -1;
  struct sigaction notice {};
  notice.sa_handler = onNotice;
  sigemptyset(&notice.sa_mask);
  for (int sig : {SIGWINCH, SIGTSTP, SIGCONT}) sigaction(sig, &notice, nullptr);
  struct sigaction fatal {};
  fatal.sa_handler = onFatal;
  sigemptyset(&fatal.sa_mask);
  fatal.sa_flags = SA_RESETHAND;
  for (int sig : fatalSignals) sigaction(sig, &fatal, nullptr);
}

void appendRestore(const char* capability) {
  if (!capability || capability == reinterpret_cast<const char*>(-1)) return;
  const size_t n = std::strlen(capability);
  if (restoreLength + n > sizeof restoreBytes) return;
  std::memcpy(restoreBytes + restoreLength, capability, n);
  restoreLength += n;
}

// Terminal capabilities written by the console itself go to its own terminal, after whatever
// curses has already sent there.
FILE* emitTo = nullptr;
int emitChar(int c) { return fputc(c, emitTo); }
void emit(FILE* out, const char* capability) {
  if (!capability || capability == reinterpret_cast<const char*>(-1)) return;
  emitTo = out;
  tputs(capability, 1, emitChar);
}

void drain(int fd) {
  char buffer[64];
  while (fd >= 0 && read(fd, buffer, sizeof buffer) > 0) {
  }
}

chtype lineDrawing(LineDrawing form) {
  switch (form) {
    case LineDrawing::hline: return ACS_HLINE;
    case LineDrawing::vline: return ACS_VLINE;
    case LineDrawing::ulcorner: return ACS_ULCORNER;
    case LineDrawing::urcorner: return ACS_URCORNER;
    case LineDrawing::llcorner: return ACS_LLCORNER;
    case LineDrawing::lrcorner: return ACS_LRCORNER;
    case LineDrawing::ltee: return ACS_LTEE;
    case LineDrawing::rtee: return ACS_RTEE;
    case LineDrawing::ttee: return ACS_TTEE;
    case LineDrawing::btee: return ACS_BTEE;
    case LineDrawing::plus: return ACS_PLUS;
    case LineDrawing::board: return ACS_BOARD;
    case LineDrawing::ckboard: return ACS_CKBOARD;
    case LineDrawing::block: return ACS_BLOCK;
    case LineDrawing::degree: return ACS_DEGREE;
    case LineDrawing::plminus: return ACS_PLMINUS;
    case LineDrawing::lequal: return ACS_LEQUAL;
    case LineDrawing::gequal: return ACS_GEQUAL;
    case LineDrawing::pi: return ACS_PI;
    case LineDrawing::sterling: return ACS_STERLING;
    case LineDrawing::bullet: return ACS_BULLET;
    case LineDrawing::uarrow: return ACS_UARROW;
    case LineDrawing::darrow: return ACS_DARROW;
    case LineDrawing::larrow: return ACS_LARROW;
    case LineDrawing::rarrow: return ACS_RARROW;
    case LineDrawing::diamond: return ACS_DIAMOND;
    case LineDrawing::none: break;
  }
  return 0;
}

}  // namespace

TerminalConsole::TerminalConsole(TerminalIo io) : io_(io) {}

TerminalConsole::~TerminalConsole() {
  if (started_ && !ended_ && !childOwnsScreen_) leaveTerminal();
  if (screen_) {
    delscreen(screen_);
    del_curterm(cur_term);
  }
  if (out_) fclose(out_);
  if (in_) fclose(in_);
}

uint8_t TerminalConsole::getVideoMode() {
  if (!isatty(io_.output) || !isatty(io_.input)) return mode_ = mode::Unusable;
  winsize size{};
  if (ioctl(io_.output, TIOCGWINSZ, &size) != 0 || size.ws_col < Columns || size.ws_row < Rows)
    return mode_ = mode::Unusable;
  int error = 0;
  if (setupterm(nullptr, io_.output, &error) != OK) return mode_ = mode::Unusable;
  const int colours = tigetnum("colors");
  del_curterm(cur_term);  // curses sets up its own when the screen starts
  mode_ = noColorRequested() || colours < 8 ? mode::Monochrome : mode::Colour80;
  return mode_;
}

void TerminalConsole::start() {
  if (started_ || mode_ == mode::Unusable) return;
  started_ = true;
  std::setlocale(LC_ALL, "");
  tcgetattr(io_.output, &shellModes);
  out_ = fdopen(dup(io_.output), "w");
  in_ = fdopen(dup(io_.input), "r");
  screen_ = newterm(nullptr, out_, in_);
  set_term(screen_);
  raw();
  noecho();
  nonl();
  keypad(stdscr, FALSE);  // the key decoder reads the terminal's own bytes
  typeahead(-1);          // never skip an update because keys are waiting
  idlok(stdscr, TRUE);    // a scrolled body goes out as a scroll of the region, not as a repaint
  // Raw input, except that the suspend character still stops the program, as in any full-screen
  // program; interrupt and quit stay ordinary keys (Ctrl+C and Ctrl+\ are keys on the PC).
  termios modes{};
  tcgetattr(io_.input, &modes);
  modes.c_lflag |= ISIG;
  modes.c_cc[VINTR] = _POSIX_VDISABLE;
  modes.c_cc[VQUIT] = _POSIX_VDISABLE;
  tcsetattr(io_.input, TCSANOW, &modes);
  def_prog_mode();

  monochrome_ = mode_ == mode::Monochrome || !has_colors();
  if (!monochrome_) {
    start_color();
    use_default_colors();  // every cell has a pair of its own; resetting to pair 0 then costs the least
    brightColours_ = COLORS >= 16 && COLOR_PAIRS >= 129;
    extraPair_ = brightColours_ || COLOR_PAIRS >= 65;
    const int foregrounds = brightColours_ ? 16 : 8;
    for (int bg = 0; bg < 8; ++bg)
      for (int fg = 0; fg < foregrounds; ++fg) {
        const int pair = bg * foregrounds + fg + (extraPair_ ? 1 : 0);
        if (pair == 0) continue;
        init_pair(static_cast<short>(pair), static_cast<short>(cursesColour[fg & 7] + (fg & 8)), cursesColour[bg]);
      }
  }
  utf8Locale_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  unicodeGlyphs_ = utf8Locale_;
  if (unicodeGlyphs_) probeAmbiguousWidth();

  restoreFd = io_.output;
  restoreLength = 0;
  appendRestore(exit_attribute_mode);
  appendRestore(orig_pair);
  appendRestore(cursor_normal);
  appendRestore("\r\n");  // whatever the shell prints next starts on a line of its own
  restoreArmed = 1;
  installHandlers();

  refresh();
  // Like the PC, leave the last screen visible at exit: curses has just switched to the
  // alternate screen, so switch back at once, and never call endwin, which would switch again
  // and blank the bottom row (see leaveTerminal).
  emit(out_, exit_ca_mode);
  fflush(out_);
  clearok(curscr, TRUE);
  model_.dirtyRows = (1u << Rows) - 1;
}

// Many box and block glyphs are East-Asian "ambiguous" characters, which some terminals draw two
// columns wide: ask where one of them leaves the cursor, and keep to single-width forms if wide.
void TerminalConsole::probeAmbiguousWidth() {
  static constexpr char probe[] = "\r\xE2\x94\x80\x1B[6n";
  if (write(io_.output, probe, sizeof probe - 1) < 0) return;
  std::string reply;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
  size_t at = std::string::npos;
  while (std::chrono::steady_clock::now() < deadline) {
    pollfd fd{io_.input, POLLIN, 0};
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (poll(&fd, 1, static_cast<int>(left.count()) + 1) <= 0) continue;
    char buffer[64];
    const ssize_t n = read(io_.input, buffer, sizeof buffer);
    if (n <= 0) break;
    reply.append(buffer, static_cast<size_t>(n));
    at = reply.find("\x1B[");
    if (at != std::string::npos && reply.find('R', at) != std::string::npos) break;
  }
  const size_t end = at == std::string::npos ? std::string::npos : reply.find('R', at);
  if (end != std::string::npos) {
    const std::string report = reply.substr(at + 2, end - at - 2);
    const size_t semicolon = report.find(';');
    if (semicolon != std::string::npos && std::atoi(report.c_str() + semicolon + 1) > 2) unicodeGlyphs_ = false;
    reply.erase(at, end - at + 1);
  }
  pending_ += reply;  // keys typed meanwhile are kept
  static constexpr char erase[] = "\r\x1B[K";
  if (write(io_.output, erase, sizeof erase - 1) < 0) return;
}

void TerminalConsole::showCell(int row, int column, Cell cell) {
  const uint8_t a = cell.attribute;
  const int fg = a & 0x0F, bg = (a >> 4) & 0x07;
  attr_t attrs = A_NORMAL;
  short pair = 0;
  bool blank = false;
  if (a & 0x80) attrs |= A_BLINK;
  if (monochrome_) {
    // The monochrome adapter: reverse for 0x70, underline for foreground 1, nothing for 0x00.
    if (bg == 7 && (fg & 7) == 0)
      attrs |= A_REVERSE;
    else if ((fg & 7) == 1 && bg == 0)
      attrs |= A_UNDERLINE;
    else if ((fg & 7) == 0 && bg == 0)
      blank = true;
    if (fg & 8) attrs |= A_BOLD;
  } else if (!extraPair_ && bg == 0 && (fg & 7) == 0) {
    // Pair 0 is the terminal's own default colours: black on black is drawn as what it looks
    // like, a blank, and dark grey on black as light grey.
    pair = 7;
    blank = fg == 0;
  } else {
    pair = static_cast<short>(bg * (brightColours_ ? 16 : 8) + (brightColours_ ? fg : fg & 7) + (extraPair_ ? 1 : 0));
    if (!brightColours_ && (fg & 8)) attrs |= A_BOLD;
  }
  const uint8_t byte = blank ? ' ' : cell.character;
  if (unicodeGlyphs_ || (byte >= 0x20 && byte < 0x7F)) {
    const wchar_t glyph[2] = {static_cast<wchar_t>(charset::cp437[byte]), 0};
    cchar_t c;
    setcchar(&c, glyph, attrs, pair, nullptr);
    mvadd_wch(row, column, &c);
    return;
  }
  // No Unicode here, or glyphs that would take two columns: line drawing in a non-UTF-8 locale
  // (which curses draws with the terminal's own line set), else the closest ASCII character.
  const Fallback f = glyphFallback(byte);
  const chtype drawn = utf8Locale_ ? 0 : lineDrawing(f.drawn);
  mvaddch(row, column, (drawn ? drawn : static_cast<chtype>(f.ascii)) | attrs | COLOR_PAIR(pair));
}

void TerminalConsole::flush() {
  if (!started_ || ended_ || childOwnsScreen_) return;
  // A terminal shrunk below 80x25 shows what fits; the rest comes back when it grows again.
  const int rows = std::min(Rows, LINES), columns = std::min(Columns, COLS);
  for (int row = 0; row < rows; ++row) {
    if (!(model_.dirtyRows & (1u << row))) continue;
    const bool known = shownRows_ & (1u << row);
    for (int column = 0; column < columns; ++column) {
      const Cell cell = model_.cells[row][column];
      if (known && shown_.cells[row][column] == cell) continue;
      showCell(row, column, cell);
      shown_.cells[row][column] = cell;
    }
    if (columns == Columns) shownRows_ |= 1u << row;
  }
  model_.dirtyRows = 0;
  move(std::min<int>(model_.cursor.row, rows - 1), std::min<int>(model_.cursor.column, columns - 1));
  refresh();
  if (onShown) onShown();
}

// The terminal back in its normal modes with the screen as it stands and the cursor where the
// PC would leave it. endwin would instead move to the bottom row and erase it in the default
// colours, and leave the alternate screen the terminal is no longer on.
void TerminalConsole::leaveTerminal() {
  emit(out_, exit_attribute_mode);
  emit(out_, orig_pair);
  emit(out_, cursor_normal);
  if (cursor_address) emit(out_, tiparm(cursor_address, model_.cursor.row, model_.cursor.column));
  fflush(out_);
  reset_shell_mode();
}

// Curses mode again, after the terminal was left; what curses thinks is on screen is stale.
void TerminalConsole::enterTerminal() {
  reset_prog_mode();
  clearok(curscr, TRUE);
  model_.dirtyRows = (1u << Rows) - 1;
  shownRows_ = 0;
}

// ---- Screen operations: the model changes, the terminal follows at the next wait ----

void TerminalConsole::setCursor(uint8_t row, uint8_t column) {
  start();
  ModelConsole::setCursor(row, column);
}
void TerminalConsole::writeCell(uint8_t character, uint8_t attribute, uint16_t count) {
  start();
  ModelConsole::writeCell(character, attribute, count);
}
void TerminalConsole::writeTeletype(uint8_t character) {
  start();
  ModelConsole::writeTeletype(character);
}
void TerminalConsole::scrollWindowUp(uint8_t lines, uint8_t fill, uint8_t top, uint8_t left, uint8_t bottom,
                                     uint8_t right) {
  start();
  ModelConsole::scrollWindowUp(lines, fill, top, left, bottom, right);
}
void TerminalConsole::scrollWindowDown(uint8_t lines, uint8_t fill, uint8_t top, uint8_t left, uint8_t bottom,
                                       uint8_t right) {
  start();
  ModelConsole::scrollWindowDown(lines, fill, top, left, bottom, right);
}
void TerminalConsole::storeCell(uint8_t row, uint8_t column, uint8_t character, uint8_t attribute) {
  start();
  ModelConsole::storeCell(row, column, character, attribute);
}

void TerminalConsole::printDosString(std::string_view bytes) {
  if (!started_ || childOwnsScreen_) {
    // Before the screen is set up (the mode refusal) or over a command's output: straight to the terminal.
    const std::string_view text = bytes.substr(0, bytes.find('$'));
    if (write(io_.output, text.data(), text.size()) < 0) return;
    return;
  }
  ModelConsole::printDosString(bytes);
}

void TerminalConsole::bell() {
  if (started_) beep();
}

// A body scroll is handed to curses as a scroll of its own screen, so that only the line that
// came in differs, and curses sends the terminal a scroll of the region rather than a repaint.
void TerminalConsole::scrolled(bool up, uint8_t top, uint8_t bottom, uint8_t left, uint8_t right) {
  if (!started_ || ended_ || childOwnsScreen_ || left != 0 || right != Columns - 1 || bottom >= LINES) return;
  wsetscrreg(stdscr, top, bottom);
  scrollok(stdscr, TRUE);
  wscrl(stdscr, up ? 1 : -1);
  scrollok(stdscr, FALSE);
  wsetscrreg(stdscr, 0, LINES - 1);
  const uint32_t region = ((1u << (bottom + 1)) - 1) & ~((1u << top) - 1);
  uint32_t known = shownRows_ & region;
  known = up ? known >> 1 : known << 1;                 // each row knows what the row it came from knew
  (shown_.scroll)(up, 1, 0, top, left, bottom, right);  // parenthesised: curses has a scroll macro
  shownRows_ = (shownRows_ & ~region) | (known & region & ~(1u << (up ? bottom : top)));
}

// ---- Signals, as the waits meet them ----

void TerminalConsole::serviceSignals() {
  drain(wakePipe[0]);
  if (suspendRequested) {
    suspendRequested = 0;
    suspend();
  }
  if (continued) {  // continued after a stop the viewer did not ask for: the terminal may be anyhow
    continued = 0;
    if (!childOwnsScreen_ && !ended_) {
      enterTerminal();
      flush();
    }
  }
  if (resized) {
    resized = 0;
    resize();
  }
}

void TerminalConsole::suspend() {
  if (childOwnsScreen_ || ended_) return;
  leaveTerminal();
  struct sigaction standard {
  }, ours{};
  standard.sa_handler = SIG_DFL;
  sigaction(SIGTSTP, &standard, &ours);
  raise(SIGTSTP);  // stopped here until fg
  sigaction(SIGTSTP, &ours, nullptr);
  continued = 0;
  enterTerminal();
  resize();  // the terminal may have changed size meanwhile
}

void TerminalConsole::resize() {
  winsize size{};
  if (ioctl(io_.output, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0)
    resize_term(size.ws_row, size.ws_col);
  clearok(curscr, TRUE);
  model_.dirtyRows = (1u << Rows) - 1;
  shownRows_ = 0;
  flush();
}

// ---- Keys ----

void TerminalConsole::waitForInput(int timeoutMs) {
  pollfd fds[2] = {{io_.input, POLLIN, 0}, {wakePipe[0], POLLIN, 0}};
  const int ready = poll(fds, wakePipe[0] >= 0 ? 2 : 1, timeoutMs);
  if (ready > 0 && (fds[1].revents & POLLIN)) serviceSignals();
  if (ready <= 0 || !(fds[0].revents & (POLLIN | POLLHUP))) return;
  char buffer[256];
  const ssize_t n = read(io_.input, buffer, sizeof buffer);
  if (n <= 0) {
    if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
      // The terminal is gone: there is no key to wait for, so the viewer ends as after Esc.
      keys_.push_back({0x1B, 0x01});
    }
    return;
  }
  if (pending_.empty()) pendingSince_ = std::chrono::steady_clock::now();
  pending_.append(buffer, static_cast<size_t>(n));
}

// Decodes what has arrived; false when a prefix waits for the rest of its sequence.
bool TerminalConsole::decodePending(bool complete) {
  while (!pending_.empty()) {
    const DecodedKey decoded = decodeKey(pending_, complete);
    if (decoded.consumed == 0) return false;
    if (decoded.key) keys_.push_back(*decoded.key);
    pending_.erase(0, decoded.consumed);
    pendingSince_ = std::chrono::steady_clock::now();
  }
  return true;
}

void TerminalConsole::waitForKey() {
  start();
  while (keys_.empty()) {
    flush();
    if (!pending_.empty()) {
      // A prefix such as a lone ESC: wait briefly for the rest, then take it as it is.
      waitForInput(EscapeWaitMs);
      const auto waited = std::chrono::steady_clock::now() - pendingSince_;
      decodePending(waited >= std::chrono::milliseconds(EscapeWaitMs));
    } else {
      waitForInput(-1);
      decodePending(false);
    }
  }
}

KeyEvent TerminalConsole::readKey() {
  waitForKey();
  const KeyEvent key = keys_.front();
  keys_.pop_front();
  if (childOwnsScreen_) {  // the key prompt after a command is answered: the viewer's screen returns
    childOwnsScreen_ = false;
    enterTerminal();
  }
  return key;
}

std::optional<KeyEvent> TerminalConsole::peekKey() {
  start();
  if (keys_.empty()) {
    waitForInput(0);
    const auto waited = std::chrono::steady_clock::now() - pendingSince_;
    decodePending(waited >= std::chrono::milliseconds(EscapeWaitMs));
  }
  if (keys_.empty()) {
    flush();
    return std::nullopt;
  }
  return keys_.front();
}

// ---- Ticks ----

uint32_t TerminalConsole::readTicks() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  const double seconds = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + now.tv_nsec / 1e9;
  return static_cast<uint32_t>(seconds * TicksPerSecond);
}

// Sleeps on the monotonic clock, waking only for signals (a resize, Ctrl+Z); the caller tests the
// tick again, so a change of the wall clock can shorten or lengthen one wait but never freeze a run.
void TerminalConsole::waitForTick(uint32_t tick) {
  start();
  flush();
  const uint32_t now = readTicks();
  if (tick <= now) return;
  const auto deadline = std::chrono::steady_clock::now() +
                        std::chrono::microseconds(static_cast<long long>((tick - now) / TicksPerSecond * 1e6) + 1000);
  for (;;) {
    const auto left = deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero()) return;
    pollfd wakeFd{wakePipe[0], POLLIN, 0};
    const int ms = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(left).count());
    if (poll(&wakeFd, wakePipe[0] >= 0 ? 1 : 0, ms) > 0) serviceSignals();
  }
}

// ---- Ending and handing over ----

void TerminalConsole::terminate(int) {
  if (!started_ || ended_) return;
  flush();
  ended_ = true;
  leaveTerminal();
  restoreArmed = 0;
}

void TerminalConsole::releaseForChild() {
  start();
  flush();
  leaveTerminal();
  childOwnsScreen_ = true;  // a Ctrl+Z meanwhile stops the viewer with the terminal as the command left it
}

void TerminalConsole::reclaimFromChild() {
  reset_prog_mode();  // raw keys again for the key prompt; the screen stays as the command left it
  childOwnsScreen_ = true;
}

}  // namespace console
