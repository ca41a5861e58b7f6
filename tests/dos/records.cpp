// Key scripts and screen records in the DOS test driver's formats, and their comparison.
#include "records.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>

#include "charset/cp437.h"
#include "export/key_names.h"

namespace dostest {

namespace {

// Turns key scripts and screen records into little-endian bytes and back, and reports in words
// where two runs part. Words pass through parseScript to become keys with delays, which
// encodeScript lays out; decodeRecords rebuilds a run from its bytes. compareRecords walks two
// runs in step and hands each pair of records to compareOne, which adds screenDiff's picture of
// the cells. The last record of a run is its end record, so the number of recorded key reads is
// the number of records less one, and a run without records cannot be compared.
constexpr size_t ScriptHeader = 8, ScriptEntry = 4;
// Twelve bytes of a record's header carry fields and four are zero; with the cells a record takes
// 16 + 4000 = 4016 bytes.
constexpr size_t FileHeader = 16, RecordHeader = 16, RecordSize = RecordHeader + 4000;

// Low byte first: 34 12 reads as 0x1234. Nothing is range-checked here, so callers compare the
// buffer's size with the layout first.
uint16_t word(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }
void putWord(std::vector<uint8_t>& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}

std::string hex2(unsigned v) {
  char s[8];
  std::snprintf(s, sizeof s, "%02X", v & 0xFF);
  return s;
}

std::string glyphs(const Record& r, int row) {
  std::string out;
  for (int c = 0; c < vocab::Columns; ++c) {
    // A cell is two bytes, character first, hence the factor 2: with 80 columns, row 1 starts at
    // byte 160.
    const uint8_t ch = r.cells[(row * vocab::Columns + c) * 2];
    if (ch == 0)
      out += ' ';
    else
      charset::appendGlyph(out, ch);
  }
  return out;
}

std::string describe(const Record& r) {
  switch (r.kind) {
    case kind::KeyRead: return "waits for a key";
    case kind::End: return "ended with exit code " + std::to_string(r.exitCode);
    case kind::NotStarted: return "could not be started (DOS error " + std::to_string(r.exitCode) + ")";
    case kind::OutOfInput: return "was still running when the keys ran out";
  }
  return "has a record of kind " + std::to_string(r.kind);
}

std::string waitingFor(const KeyScript& script, uint16_t keysRead) {
  // The count of keys taken is also the index of the next one. With three scripted keys, keysRead
  // 1 names key 2, and keysRead 3 gives "Esc 1 after the script".
  if (keysRead < script.keys.size())
    return "key " + std::to_string(keysRead + 1) + " " + keyName(script.keys[keysRead].key);
  return "Esc " + std::to_string(keysRead - script.keys.size() + 1) + " after the script";
}

// Both screens, each differing cell marked: '^' its character differs, 'a' only its attribute.
std::string screenDiff(const Record& a, const Record& b) {
  // Six blanks match the six characters before each row's cells, such as " 5 L |", so the digits
  // stand over columns 0, 10, 20 and so on.
  std::string out = "      ";
  for (int c = 0; c < vocab::Columns; c += 10) out += std::to_string(c / 10) + std::string(9, ' ');
  out += "\n";
  std::vector<std::string> details;
  for (int row = 0; row < vocab::Rows; ++row) {
    std::string marks;
    bool differs = false;
    for (int c = 0; c < vocab::Columns; ++c) {
      const size_t at = static_cast<size_t>(row * vocab::Columns + c) * 2;
      const bool ch = a.cells[at] != b.cells[at], attr = a.cells[at + 1] != b.cells[at + 1];
      marks += ch ? '^' : attr ? 'a' : ' ';
      differs = differs || ch || attr;
      // Only the first 16 differing cells are spelled out below the picture; the marks still cover
      // them all.
      if ((ch || attr) && details.size() < 16) {
        std::string la, lb;
        charset::appendGlyph(la, a.cells[at]);
        charset::appendGlyph(lb, b.cells[at]);
        details.push_back("  row " + std::to_string(row) + " column " + std::to_string(c) + ": linux " +
                          hex2(a.cells[at]) + " '" + la + "' attribute " + hex2(a.cells[at + 1]) + ", dos " +
                          hex2(b.cells[at]) + " '" + lb + "' attribute " + hex2(b.cells[at + 1]));
      }
    }
    char num[8];
    std::snprintf(num, sizeof num, "%2d", row);
    // A row that agrees is printed once, without L or D, from a's cells.
    if (!differs) {
      out += std::string(num) + "   |" + glyphs(a, row) + "|\n";
      continue;
    }
    out += std::string(num) + " L |" + glyphs(a, row) + "|\n";
    out += "   D |" + glyphs(b, row) + "|\n";
    out += "     |" + marks + "|\n";
  }
  for (const auto& d : details) out += d + "\n";
  return out;
}

std::string cursorText(console::CursorPosition c) {
  return "row " + std::to_string(c.row) + " column " + std::to_string(c.column);
}

// Empty when the two records show the same; else what differs, the screens included.
std::string compareOne(const Record& a, const Record& b) {
  std::string out;
  if (a.kind != b.kind) out += "  linux " + describe(a) + ", dos " + describe(b) + "\n";
  // The field is an exit code only in End records; for NotStarted it holds the DOS error.
  if (a.kind == kind::End && b.kind == kind::End && a.exitCode != b.exitCode)
    out += "  exit code: linux " + std::to_string(a.exitCode) + ", dos " + std::to_string(b.exitCode) + "\n";
  if (a.videoMode != b.videoMode)
    out += "  video mode: linux " + hex2(a.videoMode) + ", dos " + hex2(b.videoMode) + "\n";
  // Cursor and cells are compared only when both modes are 80-column text; otherwise the
  // differences found so far are the whole answer.
  if (!textMode80(a.videoMode) || !textMode80(b.videoMode)) return out;
  if (a.cursor != b.cursor) out += "  cursor: linux " + cursorText(a.cursor) + ", dos " + cursorText(b.cursor) + "\n";
  // The screens are also added when the cells agree but something above differs, to show where the
  // program stood.
  if (a.cells != b.cells || !out.empty()) out += screenDiff(a, b);
  return out;
}

std::string quoted(const std::string& s) {
  std::string out = "\"";
  for (unsigned char c : s) {
    // Quotes and backslashes are escaped too, so the result reads only one way: a line feed
    // becomes \x0A and a quote \x22.
    if (c < 0x20 || c >= 0x7F || c == '"' || c == '\\')
      out += "\\x" + hex2(c);
    else
      out += static_cast<char>(c);
  }
  return out + "\"";
}

}  // namespace

ParsedScript parseScript(std::string_view words) {
  ParsedScript out;
  uint16_t delay = 0;
  // A delay belongs to the next key alone: "+20 Esc Enter" gives Esc 20 ticks and Enter none. Of
  // two delays in a row the later counts, and one after the last key is dropped.
  auto add = [&](console::KeyEvent k) {
    out.keys.push_back({k, delay});
    delay = 0;
  };
  size_t i = 0;
  while (i < words.size()) {
    if (words[i] == ' ') {
      ++i;
      continue;
    }
    size_t end = std::min(words.find(' ', i), words.size());
    // Quoted text may contain spaces, so the word runs to the closing quote, or to the end of the
    // input when there is none.
    if (words[i] == '\'') {
      const size_t close = words.find('\'', i + 1);
      end = close == std::string_view::npos ? words.size() : close + 1;
    }
    const std::string_view w = words.substr(i, end - i);
    i = end;
    if (w.size() > 1 && w[0] == '+' && w.find_first_not_of("0123456789", 1) == std::string_view::npos) {
      delay = static_cast<uint16_t>(std::min(std::stoul(std::string(w.substr(1))), 0xFFFFul));
    } else if (w.size() == 5 && w[0] == '#' &&
               w.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string_view::npos) {
      // The character is the high byte: #0054 becomes character 0 with scan code 54h.
      const unsigned v = static_cast<unsigned>(std::stoul(std::string(w.substr(1)), nullptr, 16));
      add({static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)});
    } else {
      const exports::KeyNames named = exports::parseKeyNames(w);
      // One bad word voids the whole script: the keys gathered so far are cleared, so a caller
      // never gets half of it.
      if (!named.error.empty() || named.keys.empty()) {
        out.error = std::string(w);
        out.keys.clear();
        return out;
      }
      for (const auto& k : named.keys) add(k);
    }
  }
  return out;
}

