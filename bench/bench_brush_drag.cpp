// The shown frame while a Brush slider is dragged, through EditorApp, on the sample book and on
// a crowded page. The reference beside each writes the preferences file on every frame of the
// drag, as the program once did; the program itself writes it when the slider is let go (the
// clock stands still here, so never within a few seconds of holding).
#include <benchmark/benchmark.h>

#include "bench/bench_busy_page.h"
#include "core/model/sample_books.h"
#include "imgui.h"
#include "ui/app/app_test_support.h"
#include "ui/app/editor_app.h"

namespace vx {
namespace {

enum class Shape { Sample, CrowdedPage };

ComicProject book_of(Shape shape) {
  ComicProject book = build_aerolark_sample();
  if (shape == Shape::CrowdedPage) bench::crowd_page(book.pages[0]);
  return book;
}

void run_drag(benchmark::State& state, Shape shape, bool write_every_frame) {
  testing::fresh_settings_dir();
  testing::HeadlessUi ui;
  EditorApp app = ui.make_app();
  app.install_project(book_of(shape), std::nullopt);
  app.inspector_tab = InspectorTab::Brush;
  for (int i = 0; i < 3; ++i) ui.frame(app);
  const ProbedWidget* slider = ui.probe.find("Size##brush_size");
  if (!slider) {
    state.SkipWithError("no Size slider");
    return;
  }
  ImGuiIO& io = ImGui::GetIO();
  const ImVec2 at(slider->min.x + (slider->max.x - slider->min.x) * 0.6f, slider->center().y);
  io.MousePos = at;
  ui.frame(app);
  io.MouseDown[0] = true;
  ui.frame_keeping_buttons(app);
  float step = 1;
  for (auto _ : state) {
    step = -step;  // back and forth: the size changes on every frame
    io.MousePos = ImVec2(at.x + 2 * step, at.y);
    ui.frame_keeping_buttons(app);
    if (write_every_frame) save_prefs(app.prefs);
  }
  io.MouseDown[0] = false;
  ui.frame_keeping_buttons(app);
  if (load_prefs().brush != app.brush) state.SkipWithError("the file does not hold the brush after the drag");
}

void BM_BrushDragFrame_Sample(benchmark::State& s) { run_drag(s, Shape::Sample, false); }
void BM_BrushDragFrame_Sample_WritingEveryFrame(benchmark::State& s) { run_drag(s, Shape::Sample, true); }
void BM_BrushDragFrame_CrowdedPage(benchmark::State& s) { run_drag(s, Shape::CrowdedPage, false); }
void BM_BrushDragFrame_CrowdedPage_WritingEveryFrame(benchmark::State& s) { run_drag(s, Shape::CrowdedPage, true); }
BENCHMARK(BM_BrushDragFrame_Sample)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BrushDragFrame_Sample_WritingEveryFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BrushDragFrame_CrowdedPage)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BrushDragFrame_CrowdedPage_WritingEveryFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vx
