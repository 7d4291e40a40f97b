// A brush stroke on the canvas: from the release of the button to the canvas showing the
// stroke (the commit with its undo snapshot, the page rendered again at 72 dpi, its pixels
// unpremultiplied and handed to the texture backend), on the busy benchmark page, beside the
// floor of one source-over composite of a page-sized raster. Goal: under 8 ms, half a 60 Hz
// frame. And the preview drawn every frame while a 2,000-point stroke is recorded (goal:
// under 1 ms).
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>

#include "bench/bench_busy_page.h"
#include "core/export/page_renderer.h"
#include "imgui.h"
#include "ui/app/app_test_support.h"
#include "ui/canvas/canvas_view.h"
#include "ui/canvas/stroke_recording.h"

namespace vx {
namespace {

ComicProject busy_book() {
  ComicProject book = ComicProject::create("Bench");
  book.pages = {bench::make_busy_page()};
  return book;
}

DragStroke wandering_stroke(size_t points) {
  DragStroke s;
  for (size_t i = 0; i < points; ++i)
    s.points.push_back({float(100 + (i * 7) % 560), float(200 + 80 * std::sin(i * 0.05)), 0.8f + 0.0002f * i});
  return s;
}

void BM_StrokeReleaseToShown(benchmark::State& state) {
  testing::HeadlessUi ui;
  EditorApp app = ui.make_app();
  app.install_project(busy_book(), std::nullopt);
  app.current_layer = 3;
  app.current_tool = Tool::InkPen;
  (void)app.page_texture(0);
  const DragStroke stroke = wandering_stroke(120);
  for (auto _ : state) {
    commit_stroke(app, stroke);
    auto tex = app.page_texture(0);
    if (!tex) state.SkipWithError("the page did not render");
    state.PauseTiming();
    app.undo();  // the page as it was, without counting the cost of undo
    (void)app.page_texture(0);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StrokeReleaseToShown)->Unit(benchmark::kMillisecond);

// The render alone, as the texture cache asks for it: what the engine costs of the above.
void BM_RenderBusyPageAlone(benchmark::State& state) {
  const FontSet fonts = FontSet::load({});
  const ComicPage page = bench::make_busy_page();
  for (auto _ : state) benchmark::DoNotOptimize(render_page(page, 72, fonts, false));
}
BENCHMARK(BM_RenderBusyPageAlone)->Unit(benchmark::kMillisecond);

// The release frame's own share: the commit with its undo snapshot and change mark, without
// the render that follows.
void BM_StrokeCommitOnly(benchmark::State& state) {
  testing::HeadlessUi ui;
  EditorApp app = ui.make_app();
  app.install_project(busy_book(), std::nullopt);
  app.current_layer = 3;
  app.current_tool = Tool::InkPen;
  const DragStroke stroke = wandering_stroke(120);
  for (auto _ : state) {
    commit_stroke(app, stroke);
    state.PauseTiming();
    app.undo();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StrokeCommitOnly)->Unit(benchmark::kMillisecond);

// One page-sized ARGB raster composited source-over onto another at 72 dpi.
void BM_SourceOverCompositeReference(benchmark::State& state) {
  const int w = 768, h = 1152;
  cairo_surface_t* page = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_surface_t* layer = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* lc = cairo_create(layer);
  cairo_set_source_rgba(lc, 0.1, 0.15, 0.2, 0.5);
  cairo_rectangle(lc, w * 0.1, h * 0.1, w * 0.8, h * 0.8);
  cairo_fill(lc);
  cairo_destroy(lc);
  cairo_t* cr = cairo_create(page);
  for (auto _ : state) {
    cairo_set_source_surface(cr, layer, 0, 0);
    cairo_paint(cr);
    cairo_surface_flush(page);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(page));
  }
  cairo_destroy(cr);
  cairo_surface_destroy(layer);
  cairo_surface_destroy(page);
}
BENCHMARK(BM_SourceOverCompositeReference)->Unit(benchmark::kMillisecond);

// The overlays of one frame (the stroke's preview segments among them) laid out and
// tessellated by ImGui while a 2,000-point stroke is being recorded.
void BM_StrokePreview2000Points(benchmark::State& state) {
  testing::HeadlessUi ui;
  EditorApp app = ui.make_app();
  app.install_project(busy_book(), std::nullopt);
  app.drag = wandering_stroke(2000);
  const ComicPage page = app.project.pages[0];
  const ScreenRect page_rect{{300, 60}, {300 + 0.7f * 768, 60 + 0.7f * 1152}};
  app.zoom = 0.7f;
  const CanvasColors colors{app.palette.accent, app.palette.coral, app.palette.teal, app.palette.error};
  for (auto _ : state) {
    ImGui::NewFrame();
    ImGui::Begin("bench_canvas");
    paint_canvas_overlays(app, ImGui::GetWindowDrawList(), page, page_rect, colors);
    ImGui::End();
    ImGui::Render();
    benchmark::DoNotOptimize(ImGui::GetDrawData()->TotalVtxCount);
  }
}
BENCHMARK(BM_StrokePreview2000Points)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vx
