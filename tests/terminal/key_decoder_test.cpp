// The key decoder: the built-in sequences of the common terminals, and terminfo's strings first.
#include "terminal/key_decoder.h"

#include <gtest/gtest.h>

#include "terminal/key_strings.h"

namespace {

using console::KeyEvent;
using terminal::decodeKey;

struct Case {
  const char* bytes;
  KeyEvent key;
};

// Each case's bytes, whole, are its key.
template <typename Decode>
void expectKeys(const std::vector<Case>& cases, Decode decode) {
  for (const auto& c : cases) {
    const std::string bytes = c.bytes;
    const terminal::DecodedKey decoded = decode(bytes);
    ASSERT_TRUE(decoded.key) << "no key for " << testing::PrintToString(bytes);
    EXPECT_EQ(decoded.key->character, c.key.character) << testing::PrintToString(bytes);
    EXPECT_EQ(decoded.key->scan, c.key.scan) << testing::PrintToString(bytes);
    EXPECT_EQ(decoded.consumed, bytes.size()) << testing::PrintToString(bytes);
  }
}

TEST(KeyDecoder, SequencesBecomePcKeys) {
  const std::vector<Case> cases = {
      {"a", {'a', 0x1E}},
      {"S", {'S', 0x1F}},
      {"s", {'s', 0x1F}},
      {"7", {'7', 0x08}},
      {"~", {'~', 0x29}},
      {"?", {'?', 0x35}},
      {" ", {' ', 0x39}},
      {"\t", {0x09, 0x0F}},
      {"\r", {0x0D, 0x1C}},
      {"\x7f", {0x08, 0x0E}},
      {"\x08", {0x08, 0x0E}},
      {"\x13", {0x13, 0x1F}},
      {"\x15", {0x15, 0x16}},
      {"\x03", {0x1B, 0x01}},  // Ctrl+C is Esc
      {"\x1c", {0x1C, 0x2B}},
      {"\x1f", {0x1F, 0x0C}},
      {"\x1bs", {0, 0x1F}},
      {"\x1bu", {0, 0x16}},
      {"\x1b"
       "1",
       {0, 0x78}},
      // arrows, xterm normal and application mode, with modifiers
      {"\x1b[A", {0, 0x48}},
      {"\x1bOB", {0, 0x50}},
      {"\x1b[C", {0, 0x4D}},
      {"\x1b[D", {0, 0x4B}},
      {"\x1b[1;5D", {0, 0x73}},
      {"\x1b[1;3A", {0, 0x98}},
      {"\x1b[1;2A", {0, 0x48}},
      // the editing keys: xterm, VT220, rxvt and the Linux console
      {"\x1b[H", {0, 0x47}},
      {"\x1b[F", {0, 0x4F}},
      {"\x1bOH", {0, 0x47}},
      {"\x1b[1~", {0, 0x47}},
      {"\x1b[4~", {0, 0x4F}},
      {"\x1b[7~", {0, 0x47}},
      {"\x1b[8~", {0, 0x4F}},
      {"\x1b[2~", {0, 0x52}},
      {"\x1b[3~", {0, 0x53}},
      {"\x1b[5~", {0, 0x49}},
      {"\x1b[6~", {0, 0x51}},
      {"\x1b[5^", {0, 0x84}},
      {"\x1b[2$", {0, 0x52}},  // rxvt's Shift+Insert and Shift+Delete
      {"\x1b[3$", {0, 0x53}},
      // function keys
      {"\x1bOP", {0, 0x3B}},
      {"\x1bOS", {0, 0x3E}},
      {"\x1b[11~", {0, 0x3B}},
      {"\x1b[15~", {0, 0x3F}},
      {"\x1b[17~", {0, 0x40}},
      {"\x1b[21~", {0, 0x44}},
      {"\x1b[[A", {0, 0x3B}},
      {"\x1b[[E", {0, 0x3F}},
      {"\x1b[1;2P", {0, 0x54}},
      {"\x1b[21;2~", {0, 0x5D}},
      {"\x1b[1;5Q", {0, 0x5F}},
      {"\x1b[1;3S", {0, 0x6B}},
      {"\x1b[23~", {0, 0x85}},
      // the keypad in application mode, as the PC keypad with NumLock
      {"\x1bOw", {'7', 0x47}},
      {"\x1bOn", {'.', 0x53}},
      {"\x1bOM", {0x0D, 0x1C}},
      // non-ASCII input: its code page 437 byte when there is one
      {"\xc3\xa9", {0x82, 0}},
      {"\xc3\x9c", {0x9A, 0}},  // Ü, so that "Über" keeps its first letter
      {"\xc2\xbd", {0xAB, 0}},  // ½
      {"\xe2\x96\x91", {0xB0, 0}},
      {"\xe2\x82\xac", {0, 0}},
      {"\x1b[1;2R", {0, 0x56}},  // Shift+F3, not a cursor report
  };
  expectKeys(cases, [](std::string_view bytes) { return decodeKey(bytes, false); });
}

TEST(KeyDecoder, LoneEscWaitsOnlyUntilInputPauses) {
  EXPECT_EQ(decodeKey("\x1b", false).consumed, 0u);  // could begin a sequence
  const auto esc = decodeKey("\x1b", true);
  ASSERT_TRUE(esc.key);
  EXPECT_EQ(*esc.key, (KeyEvent{0x1B, 0x01}));
  EXPECT_EQ(decodeKey("\x1b[", false).consumed, 0u);
  const auto twoEscapes = decodeKey("\x1b\x1b[A", false);  // Esc, then an arrow
  EXPECT_EQ(*twoEscapes.key, (KeyEvent{0x1B, 0x01}));
  EXPECT_EQ(twoEscapes.consumed, 1u);
}

TEST(KeyDecoder, SequencesWithoutAPcKeyAreDropped) {
  for (const std::string bytes :
       {"\x1b[<0;10;5M", "\x1b[<0;10;5m", "\x1b[<66;1;1M", "\x1b[<64;3;3m", "\x1b[I", "\x1b[99~", "\x1b[M ab"}) {
    const auto decoded = decodeKey(bytes, false);
    EXPECT_FALSE(decoded.key) << testing::PrintToString(bytes);
    EXPECT_EQ(decoded.consumed, bytes.size()) << testing::PrintToString(bytes);
  }
}

// A wheel notch, in the SGR and the X10 mouse encodings, with or without modifiers, is three
// presses of Up or Down.
TEST(KeyDecoder, WheelNotchesAreThreeLineKeys) {
  struct Wheel {
    const char* bytes;
    uint8_t scan;
  };
  for (const Wheel w : {Wheel{"\x1b[<64;10;5M", 0x48}, Wheel{"\x1b[<65;80;25M", 0x50}, Wheel{"\x1b[<80;1;1M", 0x48},
                        Wheel{"\x1b[M`!!", 0x48}, Wheel{"\x1b[Ma!!", 0x50}}) {
    const std::string bytes = w.bytes;
    const auto decoded = decodeKey(bytes, false);
    ASSERT_TRUE(decoded.key) << testing::PrintToString(bytes);
    EXPECT_EQ(*decoded.key, (KeyEvent{0, w.scan})) << testing::PrintToString(bytes);
    EXPECT_EQ(decoded.repeat, 3) << testing::PrintToString(bytes);
    EXPECT_EQ(decoded.consumed, bytes.size()) << testing::PrintToString(bytes);
  }
}

TEST(KeyDecoder, CursorReportsAreNotKeys) {
  const auto report = decodeKey("\x1b[25;3Rx", false);
  EXPECT_FALSE(report.key);
  ASSERT_TRUE(report.report);
  EXPECT_EQ(report.report->row, 25);
  EXPECT_EQ(report.report->column, 3);
  EXPECT_EQ(report.consumed, 7u);
}

}  // namespace

