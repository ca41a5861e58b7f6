// The terminal console: terminfo capabilities, the model's frame through the frame writer in
// one write per frame, keys from the terminal's bytes, and the terminal's modes and signals.
#include "terminal/terminal_console.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <vector>

#include "charset/cp437.h"
#include "charset/utf8.h"
#include "cli/files.h"
#include "cli/shown.h"
#include "terminal/glyph_fallback.h"
#include "terminal/key_decoder.h"

namespace terminal {

namespace {

using vocab::Columns;
using vocab::Rows;

// A lone ESC is the Esc key once this long has passed without the rest of a sequence.
constexpr int EscapeWaitMs = 25;
constexpr double TicksPerSecond = 1193180.0 / 65536.0;
constexpr int LeastRows = 24;  // the header row may be left out; the status row may not
// Synchronized output: the terminal is asked whether it has the mode (DECRQM), and a terminal that
// has it shows what comes between the set and the reset at once.
constexpr std::string_view AskSynchronized = "\x1b[?2026$p", BeginFrame = "\x1b[?2026h", EndFrame = "\x1b[?2026l";
constexpr int SynchronizedMode = 2026;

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
int restoreFd = -1, modesFd = -1;
termios shellModes{};
char restoreBytes[512];
size_t restoreLength = 0;
volatile sig_atomic_t restoreArmed = 0;

void onNotice(int sig) {
  if (sig == SIGWINCH) resized = 1;
  if (sig == SIGTSTP) suspendRequested = 1;
  if (sig == SIGCONT) continued = 1;
  const int saved = errno;
  if (wakePipe[1] >= 0 && write(wakePipe[1], "!", 1) < 0) {
  }
  errno = saved;
}

void onFatal(int sig) {
  if (restoreArmed) {
    if (write(restoreFd, restoreBytes, restoreLength) < 0) {
    }
    tcsetattr(modesFd, TCSANOW, &shellModes);
  }
  signal(sig, SIG_DFL);
  raise(sig);
}

constexpr int fatalSignals[] = {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

void drain(int fd) {
  char buffer[64];
  while (fd >= 0 && read(fd, buffer, sizeof buffer) > 0) {
  }
}

}  // namespace

// The handlers and the restore buffer, armed while the viewer's screen is up; ending this
// disarms both, so that a later fatal signal writes nothing to a descriptor that may be reused.
struct TerminalConsole::Armed {
  Armed() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
      wakeRead = UniqueFd(fds[0]);
      wakeWrite = UniqueFd(fds[1]);
      wakePipe[0] = fds[0];
      wakePipe[1] = fds[1];
    }
    for (int sig : {SIGWINCH, SIGTSTP, SIGCONT})
      dispositions.push_back(std::make_unique<SignalDisposition>(sig, onNotice, 0));
    for (int sig : fatalSignals)
      dispositions.push_back(std::make_unique<SignalDisposition>(sig, onFatal, SA_RESETHAND));
  }
  ~Armed() {
    restoreArmed = 0;
    wakePipe[0] = wakePipe[1] = -1;
    dispositions.clear();  // the handlers as they were, before the pipe closes
  }
  UniqueFd wakeRead, wakeWrite;
  std::vector<std::unique_ptr<SignalDisposition>> dispositions;
};

TerminalConsole::TerminalConsole(TerminalOptions options) : options_(options) {}

TerminalConsole::~TerminalConsole() {
  if (started_ && !ended_ && !childOwnsScreen_) {  // an end without the exit's clear
    settleProbe();
    leaveTerminal(Leaving::suspend);
  }
  armed_.reset();
  if (shellModes_) shellModes_->restore();
}

// ---- Start ----

