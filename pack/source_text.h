// From an author's file to the text an image carries: the encoding taken or found, tabs, the
// plain reading that shows every '~', and CR LF lines; viewer-pack and the viewer share it.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "charset/code_page.h"

namespace pack {

enum class Encoding { detect, utf8, cp437 };

struct SourceOptions {
  Encoding encoding = Encoding::detect;  // detect: valid UTF-8 beyond ASCII is UTF-8, else code page bytes
  const charset::CodePage* page = &charset::cp437Page();  // UTF-8 becomes its bytes; bytes are its bytes
  bool guessPage = false;       // --codepage auto: bytes the page guessCodePage finds, UTF-8 the first page holding it
  int tabStops = 0;             // 0: a tab stays the byte 0x09
  bool plain = false;           // no markup: every '~' is shown as it stands
  bool titleGiven = true;       // false for a file name as title: cut to fit, never refused
  bool standIns = false;        // a character of the text with no form on the page gets a stand-in
  bool loneCrEndsLine = false;  // a CR without its LF ends a line instead of refusing the text
};

// A place in the file, as FILE:LINE:COLUMN messages name it.
struct SourceFinding {
  size_t line, column;
  std::string message;
};

struct SourceText {
  std::vector<uint8_t> text;                // CR LF lines of the page's bytes
  std::string title;                        // the title in the text's encoding, as the page's bytes
  const charset::CodePage* page = nullptr;  // the page of the bytes: the options', or the one guessed
  bool utf8 = false;                        // the file was read as UTF-8
  std::string error;                        // one line without the file name; empty when the text is usable
  bool titleError = false;                  // the error is the title's, an option value (a usage error)
  std::vector<SourceFinding> unmappable;    // characters with no form on the page (the first few)
  size_t unmappableCount = 0;               // all of them; with stand-ins, all replaced
};

// The most bytes a source file can have and still fit in an image (a code page's byte comes
// from at most three bytes of UTF-8), with a byte-order mark.
inline constexpr uint64_t MaxSourceBytes = 3ull * 59544 + 3;

// Everything up to the image: the error, the unmappable characters (unless they get stand-ins) or
// the title's length refuse it.
SourceText convertSource(std::span<const uint8_t> source, std::string_view title, const SourceOptions& options);

// What stands for a character with no code page 437 form: glibc's transliteration ("EUR" for
// U+20AC, "x" for U+00D7, "..." for U+2026), or "?" where it has none that is plain glyphs.
std::string standIn(char32_t c);

// The bytes with every '~' that would start markup written so that it shows as itself.
std::vector<uint8_t> plainText(std::span<const uint8_t> bytes);

}  // namespace pack
