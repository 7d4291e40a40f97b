// One 500-point stroke of each tip on an A4 page raster, beside a plain copy of the same raster's
// bytes as the yardstick; then the fill alone, ours against the cairo path fill it replaces, for
// that stroke, for a scribble of some 80,000 dabs and for a busy page's 300 short strokes.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "core/drawing/brush.h"

namespace {

constexpr float PAGE_W = 595, PAGE_H = 842;

vx::PagePixmap a4_raster(int dpi) {
  float scale = dpi / 72.0f;
  return *vx::PagePixmap::create(uint32_t(std::lround(PAGE_W * scale)),
                                 uint32_t(std::lround(PAGE_H * scale)));
}

// A wavy hand-drawn line across the page with changing pressure, about one unit per point.
vx::VectorStroke wavy_stroke(vx::BrushTip tip) {
  vx::VectorStroke s;
  s.tip = tip;
  s.color_hex = "#17263C";
  s.size = 4.5f;
  s.opacity = 1;
  s.taper = 0.45f;
  for (int i = 0; i < 500; ++i) {
    float t = i / 499.0f;
    s.points.push_back({60 + 475 * t, 421 + 120 * std::sin(t * 12), 0.6f + 0.5f * std::sin(t * 7)});
  }
  return s;
}

void BM_DrawStroke(benchmark::State& state) {
  auto tip = vx::BRUSH_TIP_NAMES[state.range(0)];
  int dpi = int(state.range(1));
  vx::PagePixmap raster = a4_raster(dpi);
  vx::VectorStroke stroke = wavy_stroke(tip.first);
  for (auto _ : state) {
    vx::draw_stroke(raster, stroke, dpi / 72.0f, 17);
    benchmark::DoNotOptimize(raster.data.data());
  }
  state.SetLabel(std::string(tip.second) + " @" + std::to_string(dpi) + "dpi");
}
BENCHMARK(BM_DrawStroke)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 7, 1), {72, 300}})
    ->Unit(benchmark::kMicrosecond);

// A thin scribble sweeping the whole page back and forth: 20,000 points two units apart.
vx::VectorStroke scribble_stroke() {
  vx::VectorStroke s;
  s.tip = vx::BrushTip::Pen;
  s.color_hex = "#17263C";
  s.size = 3;
  s.opacity = 0.9f;
  for (int i = 0; i < 20000; ++i) {
    float t = i * 2.0f;
    s.points.push_back({297 + 260 * std::sin(t / 211), 421 + 380 * std::sin(t / 1597), 1});
  }
  return s;
}

// Args: fill (0 ours, 1 cairo's), stroke (0 the wavy pen line, 1 the scribble), dpi.
void BM_FillDabPath(benchmark::State& state) {
  const bool slow = state.range(0) == 1, scribble = state.range(1) == 1;
  const int dpi = int(state.range(2));
  vx::PagePixmap raster = a4_raster(dpi);
  const vx::VectorStroke stroke = scribble ? scribble_stroke() : wavy_stroke(vx::BrushTip::Pen);
  const vx::DabPath path =
      vx::stroke_dab_path(stroke, dpi / 72.0f, 17, vx::DabWindow{raster.width, raster.height});
  const vx::StrokePaint paint = vx::stroke_paint(stroke);
  for (auto _ : state) {
    (slow ? vx::fill_dab_path_slow : vx::fill_dab_path)(raster, path, paint);
    benchmark::DoNotOptimize(raster.data.data());
  }
  state.SetLabel(std::string(slow ? "cairo" : "ours") + (scribble ? " scribble" : " wavy pen") +
                 " @" + std::to_string(dpi) + "dpi, " + std::to_string(path.circles.size()) +
                 " circles");
}
BENCHMARK(BM_FillDabPath)->ArgsProduct({{0, 1}, {0, 1}, {72, 300}})->Unit(benchmark::kMicrosecond);

