// The inspector's cost per frame on a busy page, one benchmark per tab, beside a frame that
// draws an empty panel of the same size. Nothing changes in these frames, so no tab may copy
// the book: the difference to the empty frame is the cost of laying out the cards.
#include <benchmark/benchmark.h>

#include "bench/bench_busy_page.h"
#include "core/model/sample_books.h"
#include "imgui.h"
#include "ui/app/app_test_support.h"
#include "ui/app/editor_app.h"
#include "ui/inspector/inspector.h"

namespace vx {
namespace {

// The sample's first page crowded with lettering and strokes, a balloon selected.
ComicProject busy_book() {
  ComicProject book = build_aerolark_sample();
  ComicPage& page = book.pages[0];
  bench::crowd_page(page);
  page.perspective.mode = PerspectiveMode::ThreePoint;
  return book;
}

// One frame with the inspector's panel, drawn by `contents`.
template <class F>
void panel_frame(F&& contents) {
  ImGui::NewFrame();
  ImGui::SetNextWindowPos(ImVec2(1138, 46));
  ImGui::SetNextWindowSize(ImVec2(302, 826));
  ImGui::Begin("charcoal_inspector", nullptr, ImGuiWindowFlags_NoDecoration);
  contents();
  ImGui::End();
  ImGui::Render();
}

void run_tab(benchmark::State& state, std::optional<InspectorTab> tab) {
  testing::fresh_settings_dir();
  testing::HeadlessUi ui;
  EditorApp app = ui.make_app();
  app.install_project(busy_book(), std::nullopt);
  app.selected_element = app.project.pages[0].elements.back().id;
  if (tab) app.inspector_tab = *tab;
  auto draw = [&] {
    if (tab) inspector_ui(app, app.palette, app.ui_lang, true);
  };
  panel_frame(draw);  // first frame: windows and fonts set up
  for (auto _ : state) panel_frame(draw);
  if (app.dirty || !app.undo_stack.empty()) state.SkipWithError("showing the inspector changed the book");
}

void BM_InspectorFrame_EmptyPanel(benchmark::State& s) { run_tab(s, std::nullopt); }
void BM_InspectorFrame_Layers(benchmark::State& s) { run_tab(s, InspectorTab::Layers); }
void BM_InspectorFrame_Brush(benchmark::State& s) { run_tab(s, InspectorTab::Brush); }
void BM_InspectorFrame_PanelsWithBalloon(benchmark::State& s) { run_tab(s, InspectorTab::Panels); }
void BM_InspectorFrame_Guide(benchmark::State& s) { run_tab(s, InspectorTab::Guide); }
BENCHMARK(BM_InspectorFrame_EmptyPanel)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InspectorFrame_Layers)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InspectorFrame_Brush)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InspectorFrame_PanelsWithBalloon)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InspectorFrame_Guide)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vx