std::vector<uint8_t> encodeScript(const KeyScript& script) {
  std::vector<uint8_t> b = {'V', 'K', 'E', 'Y', script.videoMode, 0};
  putWord(b, static_cast<uint16_t>(script.keys.size()));
  for (const auto& k : script.keys) {
    b.push_back(k.key.character);
    b.push_back(k.key.scan);
    putWord(b, k.delay);
  }
  return b;
}

std::optional<KeyScript> decodeScript(const std::vector<uint8_t>& b) {
  if (b.size() < ScriptHeader || std::memcmp(b.data(), "VKEY", 4) != 0) return std::nullopt;
  KeyScript s;
  s.videoMode = b[4];
  const size_t n = word(b, 6);
  // Two keys need 8 + 2 * 4 = 16 bytes. Bytes after the last entry are tolerated here, unlike in
  // decodeRecords.
  if (b.size() < ScriptHeader + n * ScriptEntry) return std::nullopt;
  for (size_t i = 0; i < n; ++i) {
    const size_t at = ScriptHeader + i * ScriptEntry;
    s.keys.push_back({{b[at], b[at + 1]}, word(b, at + 2)});
  }
  return s;
}

std::vector<uint8_t> encodeRecords(const RecordFile& f) {
  std::vector<uint8_t> b = {'V', 'R', 'E', 'C'};
  // Cut before the header is written, so that the length stored there matches the bytes that
  // follow.
  const std::string printed = f.printed.substr(0, MaxPrinted);
  putWord(b, static_cast<uint16_t>(f.records.size()));
  putWord(b, f.dropped);
  putWord(b, static_cast<uint16_t>(printed.size()));
  putWord(b, 1);
  putWord(b, f.capacity);
  putWord(b, f.idleCalls);
  // The magic and six words already make 16 bytes, so this adds nothing now; it holds the header
  // at its fixed size.
  b.resize(FileHeader, 0);
  b.insert(b.end(), printed.begin(), printed.end());
  for (const Record& r : f.records) {
    b.insert(b.end(), {r.kind, r.videoMode, r.cursor.row, r.cursor.column, r.exitCode, r.exitType});
    putWord(b, r.keysRead);
    putWord(b, static_cast<uint16_t>(r.tick));
    putWord(b, static_cast<uint16_t>(r.tick >> 16));
    b.resize(b.size() + 4, 0);
    b.insert(b.end(), r.cells.begin(), r.cells.end());
  }
  return b;
}