uint8_t TerminalConsole::getVideoMode() {
  if (mode_ != console::mode::Unusable || !refusal_.empty()) return mode_;
  std::setlocale(LC_CTYPE, "");
  styleOptions_.utf8Locale = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  auto refuse = [&](std::string why) {
    refusal_ = std::move(why);
    return mode_ = console::mode::Unusable;
  };
  // Keys come from the terminal even when standard input is a document or a pipe.
  out_ = options_.output;
  if (!isatty(out_)) return refuse("standard output is not a terminal; the viewer shows its screen only on one");
  in_ = options_.input;
  if (!isatty(in_)) {
    tty_ = UniqueFd(open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY));
    if (!tty_)
      return refuse(std::string("standard input is not a terminal and /dev/tty cannot be opened (") +
                    std::strerror(errno) + "); the keys must come from a terminal");
    in_ = tty_.get();
  }
  const char* term = std::getenv("TERM");
  if (!term || !*term)
    return refuse("TERM is not set; the viewer needs to know the terminal, such as TERM=xterm-256color");
  std::string problem;
  if (!Capabilities::load(term, caps_, problem))
    return refuse("TERM=" + cli::shown(term) + " " + problem +
                  "; the viewer needs a terminal that can place the cursor, " + "such as xterm-256color");
  keyStrings_ = KeyStrings(caps_.keys);
  if (const char* path = std::getenv("VIEWER_TRACE"); path && *path) {
    if (!trace_.open(path, problem))
      return refuse("VIEWER_TRACE=" + cli::shown(path) + " " + problem +
                    "; the trace is written only to a regular file");
    std::string keys;
    for (const auto& [name, bytes] : caps_.keys) keys += " " + name + "=" + escapedBytes(bytes);
    trace_.note("TERM=" + escapedBytes(term) + " terminfo keys:" + keys);
  }
  readSize();
  if (terminalColumns_ < Columns || terminalRows_ < LeastRows) {
    const char* times = styleOptions_.utf8Locale ? "\xC3\x97" : "x";
    return refuse("this terminal is " + std::to_string(terminalColumns_) + times + std::to_string(terminalRows_) +
                  "; the viewer needs at least " + std::to_string(Columns) + times + std::to_string(LeastRows));
  }
  const bool colour = !noColorRequested() && caps_.colors >= 8 && !caps_.setaf.empty() && !caps_.setab.empty();
  trace_.note(std::to_string(terminalColumns_) + "x" + std::to_string(terminalRows_) +
              (styleOptions_.utf8Locale ? " UTF-8" : " not UTF-8") + " colours " + std::to_string(caps_.colors));
  return mode_ = colour ? console::mode::Colour80 : console::mode::Monochrome;
}

void TerminalConsole::readSize() {
  winsize size{};
  if (ioctl(out_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    terminalRows_ = size.ws_row;
    terminalColumns_ = size.ws_col;
  } else {
    terminalRows_ = Rows;  // a terminal that does not say: taken to be the PC's
    terminalColumns_ = Columns;
  }
}

void TerminalConsole::programModes() {
  // Raw input, except that the suspend character still stops the program, as in any full-screen
  // program; interrupt and quit stay ordinary keys (Ctrl+C and Ctrl+\ are keys on the PC).
  termios modes = shellModes_->modes();
  modes.c_iflag &= ~static_cast<tcflag_t>(IXON | ICRNL | INLCR | IGNCR | BRKINT | PARMRK | ISTRIP);
  modes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO | IEXTEN);
  modes.c_lflag |= ISIG;
  // The frame writer's bytes go out as they are: a line feed only moves down, and the kernel
  // copies a frame without looking at each byte for output processing (OPOST).
  modes.c_oflag &= ~static_cast<tcflag_t>(OPOST | ONLCR);
  modes.c_cc[VINTR] = _POSIX_VDISABLE;
  modes.c_cc[VQUIT] = _POSIX_VDISABLE;
  modes.c_cc[VMIN] = 1;
  modes.c_cc[VTIME] = 0;
  tcsetattr(in_, TCSADRAIN, &modes);
}

