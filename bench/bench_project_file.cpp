// Saving and loading a 24-page book with 50 MB of pictures, against writing (with the same
// flush and rename) and reading the same bytes with plain file calls: the limit.
#include <cstdio>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "core/model/json.h"
#include "core/model/project_file.h"

namespace {

namespace fs = std::filesystem;
constexpr size_t PAGES = 24;
constexpr size_t PICTURE_BYTES = 50u << 20;

vx::ComicProject make_book() {
  vx::ComicProject book = vx::ComicProject::create("Bench");
  book.pages.clear();
  const size_t per_page = PICTURE_BYTES / PAGES, quarter = per_page / 4;
  for (size_t i = 0; i < PAGES; ++i) {
    vx::ComicPage p = vx::ComicPage::create(i + 1);
    for (int k = 0; k < 2; ++k) {
      vx::ComicPlacedImage img;
      img.id = vx::Uuid::create();
      img.data_b64 = vx::SharedText(std::string(quarter, static_cast<char>('A' + k)));
      p.placed_images.push_back(img);
    }
    p.layers[0].drawing_png_b64 = vx::SharedText(std::string(quarter, 'C'));
    p.reference_guide.image_b64 = vx::SharedText(std::string(per_page - 3 * quarter, 'D'));
    for (auto& layer : p.layers)
      for (int s = 0; s < 20; ++s)
        layer.strokes.push_back({vx::Uuid::create(), vx::BrushTip::Pen, "#17263C", 4, 1, 0.4f,
                                 std::vector<vx::StrokePoint>(64, {1.5f, 2.25f, 0.7f})});
    for (int e = 0; e < 8; ++e) p.elements.push_back(vx::ComicElement::create(vx::ElementKind::Balloon, 100, 100));
    book.pages.push_back(std::move(p));
  }
  return book;
}

struct Fixture {
  fs::path dir = fs::temp_directory_path() / ("vx-bench-" + vx::Uuid::create().to_string());
  vx::ComicProject book = make_book();
  std::string bytes = *vx::to_json(book);
  Fixture() { fs::create_directories(dir); }
  ~Fixture() { fs::remove_all(dir); }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

void BM_SaveProject(benchmark::State& state) {
  auto& f = fixture();
  for (auto _ : state)
    if (!vx::save_project(f.book, f.dir / "book.orrincomic")) state.SkipWithError("save failed");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.bytes.size()));
}
BENCHMARK(BM_SaveProject)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainWriteSyncRename(benchmark::State& state) {
  auto& f = fixture();
  auto temp = f.dir / "plain.tmp", target = f.dir / "plain.orrincomic";
  for (auto _ : state) {
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (::write(fd, f.bytes.data(), f.bytes.size()) != static_cast<ssize_t>(f.bytes.size()))
      state.SkipWithError("short write");
    ::fsync(fd);
    ::close(fd);
    std::rename(temp.c_str(), target.c_str());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.bytes.size()));
}
BENCHMARK(BM_PlainWriteSyncRename)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadProject(benchmark::State& state) {
  auto& f = fixture();
  auto path = f.dir / "load.orrincomic";
  if (!vx::save_project(f.book, path)) state.SkipWithError("save failed");
  for (auto _ : state) {
    auto book = vx::load_project(path);
    if (!book) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(book);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.bytes.size()));
}
BENCHMARK(BM_LoadProject)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PlainRead(benchmark::State& state) {
  auto& f = fixture();
  auto path = f.dir / "load.orrincomic";
  if (!vx::save_project(f.book, path)) state.SkipWithError("save failed");
  for (auto _ : state) {
    std::string buffer(f.bytes.size(), '\0');
    int fd = ::open(path.c_str(), O_RDONLY);
    size_t done = 0;
    while (done < buffer.size()) {
      ssize_t n = ::read(fd, buffer.data() + done, buffer.size() - done);
      if (n <= 0) break;
      done += static_cast<size_t>(n);
    }
    ::close(fd);
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.bytes.size()));
}
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->UseRealTime();

// The JSON text alone, to tell the writer's share of a save from the file system's.
void BM_SerializeOnly(benchmark::State& state) {
  auto& f = fixture();
  for (auto _ : state) {
    auto json = vx::to_json(f.book, f.bytes.size());
    benchmark::DoNotOptimize(json);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.bytes.size()));
}
BENCHMARK(BM_SerializeOnly)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