std::optional<RecordFile> decodeRecords(const std::vector<uint8_t>& b) {
  if (b.size() < FileHeader || std::memcmp(b.data(), "VREC", 4) != 0) return std::nullopt;
  RecordFile f;
  const size_t n = word(b, 4), printed = word(b, 8);
  f.dropped = word(b, 6);
  f.capacity = word(b, 12);
  f.idleCalls = word(b, 14);
  // The size must match exactly: two records and five printed bytes make 16 + 5 + 2 * 4016 = 8053.
  // The unchecked reads below depend on it.
  if (b.size() != FileHeader + printed + n * RecordSize) return std::nullopt;
  f.printed.assign(b.begin() + FileHeader, b.begin() + static_cast<long>(FileHeader + printed));
  for (size_t i = 0; i < n; ++i) {
    const size_t at = FileHeader + printed + i * RecordSize;
    Record r;
    r.kind = b[at];
    r.videoMode = b[at + 1];
    r.cursor = {b[at + 2], b[at + 3]};
    r.exitCode = b[at + 4];
    r.exitType = b[at + 5];
    r.keysRead = word(b, at + 6);
    r.tick = word(b, at + 8) | static_cast<uint32_t>(word(b, at + 10)) << 16;
    std::copy_n(b.begin() + static_cast<long>(at + RecordHeader), r.cells.size(), r.cells.begin());
    f.records.push_back(r);
  }
  // compareRecords subtracts one from the record count and calls back(), so an empty list is
  // refused here.
  if (f.records.empty()) return std::nullopt;
  return f;
}