void TerminalConsole::start() {
  if (started_ || mode_ == console::mode::Unusable) return;
  started_ = true;
  shellModes_ = std::make_unique<SavedModes>(in_);
  shellModes = shellModes_->modes();
  programModes();
  seq_ = std::make_unique<Sequences>(caps_);
  styleOptions_.monochrome = mode_ == console::mode::Monochrome;
  styleOptions_.colors = caps_.colors;
  styleOptions_.pairs = caps_.pairs;
  styleOptions_.unicodeGlyphs = styleOptions_.utf8Locale;
  styleOptions_.page = options_.page;
  style_ = CellStyle(styleOptions_, *seq_);
  mouse_ = options_.mouse && (caps_.xtermLike || !caps_.kmous.empty());
  titleStack_ = caps_.titleStack;
  // Some terminals select the line-drawing set through a second set, which must be designated first.
  if (!styleOptions_.unicodeGlyphs || !styleOptions_.utf8Locale) pendingOutput_ += caps_.enacs;
  // Synchronized output is asked for before the cursor report below, which a terminal answers
  // after it: once the report is in, the mode's answer has come or never will, so a terminal that
  // does not answer holds up nothing, and neither answer is left for the shell.
  const bool askSynchronized = caps_.cup.rfind("\x1b[", 0) == 0 && !caps_.u7.empty();
  if (askSynchronized) pendingOutput_ += AskSynchronized;
  // Many box and block glyphs are East-Asian "ambiguous" characters, which some terminals draw
  // two columns wide: one is drawn on the bottom row and the cursor asked for; the answer comes
  // with the keys, and single-width forms replace the glyphs if it shows two columns.
  if (!caps_.u7.empty() && (styleOptions_.unicodeGlyphs || askSynchronized)) {
    probeRow_ = terminalRows_;
    pendingOutput_ += seq_->cup(terminalRows_ - 1, 0);
    if (styleOptions_.unicodeGlyphs) pendingOutput_ += "\xE2\x94\x80";
    pendingOutput_ += caps_.u7;
  }
  enterTerminal();
  armed_ = std::make_unique<Armed>();
  restoreFd = out_;
  modesFd = in_;
  armRestore();
}

// The viewer's screen again, from nothing known: the next frame is written whole.
void TerminalConsole::enterTerminal() {
  if (titleStack_) pendingOutput_ += "\x1b[22;0t";
  if (mouse_) pendingOutput_ += "\x1b[?1000h\x1b[?1006h";
  // Made again where it lies: `shown_ = Shown{}` built a 16 KB temporary on the stack to copy.
  std::destroy_at(&shown_);
  std::construct_at(&shown_);
  shown_.terminalRows = terminalRows_;
  shown_.terminalColumns = terminalColumns_;
  title_.clear();
  model_.dirtyRows = (1u << Rows) - 1;
}

