// Speed of the hot paths on the virtual console: a full redraw turn, a line scroll, and a
// search that finds nothing in a document at the size limit.
#include <benchmark/benchmark.h>

#include "console/virtual_console.h"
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

}  // namespace

BENCHMARK_MAIN();
