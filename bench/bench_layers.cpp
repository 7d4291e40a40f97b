// Layer compositing, layer rendering and bucket fills at screen (72 dpi) and print (300 dpi)
// resolution of an A4 page, each beside cairo's plain source-over of a raster of the same size.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>

#include "core/drawing/fill_patch.h"
#include "core/drawing/layer_composite.h"
#include "core/drawing/render_layer.h"

namespace vx {
namespace {

constexpr double A4_W = 595, A4_H = 842;  // page units

RasterSize a4_at(int dpi) { return layer_raster_size(A4_W, A4_H, float(dpi) / 72); }

// Every pixel painted with random premultiplied colour: no transparent pixel to skip.
PagePixmap dense_layer(RasterSize s, uint32_t seed) {
  PagePixmap p = *PagePixmap::create(s.width, s.height);
  std::mt19937 rng(seed);
  for (size_t i = 0; i < p.data.size(); i += 4) {
    uint8_t a = uint8_t(rng() % 256);
    p.data[i + 3] = a;
    for (int c = 0; c < 3; ++c) p.data[i + c] = uint8_t(rng() % (a + 1));
  }
  return p;
}

PagePixmap opaque_page(RasterSize s) {
  PagePixmap p = dense_layer(s, 2);
  for (size_t i = 3; i < p.data.size(); i += 4) p.data[i] = 255;
  return p;
}

cairo_operator_t cairo_mode(BlendMode m) {
  constexpr cairo_operator_t OPS[] = {CAIRO_OPERATOR_OVER,    CAIRO_OPERATOR_MULTIPLY,
                                      CAIRO_OPERATOR_SCREEN,  CAIRO_OPERATOR_OVERLAY,
                                      CAIRO_OPERATOR_DARKEN,  CAIRO_OPERATOR_LIGHTEN};
  return OPS[int(m)];
}

void pixels_processed(benchmark::State& state, RasterSize s) {
  state.SetItemsProcessed(int64_t(state.iterations()) * s.width * s.height);
}

// ---- Compositing a whole layer at 300 dpi ----

void BM_Memcpy(benchmark::State& state) {
  RasterSize s = a4_at(int(state.range(0)));
  PagePixmap layer = dense_layer(s, 1), page = opaque_page(s);
  for (auto _ : state) {
    std::memcpy(page.data.data(), layer.data.data(), page.data.size());
    benchmark::DoNotOptimize(page.data.data());
  }
  pixels_processed(state, s);
}

// Cairo's own compositing: the plain source-over every other figure is read against, and its
// blend modes, which the engine does not use.
void BM_CairoComposite(benchmark::State& state) {
  RasterSize s = a4_at(int(state.range(0)));
  BlendMode mode = BlendMode(state.range(1));
  double opacity = state.range(2) / 100.0;
  PagePixmap layer = dense_layer(s, 1), page = opaque_page(s);
  PixmapSurface source = PixmapSurface::read_only(layer);
  for (auto _ : state) {
    PixmapCanvas canvas(page);
    cairo_set_operator(canvas.cr(), cairo_mode(mode));
    cairo_set_source_surface(canvas.cr(), source.get(), 0, 0);
    cairo_pattern_set_filter(cairo_get_source(canvas.cr()), CAIRO_FILTER_NEAREST);
    cairo_paint_with_alpha(canvas.cr(), opacity);
  }
  pixels_processed(state, s);
}

void BM_CompositePixmap(benchmark::State& state) {
  RasterSize s = a4_at(int(state.range(0)));
  BlendMode mode = BlendMode(state.range(1));
  double opacity = state.range(2) / 100.0;
  PagePixmap layer = dense_layer(s, 1), page = opaque_page(s);
  for (auto _ : state) composite_pixmap(page, layer, opacity, mode);
  pixels_processed(state, s);
}

void BM_CompositePixmapClipped(benchmark::State& state) {
  RasterSize s = a4_at(int(state.range(0)));
  BlendMode mode = BlendMode(state.range(1));
  PagePixmap layer = dense_layer(s, 1), base = dense_layer(s, 3), page = opaque_page(s);
  CompositeMask clip = CompositeMask::alpha_of(base);
  for (auto _ : state) composite_pixmap(page, layer, 0.8, mode, &clip);
  pixels_processed(state, s);
}

void blend_modes(benchmark::internal::Benchmark* b) {
  for (int mode = 0; mode < 6; ++mode)
    for (int opacity : {100, 70}) b->Args({300, mode, opacity});
  b->ArgNames({"dpi", "mode", "opacity%"})->Unit(benchmark::kMillisecond);
}

BENCHMARK(BM_Memcpy)->Arg(300)->ArgName("dpi")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CairoComposite)->Apply(blend_modes);
BENCHMARK(BM_CairoComposite)  // the screen-size reference for the 72 dpi figures
    ->Args({72, 0, 100})
    ->ArgNames({"dpi", "mode", "opacity%"})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompositePixmap)->Apply(blend_modes);
