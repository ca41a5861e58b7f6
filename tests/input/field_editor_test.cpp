/*
 * Drives the prompt's field editor with scripted keys and checks the text, cursor, colours and
 * ending key. The keys are queued on a virtual console before the editor runs, so what happens
 * midway is seen through the beforeKey hook, which gets the number of keys already read. The field
 * is drawn from where the console's cursor stands, so tests that check columns place it first. The
 * last test runs a whole viewer session, where the prompt sets the column.
 */
#include "input/field_editor.h"

#include <gtest/gtest.h>

#include "console/virtual_console.h"
#include "support/test_document.h"

namespace {

using console::KeyEvent;
using input::InputField;
namespace keys = testing_support::keys;

struct Edit {
  std::string before;            // the field's text when the prompt opens
  std::vector<KeyEvent> typing;  // keys before the ending key
  uint8_t insertMode = 0;
  std::string after;      // the field's positions up to the last filled one, NUL as '_'
  int cursorColumn = -1;  // where the cursor stands before the ending key, -1: not checked
};

// Trailing NULs are cut but a trailing space stays, so "ab" and the "ab " that Right leaves behind
// compare as different. A NUL with text behind it shows, as in "_z".
std::string positions(const InputField& f) {
  std::string s;
  for (int i = 0; i < f.capacity; ++i) s += f.positions[i] ? static_cast<char>(f.positions[i]) : '_';
  while (!s.empty() && s.back() == '_') s.pop_back();
  return s;
}

std::vector<KeyEvent> text(std::string_view t) {
  std::vector<KeyEvent> k;
  for (char c : t) k.push_back(keys::typed(c));
  return k;
}

// The editor on a screen of its own over the console, as the prompts use it.
uint8_t edit(console::VirtualConsole& console, InputField& field, uint8_t& insertMode) {
  // State and header are new on each call; only the console, the field and insertMode outlive an
  // edit.
  frame::ScreenState state;
  document::HeaderBuffer header{};
  frame::Screen screen(console, state, header);
  return input::editField(screen, console, field, insertMode);
}

std::vector<KeyEvent> operator+(std::vector<KeyEvent> a, const std::vector<KeyEvent>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(FieldEditor, Editing) {
  const auto R = keys::Right, L = keys::Left;
  // The field has four positions, so "abcd" is full: an insert pushes the d out, and typing on
  // leaves the cursor at 4, one past the last position.
  const std::vector<std::pair<const char*, Edit>> cases = {
      {"overwrite from the first position", {"120", text("7"), 0, "720", 1}},
      {"insert", {"ab", text("x"), 1, "xab", 1}},
      {"insert loses the last position", {"abcd", text("x"), 1, "xabc", 1}},
      {"full field ignores more", {"", text("abcdef"), 0, "abcd", 4}},
      {"Right then Left at the end leaves the text", {"ab", std::vector{R, R, R, R, L, L}, 0, "ab", 2}},
      {"Right fills empty positions with spaces", {"ab", std::vector{R, R, R}, 0, "ab ", 3}},
      {"a typed trailing space is shed by Left", {"", text("a ") + std::vector{L}, 0, "a", 1}},
      {"a space before text is kept", {"a b", std::vector{R, R, L}, 0, "a b", 1}},
      {"Del at the cursor", {"abc", std::vector{R, keys::Del}, 0, "ac", 1}},
      {"Del at capacity moves nothing", {"abcd", std::vector{R, R, R, R, keys::Del}, 0, "abcd", 4}},
      {"Backspace", {"abc", std::vector{R, R, keys::Backspace}, 0, "ac", 1}},
      {"Backspace at the first position", {"abc", std::vector{keys::Backspace}, 0, "abc", 0}},
      {"Home empties and the cursor stays", {"abc", std::vector{R, R, keys::Home}, 0, "", 2}},
      {"typing after End lands behind empty positions", {"abc", std::vector{R, keys::End} + text("z"), 0, "_z", 2}},
      {"Ins toggles", {"abc", std::vector{keys::Ins} + text("x"), 0, "xabc", 1}},
      {"control codes are refused", {"", std::vector<KeyEvent>{{0x1B - 1, 0}, {0, 0x48}}, 0, "", 0}},
      {"code page 437 letters are text",
       {"", std::vector<KeyEvent>{{0x9A, 0}, {0x82, 0}, {0xAB, 0}}, 0, "\x9A\x82\xAB", 3}},
      {"codes 0x1C to 0x1F are text", {"", std::vector<KeyEvent>{{0x1C, 0x2B}, {0x1F, 0x0C}}, 0, "\x1C\x1F", 2}},
      {"keypad keys by scan code", {"abc", std::vector<KeyEvent>{{'6', 0x4D}, {'.', 0x53}}, 0, "ac", 1}},
  };
  for (const auto& [name, c] : cases) {
    console::VirtualConsole console;
    InputField field{4};
    field.set(c.before);
    uint8_t insertMode = c.insertMode;
    for (const auto& k : c.typing) console.pushKey(k);
    console.pushKey(keys::Enter);
    int column = -1;
    const int typed = static_cast<int>(c.typing.size());  // clang 14 cannot capture a structured binding
    // When as many keys have been read as the case types, only Enter is waiting. For "7" over
    // "120" that is read 1: the cursor is at column 11, and 11 - 10 gives position 1.
    console.beforeKey = [&](int read) {
      if (read == typed) column = console.model().cursor.column - 10;
    };
    console.setCursor(24, 10);
    EXPECT_EQ(edit(console, field, insertMode), vocab::character::Enter) << name;
    EXPECT_EQ(positions(field), c.after) << name;
    if (c.cursorColumn >= 0) {
      EXPECT_EQ(column, c.cursorColumn) << name;
    }
  }
}

// Esc clears the field rather than bringing back "search". positions() looks past the first NUL,
// so bytes left behind it would show up too.
TEST(FieldEditor, EscEmptiesTheField) {
  console::VirtualConsole console;
  InputField field{63};
  field.set("search");
  uint8_t insertMode = 0;
  console.pushKey(keys::typed('x'));
  console.pushKey(keys::Esc);
  EXPECT_EQ(edit(console, field, insertMode), vocab::character::Esc);
  EXPECT_TRUE(field.empty());
  EXPECT_EQ(positions(field), "");
}

TEST(FieldEditor, Colours) {
  console::VirtualConsole console;
  InputField field{4};
  field.set("ab");
  uint8_t insertMode = 0;
  // Four positions from column 19 cover columns 19 to 22: a, b, the typed c at 21, and 22 still
  // empty.
  console.setCursor(24, 19);
  console.pushKey(keys::Right);
  console.pushKey(keys::Right);
  console.pushKey(keys::typed('c'));
  std::vector<console::Cell> afterTyping;
  console.beforeKey = [&](int read) {
    // At read 3 the c is drawn and Del is still waiting; the cells are copied here because the
    // redraw changes c's colour.
    if (read == 3) afterTyping = {console.cell(24, 19), console.cell(24, 21), console.cell(24, 22)};
  };
  console.pushKey(keys::Del);  // a redraw
  console.pushKey(keys::Enter);
  edit(console, field, insertMode);
  // The opening draw: text 0x70 on a blank bar of 0x71; a typed character 0x71.
  ASSERT_EQ(afterTyping.size(), 3u);
  EXPECT_EQ(afterTyping[0], (console::Cell{'a', 0x70}));
  EXPECT_EQ(afterTyping[1], (console::Cell{'c', 0x71}));
  EXPECT_EQ(afterTyping[2], (console::Cell{' ', 0x71}));
  // After the redraw every character is 0x70.
  EXPECT_EQ(console.cell(24, 21), (console::Cell{'c', 0x70}));
  EXPECT_EQ(console.cell(24, 22), (console::Cell{' ', 0x71}));
}

TEST(FieldEditor, NeverUsesTheCellWriter) {
  // Whatever the cell writer's mode, the editor moves the console's own cursor.
  testing_support::Session s("text\n");
  s.press({keys::typed('s'), keys::typed('n'), keys::typed('1'), keys::Enter});
  std::vector<console::CursorPosition> cursors;
  s.console.beforeKey = [&](int read) {
    // Reads 0 and 1 come before s and n, so the cursor is noted before the 1 and before Enter: at
    // the field's first position, then one column on.
    if (read >= 2) cursors.push_back(s.cursor());
  };
  s.run();
  EXPECT_EQ(cursors, (std::vector<console::CursorPosition>{{24, 19}, {24, 20}}));
}

}  // namespace
