// Pasting text as the user waits for it: EditorApp::paste_clipboard and the frame that shows
// the new element, for 1 MB and 50 MB of text. CopyText beside it only copies the same bytes
// (what the size itself costs). PasteAction times the paste alone, without the frame.
#include <chrono>
#include <string>

#include <benchmark/benchmark.h>

#include "ui/app/app_test_support.h"

namespace vx {
namespace {

std::string make_text(size_t bytes) {
  std::string text;
  text.reserve(bytes + 64);
  while (text.size() < bytes) text += "Some words of lettering, and a few more of them. ";
  return text;
}

void PasteAndShow(benchmark::State& state, bool with_frame) {
  const std::string text = make_text(static_cast<size_t>(state.range(0)) << 20);
  testing::fresh_settings_dir();
  for (auto _ : state) {
    testing::HeadlessUi ui;
    EditorApp app = ui.make_app();
    app.install_project(ComicProject::create("Paste"), std::nullopt);
    ui.frame(app);
    ui.desktop.clipboard_text = text;
    auto start = std::chrono::steady_clock::now();
    app.paste_clipboard();
    if (with_frame) ui.frame(app);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (app.project.pages[0].elements.empty()) state.SkipWithError("nothing pasted");
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}

void PasteText(benchmark::State& state) { PasteAndShow(state, true); }
BENCHMARK(PasteText)->Arg(1)->Arg(50)->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();

void PasteAction(benchmark::State& state) { PasteAndShow(state, false); }
BENCHMARK(PasteAction)->Arg(1)->Arg(50)->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();

void CopyText(benchmark::State& state) {
  const std::string text = make_text(static_cast<size_t>(state.range(0)) << 20);
  for (auto _ : state) {
    std::string copy = text;
    benchmark::DoNotOptimize(copy.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(CopyText)->Arg(1)->Arg(50)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace vx
