// Speed of the hot paths on the virtual console: a full redraw turn, a line scroll, searches
// that find nothing in documents at the size limits (the worst pattern included), a run of
// typed-ahead Cont keys before an Esc, and screen exports of hostile documents.
#include <benchmark/benchmark.h>

#include "console/virtual_console.h"
#include "export/key_names.h"
#include "export_command.h"
#include "locate/search.h"
#include "support/test_document.h"
#include "viewer/viewer.h"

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

}  // namespace

BENCHMARK_MAIN();
