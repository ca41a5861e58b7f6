// Where the next turn of the main loop starts. Every command and every directive that
// abandons a drawing names one; control never goes back to the code that named it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace vocab {

enum class Entry : uint8_t {
  goHome,       // column 0, line 0, the starting colour, then redrawTurn
  redrawTurn,   // clear the body, draw the page, then statusTurn
  statusTurn,   // Row/Col and the status row, then requestTurn
  requestTurn,  // act on the requests, then read and dispatch a key
  quitViewer,   // clear the status row and end
  lineUp,       // a directive's one-line move up, then redrawTurn
  lineDown,     // a directive's one-line move down, then redrawTurn
  search,       // a directive's search for `argument`
  runCommand,   // a directive's command `argument`
  exit,         // the program has ended
};

struct Turn {
  Turn(Entry e = Entry::redrawTurn, bool document = false, std::string text = {})
      : entry(e), byDocument(document), argument(std::move(text)) {}

  Entry entry;
  bool byDocument;       // named by a directive or a request, not by a key
  std::string argument;  // read from the text by the directive that names the turn
};

// What a drawing routine gives back: nothing when it ran to its end, else the turn that abandons it.
using Drawing = std::optional<Turn>;

inline Turn documentTurn(Entry entry, std::string argument = {}) { return {entry, true, std::move(argument)}; }

}  // namespace vocab
