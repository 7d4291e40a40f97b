// Frame cost of the whole editor (top bar, tool rail, page strip, inspector, status line,
// canvas) without a window, for a book of 200 pages beside a book of one page. The page strip
// draws only the rows in view and renders a thumbnail once per page revision, so the long
// book should cost about what the short one does.
//
// EditorFrame: frames with nothing changed. EditorFrameAfterEdit: each frame follows a change
// of the current page, which renders that page's composite and thumbnail again.
#include <benchmark/benchmark.h>

#include "core/model/project.h"
#include "imgui.h"
#include "ui/app/app_test_support.h"
#include "ui/app/editor_app.h"

namespace vx {
namespace {

ComicProject book_of(size_t pages) {
  ComicProject book = ComicProject::create("Bench");
  book.pages.clear();
  for (size_t i = 0; i < pages; ++i) book.pages.push_back(ComicPage::create(i + 1));
  return book;
}

void BM_EditorFrame(benchmark::State& state) {
  testing::fresh_settings_dir();
  testing::HeadlessUi ui;
  EditorApp app = ui.make_app();
  active_widget_probe() = nullptr;  // as in the program
  app.install_project(book_of(static_cast<size_t>(state.range(0))), std::nullopt);
  ui.frame(app);  // fits the page, renders what is in view
  ui.frame(app);
  size_t uploads = ui.textures.uploads.size();
  for (auto _ : state) ui.frame(app);
  state.counters["uploads_while_timed"] = double(ui.textures.uploads.size() - uploads);
  state.counters["thumbnails_cached"] = double(app.thumbnail_textures.size());
}
BENCHMARK(BM_EditorFrame)->Arg(1)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_EditorFrameAfterEdit(benchmark::State& state) {
  testing::fresh_settings_dir();
  testing::HeadlessUi ui;
  EditorApp app = ui.make_app();
  active_widget_probe() = nullptr;
  app.install_project(book_of(static_cast<size_t>(state.range(0))), std::nullopt);
  ui.frame(app);
  ui.frame(app);
  size_t uploads = ui.textures.uploads.size();
  for (auto _ : state) {
    app.mark_changed();
    ui.frame(app);
  }
  state.counters["uploads_per_frame"] =
      double(ui.textures.uploads.size() - uploads) / double(std::max<int64_t>(state.iterations(), 1));
}
BENCHMARK(BM_EditorFrameAfterEdit)->Arg(1)->Arg(200)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vx