// The terminal in its normal modes: renditions off, the whole screen scrolling, the mouse and
// the title as they were, the cursor visible. A command gets it where the PC leaves it (the top
// left of the cleared screen). A shell gets it at the start of the status row, cleared, where
// DOS's prompt lands after its CR LF: a Linux shell's prompt starts no line of its own, and
// would overwrite the last body row. After a signal it goes on a line of its own below the screen.
std::string TerminalConsole::leaveSequence(Leaving leaving) {
  const bool forSignal = leaving == Leaving::signal;
  std::string s;
  if (shown_.lineDrawing || forSignal) s += caps_.rmacs;
  s += caps_.sgr0;
  const bool fullRegion = shown_.regionTop == 0 && shown_.regionBottom == terminalRows_ - 1;
  if (!caps_.csr.empty() && (forSignal || !fullRegion)) s += seq_->csr(0, terminalRows_ - 1);
  if (mouse_) s += "\x1b[?1006l\x1b[?1000l";
  if (titleStack_) s += "\x1b[23;0t";
  s += caps_.cnorm;
  const int rows = std::min(Rows, terminalRows_), offset = Rows - rows;
  switch (leaving) {
    case Leaving::signal:
      s += seq_->cup(rows - 1, 0);
      s += "\r\n";  // whatever the shell prints next starts on a line of its own
      break;
    case Leaving::exit:  // the exit has cleared the status row in its own colour
      s += seq_->cup(rows - 1, 0);
      break;
    case Leaving::suspend:  // the status row is drawn again at `fg`
      s += seq_->cup(rows - 1, 0);
      if (!caps_.el.empty()) {
        s += caps_.el;
      } else {  // up to the last column but one, which the status row keeps blank, so nothing wraps
        s += std::string(static_cast<size_t>(std::min(Columns, terminalColumns_) - 1), ' ');
        s += seq_->cup(rows - 1, 0);
      }
      break;
    case Leaving::command: {
      const int row = std::clamp(model_.cursor.row - offset, 0, rows - 1);
      const int column = std::clamp<int>(model_.cursor.column, 0, std::min(Columns, terminalColumns_) - 1);
      s += seq_->cup(row, column);
      break;
    }
  }
  return s;
}

void TerminalConsole::armRestore() {
  restoreArmed = 0;
  const std::string s = leaveSequence(Leaving::signal);
  restoreLength = std::min(s.size(), sizeof restoreBytes);
  std::memcpy(restoreBytes, s.data(), restoreLength);
  restoreArmed = 1;
}

// Like the PC, the last screen stays visible at exit: nothing is cleared, and the terminal
// never left its main screen.
void TerminalConsole::leaveTerminal(Leaving leaving) {
  std::string s = pendingOutput_;
  pendingOutput_.clear();
  s += leaveSequence(leaving);
  trace_.written("leave", s);
  writeAll(s);
  if (shellModes_) shellModes_->restore();
}

void TerminalConsole::writeAll(const std::string& bytes) {
  cli::writeAll(out_, bytes.data(), bytes.size());  // when it fails the terminal is gone: nothing to show it
}

// ---- Frames ----

void TerminalConsole::buildFrame() {
  // Fewer than 25 rows: rows are left out from the top, so the status row and the prompts on it
  // stay; fewer than 80 columns: columns are left out on the right. A bigger terminal shows the
  // screen at its top left.
  const int rows = std::min(Rows, terminalRows_), columns = std::min(Columns, terminalColumns_);
  const int offset = Rows - rows;
  const bool whole = restyle_ || next_.rows != rows || next_.columns != columns;
  next_.rows = rows;
  next_.columns = columns;
  for (int r = 0; r < rows; ++r) {
    if (!whole && !(model_.dirtyRows & (1u << (r + offset)))) continue;
    const auto& cells = model_.cells[static_cast<size_t>(r + offset)];
    TermCell* row = next_.rowToWrite(r);
    for (int c = 0; c < columns; ++c)
      row[c] = style_(cells[static_cast<size_t>(c)].character, cells[static_cast<size_t>(c)].attribute);
  }
  restyle_ = false;
  next_.cursorRow = std::clamp(model_.cursor.row - offset, 0, rows - 1);
  next_.cursorColumn = std::clamp<int>(model_.cursor.column, 0, columns - 1);
  next_.cursorVisible = true;
}

// The header row's text as the window title, when the header row is left out.
void TerminalConsole::showTitle() {
  if (terminalRows_ >= Rows || (!caps_.xtermLike && (caps_.tsl.empty() || caps_.fsl.empty()))) return;
  std::string title;
  for (const console::Cell& cell : model_.cells[0]) {
    if (styleOptions_.utf8Locale)
      charset::appendUtf8(title, cell.character == 0 ? U' ' : options_.page->glyphs[cell.character]);
    else
      title += glyphFallback(cell.character).ascii;  // printable ASCII only
  }
  const size_t first = title.find_first_not_of(' '), last = title.find_last_not_of(' ');
  title = first == std::string::npos ? std::string() : title.substr(first, last - first + 1);
  if (title == title_) return;
  title_ = title;
  if (caps_.xtermLike)
    out_buffer_ += "\x1b]2;" + title + "\x07";
  else
    out_buffer_ += caps_.tsl + title + caps_.fsl;
}

