// The files the DOS test driver and the Linux side share: key scripts and screen records.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"

namespace dostest {

// A scripted key: available `delay` BIOS ticks after the previous key was taken (or the start).
struct ScriptKey {
  console::KeyEvent key;
  uint16_t delay = 0;
};

struct KeyScript {
  uint8_t videoMode = 3;  // set before the program starts
  std::vector<ScriptKey> keys;
};

// Words as in "PgDn +20 Esc 'abc' Enter #0054": key names, typed text in quotes, "+N" for a
// delay of N ticks before the next key, and "#CCSS" for a key by its character and scan code.
// Empty with `error` naming the word that is none of these.
struct ParsedScript {
  std::vector<ScriptKey> keys;
  std::string error;
};
ParsedScript parseScript(std::string_view words);

std::vector<uint8_t> encodeScript(const KeyScript& script);
std::optional<KeyScript> decodeScript(const std::vector<uint8_t>& bytes);

// Once the script is used up the driver hands out this many Escs, then none.
inline constexpr int ExtraEscapes = 8;

namespace kind {
inline constexpr uint8_t KeyRead = 1, End = 2, NotStarted = 3, OutOfInput = 4;
}

struct Record {
  uint8_t kind = 0;
  uint8_t videoMode = 0;
  console::CursorPosition cursor;
  uint8_t exitCode = 0, exitType = 0;
  uint16_t keysRead = 0;  // keys taken before this record
  uint32_t tick = 0;
  std::array<uint8_t, 4000> cells{};  // character, attribute, row by row as in video memory
};

struct RecordFile {
  std::vector<Record> records;  // the end record last
  uint16_t dropped = 0;         // key reads the driver had no room to record
  uint16_t capacity = 0;        // key-read records the driver had room for (0: no limit)
  uint16_t idleCalls = 0;       // INT 2Fh AX=1680h calls: the program gave its time slice away
  std::string printed;          // what the program printed through DOS, up to MaxPrinted bytes
};

inline constexpr size_t MaxPrinted = 2048;

std::vector<uint8_t> encodeRecords(const RecordFile& file);
std::optional<RecordFile> decodeRecords(const std::vector<uint8_t>& bytes);

// The 80x25 text modes whose cells both sides can show; other modes compare no cells.
inline bool textMode80(uint8_t mode) { return mode == 2 || mode == 3 || mode == 7; }

// Empty when the Linux and DOS records agree; otherwise a readable account of the first
// difference, with both screens and the differing cells marked.
std::string compareRecords(const RecordFile& linuxRun, const RecordFile& dosRun, const KeyScript& script);

std::string keyName(console::KeyEvent key);

// Every record of a file as text: what the program did, the cursor and the screen.
std::string showRecords(const RecordFile& file);

}  // namespace dostest