// 300 short wandering strokes of pencil, marker, pen and fountain over a 768 x 1152 page, as the
// busy page of bench_render_page holds; the fills alone. Args: fill (0 ours, 1 cairo's), dpi.
void BM_FillPageOfStrokes(benchmark::State& state) {
  const bool slow = state.range(0) == 1;
  const int dpi = int(state.range(1));
  const float scale = dpi / 72.0f;
  vx::PagePixmap raster = *vx::PagePixmap::create(uint32_t(std::lround(768 * scale)),
                                                  uint32_t(std::lround(1152 * scale)));
  const vx::BrushTip tips[] = {vx::BrushTip::Pencil, vx::BrushTip::Marker, vx::BrushTip::Pen,
                               vx::BrushTip::Fountain};
  std::vector<std::pair<vx::DabPath, vx::StrokePaint>> fills;
  size_t circles = 0;
  for (int k = 0; k < 300; ++k) {
    vx::VectorStroke s;
    s.tip = tips[k % 4];
    s.color_hex = k % 3 ? "#17263C" : "#A03020";
    s.size = 2.0f + float(k % 5);
    s.opacity = 0.9f;
    s.taper = 0.45f;
    const float x0 = float(40 + (k * 97) % 680), y0 = float(40 + (k * 61) % 1060);
    for (int j = 0; j < 24; ++j)
      s.points.push_back({x0 + j * 3.0f, y0 + 14.0f * std::sin(j * 0.4f + k), 0.6f + 0.02f * j});
    fills.push_back(
        {vx::stroke_dab_path(s, scale, 17 + k, vx::DabWindow{raster.width, raster.height}),
         vx::stroke_paint(s)});
    circles += fills.back().first.circles.size();
  }
  for (auto _ : state) {
    for (const auto& [path, paint] : fills)
      (slow ? vx::fill_dab_path_slow : vx::fill_dab_path)(raster, path, paint);
    benchmark::DoNotOptimize(raster.data.data());
  }
  state.SetLabel(std::string(slow ? "cairo" : "ours") + " @" + std::to_string(dpi) + "dpi, " +
                 std::to_string(circles) + " circles");
}
BENCHMARK(BM_FillPageOfStrokes)->ArgsProduct({{0, 1}, {72, 300}})->Unit(benchmark::kMillisecond);

// Hatching drawn in one stroke: n points alternating between the top and the bottom of the
// page, each segment crossing every row of it, against the same segments drawn as n - 1
// strokes of two points. Goal: the one stroke within 2x of the separate ones at 3,000 points.
// Args: points, one stroke (0) or separate strokes (1).
void BM_HatchingStroke(benchmark::State& state) {
  const int n = int(state.range(0));
  const bool separate = state.range(1) == 1;
  vx::PagePixmap raster = a4_raster(72);
  vx::VectorStroke one;
  one.tip = vx::BrushTip::Pen;
  one.color_hex = "#17263C";
  one.size = 1.5f;
  for (int i = 0; i < n; ++i)
    one.points.push_back({30 + 535.0f * float(i) / float(n), i % 2 ? 60.0f : 780.0f, 1});
  std::vector<vx::VectorStroke> strokes;
  if (separate)
    for (int i = 0; i + 1 < n; ++i) {
      vx::VectorStroke s = one;
      s.points = {one.points[size_t(i)], one.points[size_t(i) + 1]};
      strokes.push_back(std::move(s));
    }
  else
    strokes.push_back(one);
  for (auto _ : state) {
    for (size_t k = 0; k < strokes.size(); ++k) vx::draw_stroke(raster, strokes[k], 1, 17 + k);
    benchmark::DoNotOptimize(raster.data.data());
  }
  state.SetLabel(separate ? "separate strokes" : "one stroke");
}
BENCHMARK(BM_HatchingStroke)->ArgsProduct({{1000, 3000}, {0, 1}})->Unit(benchmark::kMillisecond);

void BM_CopyRaster(benchmark::State& state) {
  int dpi = int(state.range(0));
  vx::PagePixmap raster = a4_raster(dpi);
  std::vector<uint8_t> copy(raster.data.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), raster.data.data(), raster.data.size());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(raster.data.size()));
  state.SetLabel("memcpy @" + std::to_string(dpi) + "dpi");
}
BENCHMARK(BM_CopyRaster)->Arg(72)->Arg(300)->Unit(benchmark::kMicrosecond);

}  // namespace
