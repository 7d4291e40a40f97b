// Interface frame costs while the background workers run.
//
// AutosaveFrame/Idle is one headless editor frame on the 24-page book with 50 MB of pictures
// and nothing to save; AutosaveFrame/Starting is the frame that starts an autosave of that
// book (the copy taken on the interface thread and the thread start; the writing happens on
// the worker and is not timed). Goal: under 1 ms more than idle.
//
// FrameDuringPdfExport is one headless frame of the sample book while a 300 dpi PDF export of
// it runs on the worker (restarted, untimed, whenever it finishes): the interface must keep
// its frame time while the worker renders.
#include <chrono>
#include <thread>

#include <benchmark/benchmark.h>

#include "bench/bench_books.h"
#include "core/model/sample_books.h"
#include "ui/app/app_test_support.h"
#include "ui/app/editor_app.h"
#include "ui/app/workers.h"

namespace vx {
namespace {

void wait_for_autosave(testing::HeadlessUi& ui, EditorApp& app) {
  while (app.autosave_running) {
    ui.frame(app);
    if (app.autosave_running) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

void AutosaveFrame(benchmark::State& state) {
  const bool starting = state.range(0) != 0;
  testing::fresh_settings_dir();
  testing::HeadlessUi ui;
  EditorApp app = ui.make_app();
  app.install_project(bench::make_heavy_book(), std::nullopt);
  for (int i = 0; i < 5; ++i) ui.frame(app);  // the page's texture and the layout settle
  for (auto _ : state) {
    if (starting) {
      state.PauseTiming();
      wait_for_autosave(ui, app);
      app.dirty = true;  // unsaved, without a page to render again
      ui.clock.advance(15);
      state.ResumeTiming();
    }
    ui.frame(app);
  }
  wait_for_autosave(ui, app);  // after the timed loop
}
BENCHMARK(AutosaveFrame)->ArgName("starting")->Arg(0)->Unit(benchmark::kMillisecond);
// Each starting frame waits, untimed, for the previous autosave of 50 MB: a fixed count keeps
// the run short.
BENCHMARK(AutosaveFrame)->ArgName("starting")->Arg(1)->Iterations(40)->Unit(benchmark::kMillisecond);

void FrameDuringPdfExport(benchmark::State& state) {
  testing::fresh_settings_dir();
  testing::HeadlessUi ui;
  EditorApp app = ui.make_app();
  for (int i = 0; i < 5; ++i) ui.frame(app);
  ExportRequest request;
  request.output_path = testing::test_files_dir() / "bench_export.pdf";
  request.dpi = 300;
  request.format = ExportFormat::Pdf;
  int exports = 0;
  for (auto _ : state) {
    if (!app.export_running) {
      state.PauseTiming();
      start_export(app, request);
      ++exports;
      state.ResumeTiming();
    }
    ui.frame(app);
  }
  while (app.export_running) {  // after the timed loop
    ui.frame(app);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  state.counters["exports"] = exports;
}
BENCHMARK(FrameDuringPdfExport)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vx