// A character the terminal sends in UTF-8 is the key of its code page 437 byte; bytes that are
// not the shortest form of a character (overlong, a surrogate, past U+10FFFF) are each a byte of
// their own, as any other stray byte is, and never the character they would spell.
TEST(KeyDecoder, OnlyTheShortestUtf8FormIsACharacter) {
  struct Utf8Case {
    const char* bytes;
    bool complete;
    KeyEvent key;
    size_t consumed;
  };
  const Utf8Case cases[] = {
      {"\xC3\xA9", false, {0x82, 0}, 2},      // é
      {"\xE2\x82\xAC", false, {0, 0}, 3},     // € has no byte: a key that types nothing
      {"\xE0\x81\x81", false, {0xE0, 0}, 1},  // 'A' in three bytes
      {"\xC1\x81", false, {0xC1, 0}, 1},      // 'A' in two bytes
      {"\xED\xA0\x80", false, {0xED, 0}, 1},  // a surrogate
      {"\xF4\x90\x80\x80", false, {0xF4, 0}, 1},
      {"\xC3(", false, {0xC3, 0}, 1},    // a byte that does not continue the character
      {"\xE2\x82", true, {0xE2, 0}, 1},  // cut short, and nothing more is coming
  };
  for (const Utf8Case& c : cases) {
    const auto decoded = decodeKey(c.bytes, c.complete);
    ASSERT_TRUE(decoded.key) << testing::PrintToString(std::string(c.bytes));
    EXPECT_EQ(*decoded.key, c.key) << testing::PrintToString(std::string(c.bytes));
    EXPECT_EQ(decoded.consumed, c.consumed) << testing::PrintToString(std::string(c.bytes));
  }
  EXPECT_EQ(decodeKey("\xE2\x82", false).consumed, 0u);  // the rest may still be on its way
}