void TerminalConsole::flush() {
  if (!started_ || ended_ || childOwnsScreen_) return;
  const bool unchanged =
      model_.dirtyRows == 0 && !restyle_ && pendingOutput_.empty() && shown_.known && model_.cursor == shownCursor_;
  if (unchanged) {  // nothing to write: a wait after a wait
    if (onShown) onShown();
    return;
  }
  shownCursor_ = model_.cursor;
  buildFrame();
  out_buffer_.clear();
  if (synchronized_) out_buffer_ += BeginFrame;
  out_buffer_ += pendingOutput_;
  pendingOutput_.clear();
  showTitle();
  diff(shown_, next_, *seq_, out_buffer_);
  if (synchronized_) out_buffer_ += EndFrame;
  model_.dirtyRows = 0;
  trace_.written("frame", out_buffer_);
  writeAll(out_buffer_);
  if (onShown) onShown();
}

void TerminalConsole::repaint() {
  start();
  shown_.known = false;
  shown_.penKnown = false;
  shown_.regionTop = shown_.regionBottom = -1;
  shown_.cursorRow = shown_.cursorColumn = -1;
  title_.clear();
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
  const uint32_t dirty = model_.dirtyRows;
  ModelConsole::scrollWindowUp(lines, fill, top, left, bottom, right);
  styledScroll(true, lines, dirty, top, left, bottom, right);
}
void TerminalConsole::scrollWindowDown(uint8_t lines, uint8_t fill, uint8_t top, uint8_t left, uint8_t bottom,
                                       uint8_t right) {
  start();
  const uint32_t dirty = model_.dirtyRows;
  ModelConsole::scrollWindowDown(lines, fill, top, left, bottom, right);
  styledScroll(false, lines, dirty, top, left, bottom, right);
}

// A one-row scroll of whole rows moves the styled rows of the next frame along with the model's,
// so that only the row that comes in is styled again; the rows keep their stamps, which tell the
// frame writer where each stands in the frame the terminal shows.
void TerminalConsole::styledScroll(bool up, uint8_t lines, uint32_t dirtyBefore, uint8_t top, uint8_t left,
                                   uint8_t bottom, uint8_t right) {
  const int offset = Rows - next_.rows;
  if (lines != 1 || left != 0 || right < Columns - 1 || bottom >= Rows || top >= bottom || restyle_ || top < offset ||
      next_.rows == 0)
    return;
  next_.shiftRows(top - offset, bottom - offset, up ? 1 : -1);  // the region in the frame's rows
  const uint32_t region = ((1u << (bottom + 1)) - 1) & ~((1u << top) - 1);
  const uint32_t moved = (up ? (dirtyBefore & region) >> 1 : (dirtyBefore & region) << 1) & region;
  model_.dirtyRows = (model_.dirtyRows & ~region) | moved | (1u << (up ? bottom : top));
}
void TerminalConsole::storeCell(uint8_t row, uint8_t column, uint8_t character, uint8_t attribute) {
  start();
  ModelConsole::storeCell(row, column, character, attribute);
}

void TerminalConsole::printDosString(std::string_view bytes) {
  if (!started_ || childOwnsScreen_) {
    // Before the screen is set up (the mode refusal) or over a command's output: straight to the terminal.
    const std::string_view text = bytes.substr(0, bytes.find('$'));
    if (childOwnsScreen_) childText_ += text;  // the key prompt, to be written again after a suspend
    const int fd = out_ >= 0 ? out_ : STDOUT_FILENO;
    trace_.written("text", text);
    if (write(fd, text.data(), text.size()) < 0) return;
    return;
  }
  ModelConsole::printDosString(bytes);
}

