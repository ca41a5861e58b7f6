#include "console/terminal_console.h"

#include <curses.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <term.h>
#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <ctime>

#include "console/cp437.h"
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
constexpr short cursesColour[8] = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
                                   COLOR_RED,   COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

bool noColorRequested() {
  const char* v = std::getenv("NO_COLOR");
  return v && *v;
}

}  // namespace

TerminalConsole::TerminalConsole() = default;

TerminalConsole::~TerminalConsole() {
  if (started_ && !ended_ && !childOwnsScreen_) leaveTerminal();
}

uint8_t TerminalConsole::getVideoMode() {
  if (!isatty(STDOUT_FILENO) || !isatty(STDIN_FILENO)) return mode_ = mode::Unusable;
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col < Columns || size.ws_row < Rows)
    return mode_ = mode::Unusable;
  int error = 0;
  if (setupterm(nullptr, STDOUT_FILENO, &error) != OK) return mode_ = mode::Unusable;
  const int colours = tigetnum("colors");
  mode_ = noColorRequested() || colours < 8 ? mode::Monochrome : mode::Colour80;
  return mode_;
}

void TerminalConsole::start() {
  if (started_ || mode_ == mode::Unusable) return;
  started_ = true;
  std::setlocale(LC_ALL, "");
  newterm(nullptr, stdout, stdin);
  raw();
  noecho();
  nonl();
  keypad(stdscr, FALSE);  // the key decoder reads the terminal's own bytes
  typeahead(-1);          // never skip an update because keys are waiting
  monochrome_ = mode_ == mode::Monochrome || !has_colors();
  if (!monochrome_) {
    start_color();
    brightColours_ = COLORS >= 16 && COLOR_PAIRS >= 129;
    extraPair_ = brightColours_ || COLOR_PAIRS >= 65;
    if (!extraPair_) assume_default_colors(COLOR_BLACK, COLOR_BLACK);
    const int foregrounds = brightColours_ ? 16 : 8;
    for (int bg = 0; bg < 8; ++bg)
      for (int fg = 0; fg < foregrounds; ++fg) {
        const int pair = bg * foregrounds + fg + (extraPair_ ? 1 : 0);
        if (pair == 0) continue;
        init_pair(static_cast<short>(pair), static_cast<short>(cursesColour[fg & 7] + (fg & 8)), cursesColour[bg]);
      }
  }
  refresh();
  // Like the PC, leave the last screen visible at exit: curses has just switched to the
  // alternate screen, so switch back at once, and never call endwin, which would switch again
  // and blank the bottom row (see leaveTerminal). putp writes through stdio: flush it here.
  if (exit_ca_mode) putp(exit_ca_mode);
  fflush(stdout);
  clearok(curscr, TRUE);
  model_.dirtyRows = (1u << Rows) - 1;
}

// The terminal back in its normal modes with the screen as it stands and the cursor where the
// PC would leave it. endwin would instead move to the bottom row and erase it in the default
// colours, and leave the alternate screen the terminal is no longer on.
void TerminalConsole::leaveTerminal() {
  if (exit_attribute_mode) putp(exit_attribute_mode);
  if (orig_pair) putp(orig_pair);
  if (cursor_normal) putp(cursor_normal);
  if (cursor_address) putp(tiparm(cursor_address, model_.cursor.row, model_.cursor.column));
  fflush(stdout);
  reset_shell_mode();
}

// Curses mode again, after the terminal was left; what curses thinks is on screen is stale.
void TerminalConsole::enterTerminal() {
  reset_prog_mode();
  clearok(curscr, TRUE);
  model_.dirtyRows = (1u << Rows) - 1;
}

void TerminalConsole::flush() {
  if (!started_ || ended_ || childOwnsScreen_) return;
  const int foregrounds = brightColours_ ? 16 : 8;
  for (int row = 0; row < Rows; ++row) {
    if (!(model_.dirtyRows & (1u << row))) continue;
    for (int column = 0; column < Columns; ++column) {
      const Cell cell = model_.cells[row][column];
      const uint8_t a = cell.attribute;
      const int fg = a & 0x0F, bg = (a >> 4) & 0x07;
      attr_t attrs = A_NORMAL;
      short pair = 0;
      wchar_t glyph[2] = {static_cast<wchar_t>(cp437[cell.character]), 0};
      if (a & 0x80) attrs |= A_BLINK;
      if (monochrome_) {
        // The monochrome adapter: reverse for 0x70, underline for foreground 1, blank for 0x00.
        if (bg == 7 && (fg & 7) == 0) attrs |= A_REVERSE;
        else if ((fg & 7) == 1 && bg == 0) attrs |= A_UNDERLINE;
        else if ((fg & 7) == 0 && bg == 0) glyph[0] = L' ';
        if (fg & 8) attrs |= A_BOLD;
      } else {
        pair = static_cast<short>(bg * foregrounds + (brightColours_ ? fg : fg & 7) + (extraPair_ ? 1 : 0));
        if (!brightColours_ && (fg & 8)) attrs |= A_BOLD;
      }
      cchar_t c;
      setcchar(&c, glyph, attrs, pair, nullptr);
      mvadd_wch(row, column, &c);
    }
  }
  model_.dirtyRows = 0;
  move(model_.cursor.row < Rows ? model_.cursor.row : Rows - 1, model_.cursor.column < Columns ? model_.cursor.column : Columns - 1);
  refresh();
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
    if (write(STDOUT_FILENO, text.data(), text.size()) < 0) return;
    return;
  }
  ModelConsole::printDosString(bytes);
}

void TerminalConsole::bell() {
  if (started_) beep();
}

// ---- Keys ----

void TerminalConsole::readInput(int timeoutMs) {
  pollfd fd{STDIN_FILENO, POLLIN, 0};
  if (poll(&fd, 1, timeoutMs) <= 0) return;
  char buffer[256];
  const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
  if (n <= 0) return;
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
      readInput(EscapeWaitMs);
      const auto waited = std::chrono::steady_clock::now() - pendingSince_;
      decodePending(waited >= std::chrono::milliseconds(EscapeWaitMs));
    } else {
      readInput(-1);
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
    readInput(0);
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

void TerminalConsole::waitForTick(uint32_t tick) {
  start();
  flush();
  const uint32_t now = readTicks();
  if (tick <= now) return;
  // Sleep on the monotonic clock; the caller tests the tick again, so a change of the wall
  // clock can shorten or lengthen one wait but never freeze a run.
  const double seconds = (tick - now) / TicksPerSecond + 0.001;
  timespec wake{};
  clock_gettime(CLOCK_MONOTONIC, &wake);
  const long long ns = wake.tv_nsec + static_cast<long long>(seconds * 1e9);
  wake.tv_sec += static_cast<time_t>(ns / 1000000000);
  wake.tv_nsec = static_cast<long>(ns % 1000000000);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &wake, nullptr) == EINTR) {
  }
}

// ---- Ending and handing over ----

void TerminalConsole::terminate(int) {
  if (!started_ || ended_) return;
  flush();
  ended_ = true;
  leaveTerminal();
}

void TerminalConsole::releaseForChild() {
  start();
  flush();
  leaveTerminal();
}

void TerminalConsole::reclaimFromChild() {
  reset_prog_mode();  // raw keys again for the key prompt; the screen stays as the command left it
  childOwnsScreen_ = true;
}

}  // namespace console