namespace {

// The answer to DECRQM is no key, whatever its value, and is not cut short at its '$'.
TEST(KeyDecoder, ModeReportsAreNotKeys) {
  struct Report {
    const char* bytes;
    int mode, value;
  };
  for (const Report r : {Report{"\x1b[?2026;2$yx", 2026, 2}, Report{"\x1b[?2026;0$yx", 2026, 0},
                         Report{"\x1b[?2026;1$yx", 2026, 1}, Report{"\x1b[?25;4$yx", 25, 4}}) {
    const std::string bytes = r.bytes;
    EXPECT_EQ(decodeKey(bytes.substr(0, bytes.size() - 3), false).consumed, 0u) << "waits at the '$'";
    const auto decoded = decodeKey(bytes, false);
    EXPECT_FALSE(decoded.key) << testing::PrintToString(bytes);
    ASSERT_TRUE(decoded.mode) << testing::PrintToString(bytes);
    EXPECT_EQ(decoded.mode->mode, r.mode);
    EXPECT_EQ(decoded.mode->value, r.value);
    EXPECT_EQ(decoded.consumed, bytes.size() - 1) << testing::PrintToString(bytes);
  }
}

// Terminfo's strings come first: one no built-in sequence knows, one the built-in table reads
// as another key, and the built-in sequences for everything the entry does not name.
TEST(KeyStrings, TerminfoStringsBeforeTheBuiltInTable) {
  const terminal::KeyStrings strings({{"knp", "\x1b[98~"},
                                      {"kcuu1", "\033A"},  // a VT52's Up, Alt+A to the built-in table
                                      {"khome", "\x1b[1~"},
                                      {"kf1", "\x1b[1"},  // shorter than khome, which must still win
                                      {"kf2", "\x1b[97~"},
                                      {"kf12", "\x1b[96~"},
                                      {"kcbt", "\x1b[95~"},
                                      {"kcud1", "\233B"},     // an 8-bit CSI, as a VT220's 8-bit entry has
                                      {"kcuf1", "l"},         // a typed letter: left to the letter
                                      {"kcub1", "\x1b"},      // Esc alone: left to Esc
                                      {"kbs", "\x1b[94~"}});  // not a key read from terminfo
  expectKeys({{"\x1b[98~", {0, 0x51}},
              {"\033A", {0, 0x48}},
              {"\x1b[1~", {0, 0x47}},
              {"\x1b[97~", {0, 0x3C}},
              {"\x1b[96~", {0, 0x86}},
              {"\x1b[95~", {0, 0x0F}},
              {"\x1b[B", {0, 0x50}},
              {"\233B", {0, 0x50}},
              {"\x1b[6~", {0, 0x51}},
              {"l", {'l', 0x26}},
              {"\x1b[1;5D", {0, 0x73}}},
             [&](std::string_view bytes) { return strings.decode(bytes, false); });
  EXPECT_FALSE(strings.decode("\x1b[94~", false).key) << "kbs is not read";
  // kf1's ESC [ 1 is F1 once the input pauses after it, but not the start of a longer sequence.
  EXPECT_EQ(strings.decode("\x1b[1", false).consumed, 0u);
  EXPECT_EQ(*strings.decode("\x1b[1", true).key, (KeyEvent{0, 0x3B}));
  const auto esc = strings.decode("\x1b", true);
  ASSERT_TRUE(esc.key);
  EXPECT_EQ(*esc.key, (KeyEvent{0x1B, 0x01}));
}

// The beginning of a terminfo string waits for the rest, until the input pauses; then the
// built-in decoding has it.
TEST(KeyStrings, BeginningOfAStringWaits) {
  const terminal::KeyStrings strings(std::vector<std::pair<std::string, std::string>>{{"knp", "\x1bO9~"}});
  EXPECT_EQ(strings.decode("\x1bO9", false).consumed, 0u);
  EXPECT_EQ(strings.decode("\x1bO", false).consumed, 0u);
  const auto paused = strings.decode("\x1bO9", true);
  EXPECT_EQ(paused.consumed, 3u);  // SS3 9: no key, as without the entry
  EXPECT_FALSE(paused.key);
  const auto whole = strings.decode("\x1bO9~\x1b[A", false);
  ASSERT_TRUE(whole.key);
  EXPECT_EQ(*whole.key, (KeyEvent{0, 0x51}));
  EXPECT_EQ(whole.consumed, 4u);
}

}  // namespace