BENCHMARK(BM_CompositePixmapClipped)
    ->ArgsProduct({{300}, {0, 1, 3}})
    ->ArgNames({"dpi", "mode"})
    ->Unit(benchmark::kMillisecond);

// ---- Rendering a busy layer ----

// 500 strokes of 8 to 30 points over the page, some pencil, and 5 fills between them.
ComicLayer busy_layer() {
  std::mt19937 rng(5);
  auto uniform = [&](double lo, double hi) {
    return float(lo + (hi - lo) * (rng() / double(std::mt19937::max())));
  };
  ComicLayer layer = ComicLayer::create("Ink", LayerKind::Ink);
  for (int i = 0; i < 500; ++i) {
    VectorStroke s;
    s.tip = i % 5 == 0 ? BrushTip::Pencil : BrushTip::Pen;
    s.color_hex = "#17263C";
    s.size = uniform(1.5, 6);
    s.taper = 0.45f;
    float x = uniform(0, A4_W), y = uniform(0, A4_H);
    int n = 8 + int(rng() % 23);
    for (int k = 0; k < n; ++k) {
      s.points.push_back({x, y, uniform(0.6, 1.2)});
      x += uniform(-12, 12), y += uniform(-12, 12);
    }
    layer.strokes.push_back(std::move(s));
  }
  for (int i = 0; i < 5; ++i) {
    ColorPatch p;
    p.seed_x = uint32_t(uniform(0, A4_W));
    p.seed_y = uint32_t(uniform(0, A4_H));
    p.hex = "#E8B04080";
    p.threshold = 0.16f;
    p.fill_source = FillSource::Current;
    layer.patches.push_back(p);
  }
  return layer;
}

void BM_RenderLayer(benchmark::State& state) {
  int dpi = int(state.range(0));
  ComicLayer layer = busy_layer();
  if (state.range(1) == 0) layer.patches.clear();
  for (auto _ : state) benchmark::DoNotOptimize(render_layer(layer, A4_W, A4_H, float(dpi) / 72, nullptr));
  pixels_processed(state, a4_at(dpi));
}
BENCHMARK(BM_RenderLayer)
    ->ArgsProduct({{72, 300}, {0, 5}})
    ->ArgNames({"dpi", "fills"})
    ->Unit(benchmark::kMillisecond);

// ---- Bucket fills at 300 dpi ----

// A grid of opaque lines every `cell` pixels; the fill floods one cell. A cell larger than the
// raster is a blank source, where the search runs to the pixel cap.
void BM_FillPatch(benchmark::State& state) {
  RasterSize s = a4_at(300);
  uint32_t cell = uint32_t(state.range(0));
  PagePixmap source = *PagePixmap::create(s.width, s.height);
  for (uint32_t y = 0; y < s.height; ++y)
    for (uint32_t x = 0; x < s.width; ++x)
      if (x % cell == 0 || y % cell == 0) source.set_pixel_premultiplied(x, y, {0, 0, 0, 255});
  PagePixmap target = *PagePixmap::create(s.width, s.height);
  ColorPatch patch;
  patch.seed_x = 300, patch.seed_y = 400;  // page units
  patch.hex = "#E8B040";
  patch.threshold = 0.16f;
  for (auto _ : state) fill_patch(target, source, patch, 300.f / 72);
  state.counters["cell_px"] = double(cell);
}
BENCHMARK(BM_FillPatch)->Arg(400)->Arg(1600)->Arg(100000)->ArgName("cell")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vx
