// Opening a heavy book as the user waits for it: EditorApp::open_project, frames drawn until
// the book is installed, and its first frame. ReadBytes beside it only reads the same file:
// what the disk costs. Two shapes of book: a million short strokes, and a thousand strokes of
// 2000 points each. The counter longest_frame_ms is the longest frame drawn while the book
// was read: how long the window takes to answer meanwhile.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <thread>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "core/model/project_file.h"
#include "ui/app/app_test_support.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

struct Shape {
  const char* name;
  size_t pages, strokes_per_page, points_per_stroke;
};
constexpr Shape SHAPES[] = {
    {"million_short_strokes", 8, 125000, 2},
    {"thousand_long_strokes", 8, 125, 2000},
};

ComicProject make_book(const Shape& shape) {
  ComicProject book = ComicProject::create(shape.name);
  book.pages.clear();
  for (size_t p = 0; p < shape.pages; ++p) {
    ComicPage page = ComicPage::create(p + 1);
    auto& strokes = page.layers.back().strokes;
    for (size_t s = 0; s < shape.strokes_per_page; ++s) {
      VectorStroke stroke;
      stroke.id = Uuid::create();
      stroke.color_hex = "#1B1B1B";
      stroke.size = 3;
      for (size_t i = 0; i < shape.points_per_stroke; ++i)
        stroke.points.push_back({static_cast<float>((s * 7 + i) % 700), static_cast<float>((s * 13 + i) % 1100), 0.8f});
      strokes.push_back(std::move(stroke));
    }
    book.pages.push_back(std::move(page));
  }
  return book;
}

// Written once per shape and process, removed when the process ends (hundreds of megabytes).
struct BookFiles : std::map<size_t, fs::path> {
  ~BookFiles() {
    std::error_code ec;
    for (auto& [shape, path] : *this) fs::remove(path, ec);
  }
};

const fs::path& book_file(size_t shape) {
  static BookFiles files;
  auto& path = files[shape];
  if (path.empty()) {
    const char* tmp = std::getenv("TMPDIR");
    path = fs::path(tmp ? tmp : "/tmp") / fmt::format("vx_bench_open_{}.orrincomic", SHAPES[shape].name);
    (void)save_project(make_book(SHAPES[shape]), path);
  }
  return path;
}

void OpenBook(benchmark::State& state) {
  const fs::path& path = book_file(static_cast<size_t>(state.range(0)));
  testing::fresh_settings_dir();
  double longest = 0;
  for (auto _ : state) {
    testing::HeadlessUi ui;
    EditorApp app = ui.make_app();
    ui.frame(app);
    auto start = std::chrono::steady_clock::now();
    app.open_project(path);
    while (app.book_load) {
      auto t0 = std::chrono::steady_clock::now();
      ui.frame(app);
      // Frames drawn while the book is read; the one that installs it is part of the open.
      if (app.book_load)
        longest = std::max(longest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (app.current_path != path) state.SkipWithError(app.status ? app.status->text.c_str() : "not opened");
    ui.frame(app);  // the book's first frame, its page drawn
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["longest_frame_ms"] = longest;
  state.SetLabel(SHAPES[state.range(0)].name);
}
BENCHMARK(OpenBook)->DenseRange(0, 1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseManualTime();

void ReadBytes(benchmark::State& state) {
  const fs::path& path = book_file(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    auto bytes = read_project_bytes(path);
    if (!bytes) state.SkipWithError(bytes.error().c_str());
    benchmark::DoNotOptimize(bytes);
  }
  state.SetLabel(SHAPES[state.range(0)].name);
}
BENCHMARK(ReadBytes)->DenseRange(0, 1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace vx
