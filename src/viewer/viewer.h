// The viewer proper: program start, the main loop over turns, key dispatch and navigation,
// line scrolling and timed scrolling.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "document/image.h"
#include "frame/screen.h"
#include "input/field_editor.h"
#include "locate/search.h"
#include "output/files.h"
#include "output/run_command.h"
#include "render/renderer.h"
#include "vocabulary/file_id.h"
#include "vocabulary/keys.h"
#include "vocabulary/turn.h"
#include "vocabulary/view_state.h"

namespace viewer {

using vocab::Turn;

// A document read again because its file changed: the new image, or why there is none; neither
// when the change was another file's.
struct Reloaded {
  std::optional<document::DocumentImage> doc;
  std::optional<vocab::FileId> shownFile;  // the file it now comes from (a save may replace it)
  std::string error;
};

struct Options {
  bool commandsAllowed = true;  // off for a document opened from a file, unless the user allows them
  // The keys a Linux reader tries first beside the key table (q, Space, b, g, G, /, Ctrl+L), and
  // Esc heard during a timed run's wait; off for the PC's keys alone, as the DOS build has them.
  bool linuxKeys = true;
  // The file the document was read from, which T refuses to replace under any name.
  std::optional<vocab::FileId> shownFile = std::nullopt;
  // Called at the main loop's key read when the console's wake source fired (a watched file
  // changed); empty when nothing is watched.
  std::function<Reloaded()> reload = nullptr;
};

// A key that maps to a command: 0 (F1-F10, with its anchor digit) to 15.
struct KeyCommand {
  uint8_t command = 0;
  uint8_t digit = 0;
};

namespace scan = vocab::scan;

// The top line of the last page counts back from lineCount, the line table's entries, which
// is one more than the lines: the last page's top line is lineCount - lastPageSpan.
inline constexpr int lastPageSpan = vocab::BodyRows + 1;

// The command numbers, in the order of the key table's handlers.
namespace command {
inline constexpr uint8_t Anchor = 0, Home = 3, End = 4, Esc = 5, PageUp = 6, PageDown = 7, LineUp = 9, Find = 11;
// Not a key: the watched file changed, and the document is read again.
inline constexpr uint8_t Reload = 16;
}  // namespace command

// Ctrl+L, which a Linux terminal's reader presses to have the screen shown again.
inline constexpr console::KeyEvent CtrlL{0x0C, 0x26};

// The views drawn since the keyboard was last consulted for the user. A turn that a directive
// or a request starts, and that would draw one of them again, is drawing itself in a circle.
// A chain of full redraws that never comes back (each search or anchor jump leading to a view
// not yet drawn) is bounded too: past `redrawLimit` redraws since the last key every view
// counts as drawn, so the reader gets the keyboard back within a fraction of a second whatever
// the document holds. The DOS build holds at the same count.
class DrawnViews {
 public:
  static constexpr int redrawLimit = 512;

  void clear() {
    views_.clear();
    redraws_ = 0;
  }
  void add(const vocab::ViewState& v) { views_.insert(key(v)); }
  void redrawn() { redraws_ += redraws_ < redrawLimit; }
  bool contains(const vocab::ViewState& v) const { return redraws_ >= redrawLimit || views_.count(key(v)) != 0; }

 private:
  static uint32_t key(const vocab::ViewState& v) {
    return static_cast<uint32_t>(static_cast<uint16_t>(v.topLine)) << 16 | v.columnOffset;
  }
  std::unordered_set<uint32_t> views_;
  int redraws_ = 0;
};

class Viewer {
 public:
  Viewer(console::Console& console, document::DocumentImage doc, Options options = {});

  // Program start to the end of the viewer; the exit code, which is always 0.
  int run();
  // Carries out one turn and names the next.
  Turn step(const Turn& turn);

  console::Console& console;
  document::DocumentImage doc;
  vocab::ViewState view;
  frame::ScreenState screenState;
  input::Fields fields;
  uint16_t searchLength = 0;
  uint16_t tickMask = 0xFFF8;  // the step period is 0x10000 - tickMask ticks
  output::Files* files;
  output::CommandRunner* commands;

  frame::Screen screen;
  render::Renderer renderer;

  static constexpr std::array<uint8_t, 15> scanTable = {scan::Left, scan::Right, scan::Home, scan::End, scan::Esc,
                                                        scan::PgUp, scan::PgDn,  scan::Down, scan::Up,  scan::T,
                                                        scan::F,    scan::C,     scan::N,    scan::S,   scan::U};

 private:
  using Handler = Turn (Viewer::*)();
  static const std::array<Handler, 17> handlers;

  // The turn entry points.
  Turn goHome(bool byDocument);
  Turn redrawTurn(bool byDocument);
  Turn statusTurn();
  Turn requestTurn();
  Turn quitViewer();
  // What a directive that abandons the drawing hands over.
  Turn lineScrollDirective(bool up);
  Turn searchDirective(const std::string& text);
  Turn commandDirective(const std::string& command);

  KeyCommand readCommandKey();
  void clampTopLine();
  locate::SearchContext searchContext() { return {doc, view, fields.searchField, searchLength}; }

  // Key handlers, in command order.
  Turn anchorKey();
  Turn panLeft();
  Turn panRight();
  Turn homeKey();
  Turn goEnd();
  Turn escKey();
  Turn pageUp();
  Turn pageDown();
  Turn lineDownKey();
  Turn lineUpKey();
  Turn writeKey();
  Turn findKey();
  Turn continueKey();
  Turn lineNumberKey();
  Turn autoScrollDownKey();
  Turn autoScrollUpKey();
  Turn reloadDocument();
  void showReloadError(const std::string& error);

  // Line and timed scrolling.
  bool canLineDown() const;
  vocab::Drawing lineUp();
  vocab::Drawing lineDown();
  Turn autoScroll(uint8_t direction);
  bool waitForStep();

  // Guard against drawings that meet themselves.
  void keyboardConsulted();
  void noteWaitKeys();

  bool linuxKeys_;
  std::vector<vocab::FileId> untouchable_;
  uint8_t anchorDigit_ = 0;
  DrawnViews drawn_;
  uint32_t waitKeysSeen_ = 0;
  std::function<Reloaded()> reload_;
  // The top line a reload clamped, and what it clamped it to: a save that truncates the file
  // and writes it later passes through a short text, and the next reload, with no key between,
  // goes back to the place.
  struct Clamped {
    int16_t wanted, got;
  };
  std::optional<Clamped> clampedByReload_;
  // The key help the status row had before a failed reload wrote its reason over it.
  std::optional<std::array<uint8_t, vocab::Columns>> keyHelpBeforeError_;
};

}  // namespace viewer
