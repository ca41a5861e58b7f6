// The screen exports' keys: pressed one at a time as the viewer asks for them, as a reader who
// watches the screen presses them, and the run ended at the viewer's first wait once they are spent.
#include "export_command.h"

#include <gtest/gtest.h>

#include "export/key_names.h"
#include "support/test_document.h"

namespace {

using testing_support::linesWith;
using testing_support::makeDocument;
using testing_support::numberedLines;

// The rows of the text export after the keys, named as --keys names them.
std::vector<std::string> rowsAfter(const std::string& text, const std::string& names) {
  const exports::KeyNames keys = exports::parseKeyNames(names);
  EXPECT_EQ(keys.error, "") << names;
  const std::vector<uint8_t> page = viewer_main::exportScreen(makeDocument(text), "txt", keys.keys);
  std::vector<std::string> rows;
  std::string row;
  for (uint8_t b : page) {
    if (b != '\n') {
      row += static_cast<char>(b);
      continue;
    }
    rows.push_back(row);
    row.clear();
  }
  EXPECT_EQ(rows.size(), 25u) << names;
  rows.resize(25);
  return rows;
}

std::string statusNumbers(const std::vector<std::string>& rows) {
  const size_t at = rows[24].find("Row=");
  return at == std::string::npos ? rows[24] : rows[24].substr(at);
}

// One row of the text export after the keys.
struct RowCase {
  const char* what;
  std::string text, keys;
  int row;
  std::string shown;
};

void expectRows(const std::vector<RowCase>& cases) {
  for (const RowCase& c : cases) EXPECT_EQ(rowsAfter(c.text, c.keys)[c.row], c.shown) << c.what;
}

TEST(ExportKeys, PressedAsTheViewerAsksForThem) {
  const std::string waits = "line one\nPress a key ~/W\nline three\n";
  expectRows({
      {"the wait directive takes the first key", waits, "Space", 3, "line three"},
      {"the key after it reaches the main loop: Esc quits", waits, "x Esc", 24, ""},
      {"Esc at the wait quits with the rest undrawn", waits, "Esc", 3, ""},
      {"each wait of a line takes a key of its own", "a ~/Wb ~/Wc\nnext\n", "x y", 2, "next"},
      {"a page of waits, then the page below", linesWith(60, {{2, "~/W"}, {5, "~/W"}}), "x y PgDn", 1, "line 23"},
      {"no keys: the first wait ends the export", waits, "", 3, ""},
  });
}

TEST(ExportKeys, SpentKeysEndTheExportAtAWaitForTime) {
  // A timed run leaves the Row field as it was: the rows show how far it went.
  expectRows({
      {"a document that scrolls by itself shows its first page", linesWith(100, {{0, "~/S"}}), "", 2, "line 1"},
      {"a timed scroll started by the last key", numberedLines(100), "Ctrl+S", 1, "line 1"},
      {"a key held back for the step is pressed at the step", numberedLines(100), "Ctrl+S Space Space PgDn", 1,
       "line 25"},
      {"keys that pace the run are taken by it", numberedLines(100), "Ctrl+S Del Ins Down", 1, "line 2"},
  });
}

TEST(ExportKeys, TypedLettersBeyondAsciiAreTheirCodePage437Bytes) {
  const std::string cremeBrulee = std::string("cr") + '\x8A' + "me br" + '\x96' + 'l' + '\x82' + 'e';
  const std::string text = linesWith(60, {{40, cremeBrulee}});
  for (const char* keys : {"F 'brûlée' Enter", "F 'BRûLéE' Enter", "F 'br' û 'l' é 'e' Enter"})
    EXPECT_EQ(statusNumbers(rowsAfter(text, keys)), "Row=0041,Col=001") << keys;
}

}  // namespace