std::string compareRecords(const RecordFile& linuxRun, const RecordFile& dosRun, const KeyScript& script) {
  const size_t linuxReads = linuxRun.records.size() - 1, dosKept = dosRun.records.size() - 1;
  // Dropped reads did happen, so they count towards the total, but they have no screens to
  // compare.
  const size_t dosReads = dosKept + dosRun.dropped;
  for (size_t i = 0; i < std::min(linuxReads, dosKept); ++i) {
    const Record &a = linuxRun.records[i], &b = dosRun.records[i];
    if (std::string d = compareOne(a, b); !d.empty())
      return "screens differ at key read " + std::to_string(i + 1) + ", waiting for " + waitingFor(script, a.keysRead) +
             " (tick: linux " + std::to_string(a.tick) + ", dos " + std::to_string(b.tick) + ")\n" + d;
  }
  if (linuxReads != dosReads) {
    const size_t at = std::min(linuxReads, dosReads);
    std::string out = "linux read " + std::to_string(linuxReads) + " keys, dos " + std::to_string(dosReads) + "\n";
    const Record& a = at < linuxReads ? linuxRun.records[at] : linuxRun.records.back();
    // The DOS record at this point may be among the dropped. With 5 Linux reads, 3 kept and 4
    // dropped, at is 5 of 7 and no pair is shown; with 9 Linux reads, at is 7 and the DOS end
    // record is used.
    if (at < dosKept || at == dosReads) {
      const Record& b = at < dosKept ? dosRun.records[at] : dosRun.records.back();
      out += "after " + std::to_string(at) + " keys, linux " + describe(a) + ", dos " + describe(b) + "\n" +
             compareOne(a, b);
    }
    return out;
  }
  // The read counts agree here, so the end records are compared even if some DOS reads were
  // dropped.
  if (std::string d = compareOne(linuxRun.records.back(), dosRun.records.back()); !d.empty())
    return "the screens after the end differ\n" + d;
  if (linuxRun.printed != dosRun.printed)
    return "printed through DOS: linux " + quoted(linuxRun.printed) + ", dos " + quoted(dosRun.printed) + "\n";
  return {};
}

std::string showRecords(const RecordFile& file) {
  std::string out;
  for (const Record& r : file.records) {
    out += "after " + std::to_string(r.keysRead) + " keys, tick " + std::to_string(r.tick) + ", mode " +
           hex2(r.videoMode) + ", cursor " + cursorText(r.cursor) + ": the program " + describe(r) + "\n";
    for (int row = 0; row < vocab::Rows; ++row) out += "   |" + glyphs(r, row) + "|\n";
  }
  out += "printed: " + quoted(file.printed) + ", dropped " + std::to_string(file.dropped) + ", idle calls " +
         std::to_string(file.idleCalls) + "\n";
  return out;
}

std::string keyName(console::KeyEvent key) {
  // Both bytes form the lookup key, since either alone is ambiguous: Ctrl+S and Alt+S share scan
  // code 1Fh, and the arrows share character 0.
  static const std::map<std::pair<uint8_t, uint8_t>, std::string> names = {
      {{0x1B, 0x01}, "Esc"},    {{0x0D, 0x1C}, "Enter"}, {{0x20, 0x39}, "Space"},  {{0x08, 0x0E}, "Backspace"},
      {{0, 0x48}, "Up"},        {{0, 0x50}, "Down"},     {{0, 0x4B}, "Left"},      {{0, 0x4D}, "Right"},
      {{0, 0x47}, "Home"},      {{0, 0x4F}, "End"},      {{0, 0x49}, "PgUp"},      {{0, 0x51}, "PgDn"},
      {{0, 0x52}, "Ins"},       {{0, 0x53}, "Del"},      {{0x13, 0x1F}, "Ctrl+S"}, {{0, 0x1F}, "Alt+S"},
      {{0x15, 0x16}, "Ctrl+U"}, {{0, 0x16}, "Alt+U"},
  };
  if (auto it = names.find({key.character, key.scan}); it != names.end()) return it->second;
  // Scan codes 3Bh to 44h are consecutive, so 3Bh - 3Ah gives F1 and 44h gives F10.
  if (key.character == 0 && key.scan >= 0x3B && key.scan <= 0x44) return "F" + std::to_string(key.scan - 0x3A);
  if (key.character > 0x20 && key.character < 0x7F) return std::string("'") + static_cast<char>(key.character) + "'";
  // What has no name comes out in the "#CCSS" form that parseScript reads back.
  return "#" + hex2(key.character) + hex2(key.scan);
}

}  // namespace dostest
