// Lettering's share of the renders the user waits on, each beside its reference in the same
// run: the first edit after a crowded page is opened against a later edit of it, and a stroke
// (and its undo) on a page holding megabytes of text against one on the same page without it.
#include <benchmark/benchmark.h>

#include <string>

#include "bench/bench_busy_page.h"
#include "core/drawing/page_frames.h"
#include "core/export/lettering.h"
#include "core/export/page_renderer.h"

namespace vx {
namespace {

const FontSet& fonts() {
  static const FontSet set = FontSet::load();
  return set;
}

VectorStroke stroke_at(float x, float y) {
  VectorStroke s;
  s.id = Uuid::create();
  s.color_hex = "#202020";
  s.size = 5;
  for (int j = 0; j < 24; ++j) s.points.push_back({x + j * 4.0f, y + (j % 3) * 2.0f, 0.6f});
  return s;
}

// The busy page with 40 more balloons, lettered in Latin and CJK text. Without its bucket
// fills: a fill floods again on the first stroke after opening, which is not lettering's.
ComicPage crowded_page() {
  ComicPage page = bench::make_busy_page();
  for (auto& l : page.layers) l.patches.clear();
  for (int i = 0; i < 40; ++i) {
    ComicElement e = ComicElement::create(i % 4 == 0 ? ElementKind::Caption : ElementKind::Balloon,
                                          90.0 + (i % 5) * 150, 90.0 + (i / 5) * 130);
    e.text = i % 2 ? "Where does the wind go when it stops?" : "風はどこへ行くの？";
    page.elements.push_back(e);
  }
  return page;
}

// The first edit after the page was drawn whole (as after opening it), or a later one.
void edit_of_crowded_page(benchmark::State& state, bool first) {
  ComicPage page = crowded_page();
  for (auto _ : state) {
    state.PauseTiming();
    ComicPage p = page;
    clear_page_frames();
    benchmark::DoNotOptimize(render_page(p, 72, fonts(), false));  // opened and shown
    if (!first) {
      p.layers[2].strokes.push_back(stroke_at(60, 1040));
      benchmark::DoNotOptimize(render_page(p, 72, fonts(), false));
    }
    p.layers[2].strokes.push_back(stroke_at(70, 1080));
    state.ResumeTiming();
    benchmark::DoNotOptimize(render_page(p, 72, fonts(), false));
  }
}
void BM_CrowdedPage_FirstEditAfterOpening(benchmark::State& state) { edit_of_crowded_page(state, true); }
BENCHMARK(BM_CrowdedPage_FirstEditAfterOpening)->Unit(benchmark::kMillisecond);
void BM_CrowdedPage_LaterEdit(benchmark::State& state) { edit_of_crowded_page(state, false); }
BENCHMARK(BM_CrowdedPage_LaterEdit)->Unit(benchmark::kMillisecond);

// A stroke and its undo beside a caption of `text_mib` MiB of words (0: the reference page).
void stroke_and_undo_beside_text(benchmark::State& state) {
  const size_t bytes = size_t(state.range(0)) << 20;
  ComicPage page = bench::make_busy_page();
  ComicElement e = ComicElement::create(ElementKind::Caption, 400, 500);
  while (e.text.size() < bytes) e.text += "far more words than a caption can ever hold ";
  if (bytes) page.elements.push_back(e);
  benchmark::DoNotOptimize(render_page(page, 72, fonts(), false));  // opened
  const uint64_t runs = lettering_layout_runs();
  int i = 0;
  for (auto _ : state) {
    page.layers[2].strokes.push_back(stroke_at(60 + float(i++ % 40) * 3, 1040));
    benchmark::DoNotOptimize(render_page(page, 72, fonts(), false));
    page.layers[2].strokes.pop_back();
    benchmark::DoNotOptimize(render_page(page, 72, fonts(), false));
  }
  state.counters["layouts"] = double(lettering_layout_runs() - runs);
}
BENCHMARK(stroke_and_undo_beside_text)->Name("BM_StrokeAndUndo_BesideText_MiB")->Arg(0)->Arg(8)->Arg(48)->Unit(benchmark::kMillisecond);

// Opening: the first render of the page with the text, laid out once.
void first_render_with_text(benchmark::State& state) {
  const size_t bytes = size_t(state.range(0)) << 20;
  ComicPage page = bench::make_busy_page();
  ComicElement e = ComicElement::create(ElementKind::Caption, 400, 500);
  while (e.text.size() < bytes) e.text += "far more words than a caption can ever hold ";
  if (bytes) page.elements.push_back(e);
  for (auto _ : state) {
    state.PauseTiming();
    clear_page_frames();
    clear_lettering_layouts();
    state.ResumeTiming();
    benchmark::DoNotOptimize(render_page(page, 72, fonts(), false));
  }
}
BENCHMARK(first_render_with_text)->Name("BM_FirstRender_WithText_MiB")->Arg(0)->Arg(8)->Arg(48)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vx