void TerminalConsole::bell() {
  if (started_) pendingOutput_ += '\a';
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
      programModes();
      if (mouse_) pendingOutput_ += "\x1b[?1000h\x1b[?1006h";
      repaint();
      flush();
    }
  }
  if (resized) {
    resized = 0;
    resize();
  }
}

void TerminalConsole::suspend() {
  if (ended_) return;
  if (childOwnsScreen_) {
    // At the key prompt after a command: the screen stays as the command left it, the shell gets
    // its modes back, and at `fg` the prompt is written again below what the shell printed.
    if (shellModes_) shellModes_->restore();
    const bool stopped = stopUntilContinued();
    programModes();
    if (stopped) {
      trace_.written("prompt again", childText_);
      writeAll(childText_);
    }
    return;
  }
  settleProbe();
  leaveTerminal(Leaving::suspend);
  stopUntilContinued();
  programModes();
  enterTerminal();
  resize();  // the terminal may have changed size meanwhile
}

// False when the stop did not happen: in a process group no shell watches (orphaned) the kernel
// discards the signal.
bool TerminalConsole::stopUntilContinued() {
  struct sigaction standard {
  }, ours{};
  standard.sa_handler = SIG_DFL;
  sigaction(SIGTSTP, &standard, &ours);
  continued = 0;
  raise(SIGTSTP);  // stopped here until fg; SIGCONT's handler has run when this returns
  sigaction(SIGTSTP, &ours, nullptr);
  const bool stopped = continued != 0;
  continued = 0;
  return stopped;
}

void TerminalConsole::resize() {
  readSize();
  if (terminalRows_ != shown_.terminalRows || terminalColumns_ != shown_.terminalColumns) {
    repaint();
    shown_.terminalRows = terminalRows_;
    shown_.terminalColumns = terminalColumns_;
    restyle_ = true;
    armRestore();
  }
  flush();
}

// ---- Keys ----

void TerminalConsole::waitForInput(int timeoutMs) {
  // The wake source is left out once it has fired: its owner drains it only when told, and a
  // prompt's wait would otherwise spin on it.
  pollfd fds[3] = {{in_, POLLIN, 0}, {wakePipe[0], POLLIN, 0}, {woken_ ? -1 : wakeFd_, POLLIN, 0}};
  const int ready = poll(fds, 3, timeoutMs);
  if (ready > 0 && (fds[2].revents & (POLLIN | POLLERR | POLLHUP))) woken_ = true;
  if (ready > 0 && (fds[1].revents & POLLIN)) serviceSignals();
  if (ready <= 0 || !(fds[0].revents & (POLLIN | POLLHUP))) return;
  char buffer[256];
  const ssize_t n = read(in_, buffer, sizeof buffer);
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
    const DecodedKey decoded = keyStrings_.decode(pending_, complete, *options_.page);
    if (decoded.consumed == 0) return false;
    trace_.decoded(std::string_view(pending_).substr(0, decoded.consumed), decoded);
    if (decoded.mode && decoded.mode->mode == SynchronizedMode) {
      // Set or reset: the terminal has the mode. 0 (unknown) and the permanent answers need nothing.
      synchronized_ = decoded.mode->value == 1 || decoded.mode->value == 2;
      trace_.note(synchronized_ ? "synchronized output" : "no synchronized output");
    }
    if (decoded.report && decoded.report->row == probeRow_) {
      // The cursor report asked at start, after any mode answer: a glyph that took two columns
      // needs the single-width forms.
      probeRow_ = 0;
      if (decoded.report->column > 2 && styleOptions_.unicodeGlyphs) {
        styleOptions_.unicodeGlyphs = false;
        style_ = CellStyle(styleOptions_, *seq_);
        restyle_ = true;
      }
    }
    if (decoded.key)
      for (int i = 0; i < decoded.repeat; ++i) keys_.push_back(*decoded.key);
    pending_.erase(0, decoded.consumed);
    pendingSince_ = std::chrono::steady_clock::now();
  }
  return true;
}

