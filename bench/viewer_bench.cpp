// Speed of the hot paths on the virtual console: a full redraw turn, a line scroll, searches
// that find nothing in documents at the size limits (the worst pattern included), a run of
// typed-ahead Cont keys before an Esc, screen exports of hostile documents, and the PNG export's
// size and time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <span>

#include "console/virtual_console.h"
#include "export/key_names.h"
#include "export/zlib_deflate.h"
#include "export_command.h"
#include "locate/search.h"
#include "support/png_check.h"
#include "support/test_document.h"
#include "viewer/viewer.h"

extern const unsigned char builtinImage[];
extern const unsigned long builtinImageSize;

namespace {

using vocab::Entry;

// 80-column lines with a colour code every 16 characters.
std::string colouredText(int lines) {
  std::string text;
  for (int i = 0; i < lines; ++i) {
    for (int k = 0; k < 5; ++k) text += "~1" + std::string(1, "ABCDE"[k]) + "0123456789abcdef";
    text += "\n";
  }
  return text;
}

void BM_RedrawTurn(benchmark::State& state) {
  console::VirtualConsole console;
  console.setOperationBudget(UINT64_MAX);  // a benchmark runs far past the budget that catches a spin
  viewer::Viewer viewer(console, testing_support::makeDocument(colouredText(100)));
  viewer.screen.checkVideoMode();
  for (auto _ : state) {
    vocab::Turn next = viewer.step({Entry::redrawTurn});
    next = viewer.step(next);  // statusTurn: the Row/Col digits and the status row
    benchmark::DoNotOptimize(next);
  }
}
BENCHMARK(BM_RedrawTurn);

void BM_LineScroll(benchmark::State& state) {
  console::VirtualConsole console;
  console.setOperationBudget(UINT64_MAX);  // a benchmark runs far past the budget that catches a spin
  viewer::Viewer viewer(console, testing_support::makeDocument(colouredText(600)));
  viewer.screen.checkVideoMode();
  for (auto _ : state) {
    // A directive's one-line move, without the redraw after it: the scroll and one drawn line.
    if (viewer.view.topLine >= 550) viewer.view.topLine = 0;
    viewer.view.topLine = static_cast<int16_t>(viewer.view.topLine + 1);
    viewer.screen.scrollBodyUp(viewer.view.textAttribute);
    viewer.view.drawRow = 23;
    benchmark::DoNotOptimize(viewer.renderer.drawLine(viewer.doc.lineStart(viewer.view.topLine + 22)));
  }
}
BENCHMARK(BM_LineScroll);

void BM_SearchFindingNothing(benchmark::State& state) {
  // At the size limit: 14,884 lines of two bytes, and one line to fill the rest.
  std::string text;
  for (int i = 0; i < 1350; ++i) text += std::string(39, 'a' + i % 26) + "\n";
  document::DocumentImage doc = testing_support::makeDocument(text);
  vocab::ViewState view;
  input::InputField field{63};
  uint16_t length = 0;
  const locate::SearchContext search{doc, view, field, length};
  state.counters["text bytes"] = doc.textLength;
  for (auto _ : state) {
    field.set("needle");
    view.topLine = 5;
    locate::searchFrom(search);
    benchmark::DoNotOptimize(view.topLine);
  }
}
BENCHMARK(BM_SearchFindingNothing);

// One search of `pattern` from line 1 through the whole document, which holds it nowhere.
void searchWholeDocument(benchmark::State& state, const std::string& text, const std::string& pattern) {
  document::DocumentImage doc = testing_support::makeDocument(text);
  vocab::ViewState view;
  input::InputField field{63};
  uint16_t length = 0;
  const locate::SearchContext search{doc, view, field, length};
  state.counters["text bytes"] = doc.textLength;
  state.counters["lines"] = doc.lineCount - 1;
  for (auto _ : state) {
    field.set(pattern);
    view.topLine = 1;
    locate::searchFrom(search);
    benchmark::DoNotOptimize(view.topLine);
  }
}

// The worst pattern for a scan that restarts after every partial match: 61 letters that match
// everywhere and one that never does, over the longest line the image can hold.
const std::string worstPattern = std::string(61, 'a') + "b";
std::string longestLine() { return "x\n" + std::string(59500, 'A') + "\n"; }

void BM_SearchWorstPattern(benchmark::State& state) { searchWholeDocument(state, longestLine(), worstPattern); }
BENCHMARK(BM_SearchWorstPattern);

// The most lines an image can hold (14,885 entries): the cost of each line's start.
void BM_SearchMostLines(benchmark::State& state) {
  std::string text;
  for (int i = 0; i < 14884; ++i) text += "\n";
  searchWholeDocument(state, text, worstPattern);
}
BENCHMARK(BM_SearchMostLines);

// 3,000 pasted 'c' keys (Cont) over the worst document, then Esc: how long until Esc is seen.
void BM_TypedAheadContThenEsc(benchmark::State& state) {
  const document::DocumentImage doc = testing_support::makeDocument(longestLine());
  for (auto _ : state) {
    console::VirtualConsole console;
    console.setOperationBudget(UINT64_MAX);  // a benchmark runs far past the budget that catches a spin
    viewer::Viewer viewer(console, doc);
    console.pushKey({'f', 0x21});
    for (char c : worstPattern) console.pushKey(c == 'b' ? console::KeyEvent{'b', 0x30} : console::KeyEvent{'a', 0x1E});
    console.pushKey({0x0D, 0x1C});
    for (int k = 0; k < 3000; ++k) console.pushKey({'c', 0x2E});
    console.pushKey({0x1B, 0x01});
    viewer.run();
    if (!console.terminated()) state.SkipWithError("Esc was not reached");
  }
}
BENCHMARK(BM_TypedAheadContThenEsc)->Unit(benchmark::kMillisecond)->Iterations(1);

// Documents near the 64 KB limit that keep the viewer drawing with no key between, each meant
// to cost the most per drawing; an export of any of them must take well under a second.
std::string hostileDocument(int kind) {
  std::string text;
  switch (kind) {
    case 0:  // each line asks for a timed run and searches for the next: 4,700 lines, 56 KB
      for (int i = 0; i < 4700; ++i) text += "~/S~/{z}\n";
      break;
    case 1:  // one line of 9,850 anchors, each jump drawing the rest of the line again
      for (int i = 0; i < 9850; ++i) text += "~#1~/1";
      text += "\n";
      break;
    default: {  // each page's search wraps round the whole text to the line before
      int lines = 1;
      while (text.size() < 45000) {
        char line[40];
        std::snprintf(line, sizeof line, "~/{#%d#}#%d#\n", lines - 1, lines);
        text += line;
        ++lines;
      }
      text = "~/{#" + std::to_string(lines - 1) + "#}\n" + text;
    }
  }
  return text;
}

void BM_ExportHostile(benchmark::State& state) {
  const document::DocumentImage doc = testing_support::makeDocument(hostileDocument(static_cast<int>(state.range(0))));
  const std::string format = state.range(1) ? "png" : "txt";
  // Every key that starts a drawing again from the top, and one that starts a timed run.
  const std::vector<console::KeyEvent> keys = exports::parseKeyNames("End Home F1 Ctrl+S").keys;
  state.counters["text bytes"] = doc.textLength;
  for (auto _ : state) benchmark::DoNotOptimize(viewer_main::exportScreen(doc, format, keys));
}
BENCHMARK(BM_ExportHostile)
    ->ArgNames({"document", "png"})
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Unit(benchmark::kMillisecond);

// PNG's filter `type` (0 none, 1 left, 2 up, 3 average, 4 Paeth) of a row of one byte a step.
std::vector<uint8_t> filteredRow(int type, std::span<const uint8_t> row, std::span<const uint8_t> above) {
  std::vector<uint8_t> out = {static_cast<uint8_t>(type)};
  for (size_t i = 0; i < row.size(); ++i) {
    const int a = i ? row[i - 1] : 0, b = above[i], c = i ? above[i - 1] : 0, p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    const int predicted[] = {0, a, b, (a + b) / 2, pa <= pb && pa <= pc ? a : pb <= pc ? b : c};
    out.push_back(static_cast<uint8_t>(row[i] - predicted[type]));
  }
  return out;
}

// The rows of unfiltered scanlines filtered with `type`, or with libpng's choice for each (-1):
// the type whose bytes, taken as signed, have the least sum of absolute values.
std::vector<uint8_t> filtered(const std::vector<uint8_t>& scanlines, size_t height, int type) {
  const size_t stride = scanlines.size() / height;
  const auto cost = [](const std::vector<uint8_t>& r) {
    long sum = 0;
    for (size_t i = 1; i < r.size(); ++i) sum += r[i] < 128 ? r[i] : 256 - r[i];
    return sum;
  };
  std::vector<uint8_t> out, above(stride - 1, 0);
  for (size_t y = 0; y < height; ++y) {
    const std::span<const uint8_t> row(&scanlines[y * stride + 1], stride - 1);
    std::vector<uint8_t> best = filteredRow(std::max(type, 0), row, above);
    for (int t = 1; type < 0 && t <= 4; ++t)
      if (std::vector<uint8_t> next = filteredRow(t, row, above); cost(next) < cost(best)) best = std::move(next);
    out.insert(out.end(), best.begin(), best.end());
    above.assign(row.begin(), row.end());
  }
  return out;
}

// The tour's first screen as `viewer --export png` makes it (level 9), as the site's thumbnails
// (3), at zlib's default (6) and stored (0): the file's bytes; at level 9 also its pixels' bytes as
// a share of zlib's at 9 on the same pixels through PNG's filters, with the best one filter for
// every row and with libpng's choice a row (1 or less: as small or smaller).
void BM_ExportPng(benchmark::State& state) {
  const document::DocumentImage doc = *document::readImage({builtinImage, builtinImageSize}, "the tour").image;
  const int level = static_cast<int>(state.range(0));
  std::vector<uint8_t> png;
  for (auto _ : state) benchmark::DoNotOptimize(png = viewer_main::exportScreen(doc, "png", {}, level));
  state.counters["bytes"] = static_cast<double>(png.size());
  if (level != exports::PngLevel) return;
  const testing_support::ReadPng read = testing_support::readPng(png);
  bool unfiltered = read.fault.empty();
  for (size_t y = 0; unfiltered && y < read.height; ++y)
    unfiltered = read.scanlines[y * read.scanlines.size() / read.height] == 0;
  if (!unfiltered) return state.SkipWithError("the export's rows are not the unfiltered pixels");
  size_t best = SIZE_MAX;
  for (int type = 0; type <= 4; ++type)
    best = std::min(best, exports::zlibDeflate(filtered(read.scanlines, read.height, type), exports::PngLevel).size());
  const size_t leastSum = exports::zlibDeflate(filtered(read.scanlines, read.height, -1), exports::PngLevel).size();
  state.counters["of best filters"] = static_cast<double>(read.pixelBytes) / static_cast<double>(best);
  state.counters["of libpng's choice"] = static_cast<double>(read.pixelBytes) / static_cast<double>(leastSum);
}
BENCHMARK(BM_ExportPng)->ArgName("level")->Arg(0)->Arg(3)->Arg(6)->Arg(9)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
