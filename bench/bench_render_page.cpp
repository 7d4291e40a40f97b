// render_page of a busy page (6 panels, 4 layers holding 300 strokes and 3 bucket fills,
// 8 balloons of mixed shapes with CJK text) at 72 and 300 dpi, beside the floor any renderer
// pays for the same page: cairo compositing as many full-page layers onto a page raster. A third
// run leaves the strokes out, to tell the brush engine's share from the rest of the stacking.
// Renders of an unchanged page find every part kept from the render before (see
// BM_FrameAfterChange for the cost after an edit; BM_RenderBusyPageUncached for none kept).
#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <vector>

#include "bench/bench_busy_page.h"
#include "core/drawing/render_cache.h"
#include "core/export/glyph_cache.h"
#include "core/export/page_renderer.h"
#include "core/export/picture_cache.h"
#include "core/model/sample_books.h"

namespace vx {
namespace {

using bench::make_busy_page;
constexpr int LAYERS = bench::BUSY_PAGE_LAYERS;

void BM_RenderBusyPage(benchmark::State& state) {
  const FontSet fonts = FontSet::load();
  const ComicPage page = make_busy_page();
  const uint32_t dpi = uint32_t(state.range(0));
  for (auto _ : state) {
    Result<PagePixmap> r = render_page(page, dpi, fonts, false);
    if (!r) state.SkipWithError(r.error().c_str());
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_RenderBusyPage)->Arg(72)->Arg(300)->Unit(benchmark::kMillisecond);

// The same page without its 300 strokes (fills, panels, pictures and lettering kept): what the
// page's stacking costs besides the brush engine.
void BM_RenderBusyPageWithoutStrokes(benchmark::State& state) {
  const FontSet fonts = FontSet::load();
  ComicPage page = make_busy_page();
  for (ComicLayer& layer : page.layers) layer.strokes.clear();
  const uint32_t dpi = uint32_t(state.range(0));
  for (auto _ : state) {
    Result<PagePixmap> r = render_page(page, dpi, fonts, false);
    if (!r) state.SkipWithError(r.error().c_str());
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_RenderBusyPageWithoutStrokes)->Arg(72)->Arg(300)->Unit(benchmark::kMillisecond);

// The canvas benchmark's page (bench_startup): the sample's first page, its 1024 x 1536
// background picture, crowded with 60 lettering elements and 400 strokes. Rendered again as the
// canvas does after every change. Goal: under 8 ms at 72 dpi (half a 60 Hz frame).
ComicPage make_canvas_page() {
  ComicProject book = build_aerolark_sample();
  ComicPage page = book.pages[0];
  bench::crowd_page(page);
  page.bleed = 9;
  return page;
}

void BM_RenderCanvasPage(benchmark::State& state) {
  const FontSet fonts = FontSet::load();
  const ComicPage page = make_canvas_page();
  const uint32_t dpi = uint32_t(state.range(0));
  for (auto _ : state) {
    Result<PagePixmap> r = render_page(page, dpi, fonts, false);
    if (!r) state.SkipWithError(r.error().c_str());
    benchmark::DoNotOptimize(r);
  }
}
BENCHMARK(BM_RenderCanvasPage)->Arg(72)->Unit(benchmark::kMillisecond);

// Both pages at 72 dpi with every render cache off: all decoded and drawn afresh.
void set_caches(bool on) {
  set_render_cache_enabled(on);
  set_picture_cache_enabled(on);
  set_glyph_cache_enabled(on);
}

void BM_RenderPageNothingKept(benchmark::State& state) {
  const FontSet fonts = FontSet::load();
  const ComicPage page = state.range(0) ? make_canvas_page() : make_busy_page();
  set_caches(false);
  for (auto _ : state) {
    Result<PagePixmap> r = render_page(page, 72, fonts, false);
    if (!r) state.SkipWithError(r.error().c_str());
    benchmark::DoNotOptimize(r);
  }
  set_caches(true);
}
BENCHMARK(BM_RenderPageNothingKept)->ArgName("canvas")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The frame after a change, as the canvas sees it: each iteration changes the page, then
// renders it. "stroke" draws one more 24-point stroke on the top layer; "move" moves one
// lettering element. Goal: under 8 ms at 72 dpi, beside BM_CairoOneCompositeReference.
enum Change { STROKE, MOVE };

void frame_after_change(benchmark::State& state, ComicPage page) {
  const FontSet fonts = FontSet::load();
  const Change change = Change(state.range(0));
  (void)render_page(page, 72, fonts, false);
  int n = 0;
  for (auto _ : state) {
    ++n;
    if (change == STROKE) {
      VectorStroke s;
      s.id = Uuid::create();
      s.size = 3;
      s.color_hex = "#17263C";
      for (int j = 0; j < 24; ++j)
        s.points.push_back({float(60 + (n * 37) % 600 + j * 3), float(80 + (n * 53) % 900), 1.0f});
      page.layers.back().strokes.push_back(std::move(s));
    } else {
      page.elements.back().frame.origin.x = 100 + n % 200;
    }
    Result<PagePixmap> r = render_page(page, 72, fonts, false);
    if (!r) state.SkipWithError(r.error().c_str());
    benchmark::DoNotOptimize(r);
  }
}

void BM_FrameAfterChange_BusyPage(benchmark::State& state) {
  frame_after_change(state, make_busy_page());
}
BENCHMARK(BM_FrameAfterChange_BusyPage)->ArgName("move")->Arg(STROKE)->Arg(MOVE)->Unit(benchmark::kMillisecond);

void BM_FrameAfterChange_CanvasPage(benchmark::State& state) {
  frame_after_change(state, make_canvas_page());
}
BENCHMARK(BM_FrameAfterChange_CanvasPage)->ArgName("move")->Arg(STROKE)->Arg(MOVE)->Unit(benchmark::kMillisecond);

// The frame reference: one cairo source-over composite of a full page raster onto another.
void BM_CairoOneCompositeReference(benchmark::State& state) {
  const int w = 768, h = 1152;
  cairo_surface_t* page = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_surface_t* layer = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
  cairo_t* lc = cairo_create(layer);
  cairo_set_source_rgba(lc, 0.1, 0.15, 0.2, 0.5);
  cairo_paint(lc);
  cairo_destroy(lc);
  for (auto _ : state) {
    cairo_t* cr = cairo_create(page);
    cairo_set_source_surface(cr, layer, 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(page);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(page));
  }
  cairo_surface_destroy(layer);
  cairo_surface_destroy(page);
}
BENCHMARK(BM_CairoOneCompositeReference)->Unit(benchmark::kMillisecond);

// The reference: one raster per layer allocated, painted and composited over the page, as a
// renderer that keeps no cache must do for each layer.
void BM_CairoCompositeReference(benchmark::State& state) {
  const double s = double(state.range(0)) / 72;
  const int w = int(std::lround(768 * s)), h = int(std::lround(1152 * s));
  for (auto _ : state) {
    cairo_surface_t* page = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(page);
    cairo_set_source_rgb(cr, 0.95, 0.93, 0.85);
    cairo_paint(cr);
    for (int i = 0; i < LAYERS; ++i) {
      cairo_surface_t* layer = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
      cairo_t* lc = cairo_create(layer);
      cairo_set_source_rgba(lc, 0.1, 0.15, 0.2, 0.5);
      cairo_rectangle(lc, w * 0.1, h * 0.1, w * 0.8, h * 0.8);
      cairo_fill(lc);
      cairo_destroy(lc);
      cairo_set_source_surface(cr, layer, 0, 0);
      cairo_paint(cr);
      cairo_surface_destroy(layer);
    }
    cairo_destroy(cr);
    cairo_surface_flush(page);
    benchmark::DoNotOptimize(cairo_image_surface_get_data(page));
    cairo_surface_destroy(page);
  }
}
BENCHMARK(BM_CairoCompositeReference)->Arg(72)->Arg(300)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vx
