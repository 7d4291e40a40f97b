// The library windows' costs.
//
// ShelfScan reads a folder of 200 books of about 1 MB each (hash, parse, duplicate check)
// beside ReadSameBytes, which only reads the same files: what the scan adds to the disk.
// BalloonPicturesFirstDecode decodes and scales all 300 catalogue pictures into textures
// once, as the browser's cache does over its life; BalloonBrowserFrame is one editor frame with
// the browser open once every picture is cached, beside EditorFrame without it.
#include <cstdlib>
#include <filesystem>

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include "core/export/balloon_assets.h"
#include "core/model/bookshelf.h"
#include "core/model/project_file.h"
#include "ui/app/app_test_support.h"

namespace vx {
namespace {

constexpr size_t SHELF_BOOKS = 200;
constexpr size_t BOOK_BYTES = 1u << 20;

// Made once per process: 200 distinct books, each mostly one placed picture's base64 text.
const std::filesystem::path& shelf_folder() {
  static const std::filesystem::path dir = [] {
    const char* tmp = std::getenv("TMPDIR");
    auto d = std::filesystem::path(tmp ? tmp : "/tmp") / "vx_bench_shelf";
    std::filesystem::remove_all(d);
    std::filesystem::create_directories(d);
    for (size_t i = 0; i < SHELF_BOOKS; ++i) {
      ComicProject book = ComicProject::create(fmt::format("Book {}", i));
      ComicPlacedImage img;
      img.id = Uuid::create();
      img.data_b64 = SharedText(std::string(BOOK_BYTES, static_cast<char>('A' + i % 26)));
      book.pages[0].placed_images.push_back(img);
      (void)save_project(book, d / fmt::format("{:03}.orrincomic", i));
    }
    return d;
  }();
  return dir;
}

void ShelfScan(benchmark::State& state) {
  const auto& dir = shelf_folder();
  size_t books = 0;
  for (auto _ : state) {
    vx::BookshelfScan scan = scan_bookshelf_folder(dir);
    books = scan.entries.size();
    benchmark::DoNotOptimize(scan);
  }
  if (books != SHELF_BOOKS) state.SkipWithError("the shelf did not list every book");
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(SHELF_BOOKS * BOOK_BYTES));
}
BENCHMARK(ShelfScan)->Unit(benchmark::kMillisecond);

void ReadSameBytes(benchmark::State& state) {
  const auto& dir = shelf_folder();
  for (auto _ : state)
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
      auto bytes = read_project_bytes(entry.path());
      benchmark::DoNotOptimize(bytes);
    }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(SHELF_BOOKS * BOOK_BYTES));
}
BENCHMARK(ReadSameBytes)->Unit(benchmark::kMillisecond);

void BalloonPicturesFirstDecode(benchmark::State& state) {
  testing::HeadlessUi ui;
  EditorApp app = ui.make_app();
  for (auto _ : state) {
    app.bubble_textures.clear();
    for (const auto& asset : BALLOON_ASSETS) benchmark::DoNotOptimize(app.bubble_texture(asset.id));
  }
  if (app.bubble_textures.size() != BALLOON_ASSET_COUNT) state.SkipWithError("a picture did not decode");
}
BENCHMARK(BalloonPicturesFirstDecode)->Unit(benchmark::kMillisecond);

void editor_frames(benchmark::State& state, bool balloons) {
  testing::HeadlessUi ui;
  EditorApp app = ui.make_app();
  for (const auto& asset : BALLOON_ASSETS) (void)app.bubble_texture(asset.id);  // each decoded once
  app.show_balloons = balloons;
  for (int i = 0; i < 3; ++i) ui.frame(app);  // the page rendered, the window laid out
  const size_t uploads = ui.textures.uploads.size();
  for (auto _ : state) ui.frame(app);
  if (ui.textures.uploads.size() != uploads) state.SkipWithError("a frame uploaded pictures again");
}
void BalloonBrowserFrame(benchmark::State& state) { editor_frames(state, true); }
void EditorFrame(benchmark::State& state) { editor_frames(state, false); }
BENCHMARK(BalloonBrowserFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(EditorFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vx
