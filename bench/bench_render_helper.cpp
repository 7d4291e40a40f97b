// What the render helper process costs where the user waits on it: an SVG picture decoded for
// the first draw of its page, and a PDF import preview (render at 360 pixels, then decode),
// each on two shapes of content, beside the same work done in this process as the reference.
// The difference is the helper's start, its limits and the copy of the answer over a socket.
// Through the editor: PdfPreviewShown is the time from a page chosen in the PDF window to its
// preview on screen (frames drawn meanwhile); EditorFrameWhileAHostilePreviewRenders is one
// frame while a page that would take minutes renders, beside EditorFrame with no window.
#include <benchmark/benchmark.h>
#include <cairo-pdf.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include <fmt/format.h>

#include "core/export/decode_image.h"
#include "core/export/pdf_import.h"
#include "core/export/render_test_fixtures.h"
#include "ui/app/app_test_support.h"

namespace vx {
namespace {

// A small drawing (a balloon-sized picture), or one at the largest raster side with many shapes.
std::string make_svg(int shape) {
  if (shape == 0)
    return R"(<svg xmlns="http://www.w3.org/2000/svg" width="240" height="160"><ellipse cx="120" cy="80" )"
           R"(rx="110" ry="70" fill="#fff" stroke="#000" stroke-width="4"/></svg>)";
  std::string svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="2048" height="2048">)";
  for (int i = 0; i < 400; ++i)
    svg += fmt::format(R"(<circle cx="{}" cy="{}" r="{}" fill="#{:06x}" fill-opacity="0.6"/>)", (i * 37) % 2048,
                       (i * 91) % 2048, 20 + i % 60, (i * 2654435761u) & 0xFFFFFF);
  return svg + "</svg>";
}

// One page: a few filled shapes, or 5000 small ones.
std::string make_pdf(int shape) {
  auto path = (std::filesystem::temp_directory_path() / fmt::format("vx_bench_helper_{}.pdf", shape)).string();
  cairo_surface_t* s = cairo_pdf_surface_create(path.c_str(), 595, 842);
  cairo_t* cr = cairo_create(s);
  const int count = shape == 0 ? 6 : 5000;
  for (int i = 0; i < count; ++i) {
    cairo_set_source_rgb(cr, (i % 7) / 7.0, (i % 5) / 5.0, (i % 3) / 3.0);
    cairo_arc(cr, (i * 37) % 595, (i * 91) % 842, 4 + i % 30, 0, 2 * M_PI);
    cairo_fill(cr);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(s);
  return path;
}

std::span<const uint8_t> bytes_of(const std::string& s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

void BM_SvgPictureInHelper(benchmark::State& state) {
  const std::string svg = make_svg(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto image = decode_picture_bytes(bytes_of(svg));
    if (!image) state.SkipWithError(image.error().c_str());
    benchmark::DoNotOptimize(image);
  }
}
BENCHMARK(BM_SvgPictureInHelper)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_SvgPictureInProcessReference(benchmark::State& state) {
  const std::string svg = make_svg(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto image = decode_image_bytes(bytes_of(svg));
    if (!image) state.SkipWithError(image.error().c_str());
    benchmark::DoNotOptimize(image);
  }
}
BENCHMARK(BM_SvgPictureInProcessReference)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_PdfPreviewInHelper(benchmark::State& state) {
  const std::string pdf = make_pdf(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto png = render_pdf_page_image(pdf, 0, 360);
    if (!png) state.SkipWithError(png.error().c_str());
    else benchmark::DoNotOptimize(decode_picture_bytes(*png));
  }
}
BENCHMARK(BM_PdfPreviewInHelper)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_PdfPreviewInProcessReference(benchmark::State& state) {
  const std::string pdf = make_pdf(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto png = render_pdf_page_in_process(pdf, 0, 360);
    if (!png) state.SkipWithError(png.error().c_str());
    else benchmark::DoNotOptimize(decode_picture_bytes(*png));
  }
}
BENCHMARK(BM_PdfPreviewInProcessReference)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void PdfPreviewShown(benchmark::State& state) {
  const std::string pdf = make_pdf(static_cast<int>(state.range(0)));
  testing::HeadlessUi ui;
  EditorApp app = ui.make_app();
  for (int i = 0; i < 3; ++i) ui.frame(app);
  app.pdf_import_path = pdf;
  app.pdf_page_count = 1;
  for (auto _ : state) {
    app.pdf_preview.reset();
    do ui.frame(app);
    while (!app.pdf_preview && !app.pdf_preview_failed);
  }
  if (!app.pdf_preview) state.SkipWithError("the preview did not show");
}
BENCHMARK(PdfPreviewShown)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void editor_frame(benchmark::State& state, bool hostile_preview) {
  testing::HeadlessUi ui;
  EditorApp app = ui.make_app();
  const RenderBudget saved = render_budget();
  RenderBudget budget = saved;
  budget.time = std::chrono::minutes(10);  // the page keeps rendering for the whole run
  set_render_budget(budget);
  for (int i = 0; i < 3; ++i) ui.frame(app);
  if (hostile_preview) {
    app.pdf_import_path = testing::write_nested_form_pdf(std::filesystem::temp_directory_path() / "vx_bench_nested.pdf");
    app.pdf_page_count = 1;
    ui.frame(app);
  }
  for (auto _ : state) ui.frame(app);
  if (hostile_preview && !app.pdf_preview_job) state.SkipWithError("the hostile page was not rendering");
  app.pdf_import_path.reset();
  set_render_budget(saved);
}
void EditorFrameWhileAHostilePreviewRenders(benchmark::State& state) { editor_frame(state, true); }
void EditorFrame(benchmark::State& state) { editor_frame(state, false); }
// The reference first: the hostile page's helper goes on until the program ends.
BENCHMARK(EditorFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(EditorFrameWhileAHostilePreviewRenders)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vx
