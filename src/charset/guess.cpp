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

// The class of each byte on a page: ASCII letters are Latin letters on every page.
struct Classes {
  uint8_t of[256] = {};
  explicit Classes(size_t page) {
    for (int b = 'A'; b <= 'Z'; ++b) of[b] = Latin | Upper;
    for (int b = 'a'; b <= 'z'; ++b) of[b] = Latin | Lower;
    for (int b = 0x80; b < 0x100; ++b) of[b] = generatedClasses[page][b - 0x80];
  }
};

bool isLetter(uint8_t c) { return (c & ScriptMask) != 0 && (c & ScriptMask) != Drawing; }

// The stretches of the text that hold a byte beyond ASCII, cut at the ASCII bytes that are no
// letter: no page reads those as a letter, so what lies between them scores apart, and a
// stretch of ASCII alone scores nothing on every page.
std::vector<std::span<const uint8_t>> stretchesBeyondAscii(std::span<const uint8_t> text) {
  std::vector<std::span<const uint8_t>> out;
  size_t start = 0;
  bool high = false;
  for (size_t i = 0; i <= text.size(); ++i) {
    const uint8_t b = i < text.size() ? text[i] : 0;
    if (b >= 0x80 || (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z')) {
      high |= b >= 0x80;
      continue;
    }
    if (high) out.push_back(text.subspan(start, i - start));
    start = i + 1;
    high = false;
  }
  return out;
}

// For the bytes beyond ASCII: plus one for each that reads as part of a plausible word, minus one
// for each in an implausible word (two scripts, a capital after a small letter, a Latin word with
// no ASCII letter) or glued to a word as a sign.
long score(const Classes& classes, std::span<const uint8_t> text) {
  const auto classAt = [&](uint8_t b) { return classes.of[b]; };
  long total = 0;
  for (size_t i = 0; i < text.size();) {
    const uint8_t c = classAt(text[i]);
    if (!isLetter(c)) {
      if (text[i] >= 0x80) {
        const bool before = i > 0 && isLetter(classAt(text[i - 1]));
        const bool after = i + 1 < text.size() && isLetter(classAt(text[i + 1]));
        if (before || after) --total;
      }
      ++i;
      continue;
    }
    size_t high = 0, ascii = 0;
    bool plausible = true;
    uint8_t script = c & ScriptMask, previous = 0;
    for (; i < text.size(); ++i) {
      const uint8_t k = classAt(text[i]);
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
  if (beyondAscii == 0) return {};
  const std::span<const CodePage> pages = codePages();
  const std::vector<std::span<const uint8_t>> stretches = stretchesBeyondAscii(bytes);
  std::vector<long> scores;
  for (size_t p = 0; p < pages.size(); ++p) {
    const Classes classes(p);
    long total = 0;
    for (std::span<const uint8_t> stretch : stretches) total += score(classes, stretch);
    scores.push_back(total);
  }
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