// The width probe's answer, when it has not come yet, before the terminal goes back to a shell
// or a command, which would otherwise read it (or echo it) as typed input.
void TerminalConsole::settleProbe() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
  while (probeRow_ && std::chrono::steady_clock::now() < deadline) {
    pollfd fd{in_, POLLIN, 0};
    if (poll(&fd, 1, 20) <= 0) continue;
    char buffer[256];
    const ssize_t n = read(in_, buffer, sizeof buffer);
    if (n <= 0) break;
    pending_.append(buffer, static_cast<size_t>(n));
    decodePending(false);
  }
  probeRow_ = 0;
}

void TerminalConsole::waitForKey() { waitForKeyOrWake(false); }

std::optional<KeyEvent> TerminalConsole::readKeyOrWake() {
  if (waitForKeyOrWake(true)) return readKey();
  woken_ = false;
  return std::nullopt;
}

bool TerminalConsole::waitForKeyOrWake(bool wake) {
  start();
  while (keys_.empty()) {
    flush();
    if (wake && woken_) return false;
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
  return true;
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

void TerminalConsole::terminate(int exitCode) {
  if (!refusal_.empty()) {
    // The refusal line has been printed; one more says what is wrong and what would work, and
    // the program ends here with a failure status.
    const std::string line = "viewer: " + refusal_ + "\n";
    if (write(STDERR_FILENO, line.data(), line.size()) < 0) {
    }
    std::exit(1);
  }
  (void)exitCode;
  if (!started_ || ended_) return;
  flush();
  settleProbe();
  ended_ = true;
  leaveTerminal(Leaving::exit);
  armed_.reset();
}

void TerminalConsole::releaseForChild() {
  start();
  flush();
  settleProbe();
  leaveTerminal(Leaving::command);
  childText_.clear();
  childOwnsScreen_ = true;  // a Ctrl+Z meanwhile stops the viewer with the terminal as the command left it
}

void TerminalConsole::reclaimFromChild() {
  programModes();  // raw keys again for the key prompt; the screen stays as the command left it
  const std::string modes = afterCommand();
  trace_.written("after command", modes);
  writeAll(modes);
  childOwnsScreen_ = true;
}

// What a command may have left switched on, put back before the key prompt is written, so that
// the prompt and every later frame land on the main screen in the normal modes. The cursor stays
// where the command left it: the prompt follows its output.
std::string TerminalConsole::afterCommand() const {
  // A terminal whose cursor moves are ANSI's takes (or ignores) the DEC private modes.
  const bool ansi = caps_.cup.rfind("\x1b[", 0) == 0;
  std::string s;
  // The main screen; not 1049, whose cursor restore moves the cursor to where some earlier
  // program entered the alternate screen when this command never did.
  s += ansi ? std::string("\x1b[?1047l") : "";
  if (!caps_.csr.empty() && !caps_.sc.empty() && !caps_.rc.empty())
    s += caps_.sc + seq_->csr(0, terminalRows_ - 1) + caps_.rc;  // setting the region moves the cursor home
  s += caps_.sgr0;
  s += caps_.rmacs;
  s += caps_.cnorm;
  s += caps_.rmkx;
  s += caps_.rmir;
  if (caps_.am) s += !caps_.smam.empty() ? caps_.smam : ansi ? "\x1b[?7h" : "";  // the frame writer counts on the wrap
  if (ansi) {
    // Mouse reports of every kind, focus reports, bracketed paste, reverse video.
    for (const char* mode : {"1000", "1002", "1003", "1005", "1006", "1015", "1004", "2004", "5"})
      s += std::string("\x1b[?") + mode + "l";
  }
  return s;
}

}  // namespace terminal
