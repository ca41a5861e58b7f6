// The code page guess: every page reads the text's words, the one that reads them best wins.
#include "charset/guess.h"

#include <algorithm>
#include <vector>

#include "charset/code_page.h"
#include "charset/page_class.h"

namespace charset {

extern const uint8_t generatedClasses[][128];  // for each page, the class of each byte from 0x80

namespace {

using namespace pageclass;

// The class of a byte on the page: ASCII letters are Latin letters on every page.
uint8_t classAt(const CodePage& page, uint8_t b) {
  if (b >= 'A' && b <= 'Z') return Latin | Upper;
  if (b >= 'a' && b <= 'z') return Latin | Lower;
  return b >= 0x80 ? generatedClasses[&page - codePages().data()][b - 0x80] : 0;
}

bool isLetter(uint8_t c) { return (c & ScriptMask) != 0 && (c & ScriptMask) != Drawing; }

// For the bytes beyond ASCII: plus one for each that reads as part of a plausible word, minus one
// for each in an implausible word (two scripts, a capital after a small letter, a Latin word with
// no ASCII letter) or glued to a word as a sign.
long score(const CodePage& page, std::span<const uint8_t> text) {
  long total = 0;
  for (size_t i = 0; i < text.size();) {
    const uint8_t c = classAt(page, text[i]);
    if (!isLetter(c)) {
      if (text[i] >= 0x80) {
        const bool before = i > 0 && isLetter(classAt(page, text[i - 1]));
        const bool after = i + 1 < text.size() && isLetter(classAt(page, text[i + 1]));
        if (before || after) --total;
      }
      ++i;
      continue;
    }
    size_t high = 0, ascii = 0;
    bool plausible = true;
    uint8_t script = c & ScriptMask, previous = 0;
    for (; i < text.size(); ++i) {
      const uint8_t k = classAt(page, text[i]);
      if (!isLetter(k)) break;
      high += text[i] >= 0x80;
      ascii += text[i] < 0x80;
      if ((k & ScriptMask) != script) plausible = false;
      if ((k & Upper) && (previous & Lower)) plausible = false;
      previous = k;
    }
    // A word of the Latin script holds letters of ASCII too: "été", "où"; not "Öìàì".
    if (script == Latin && ascii == 0 && high > 1) plausible = false;
    total += plausible ? static_cast<long>(high) : -static_cast<long>(high);
  }
  return total;
}

}  // namespace

CodePageGuess guessCodePage(std::span<const uint8_t> bytes) {
  bool present[256] = {};
  long beyondAscii = 0;
  for (uint8_t b : bytes) {
    present[b] = true;
    beyondAscii += b >= 0x80;
  }
  const std::span<const CodePage> pages = codePages();
  std::vector<long> scores;
  for (const CodePage& page : pages) scores.push_back(score(page, bytes));
  size_t best = 0;
  for (size_t p = 1; p < pages.size(); ++p)
    if (scores[p] > scores[best]) best = p;
  if (beyondAscii == 0 || scores[best] <= 0) return {};
  // The runner-up among the pages that show these bytes otherwise: a page that shows every byte of
  // the text as the best one does is no rival.
  long rival = -beyondAscii;
  bool rivalFound = false;
  for (size_t p = 0; p < pages.size(); ++p) {
    bool differs = false;
    for (int b = 0x80; b < 0x100 && !differs; ++b) differs = present[b] && pages[p].glyphs[b] != pages[best].glyphs[b];
    if (differs) {
      rival = rivalFound ? std::max(rival, scores[p]) : scores[p];
      rivalFound = true;
    }
  }
  const double margin = static_cast<double>(scores[best] - std::max(rival, 0L)) / static_cast<double>(beyondAscii);
  return {pages[best].number, std::clamp(margin, 0.0, 1.0)};
}

}  // namespace charset
