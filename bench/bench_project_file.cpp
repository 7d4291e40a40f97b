// Saving and loading a 24-page book with 50 MB of pictures, and one with 3.1 million stroke
// points, against writing (with the same flush and rename) and reading the same bytes with
// plain file calls: the limit. Each figure of a book beside its plain twin.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "bench/bench_books.h"

#include "core/model/json.h"
#include "core/model/project_file.h"

namespace {

namespace fs = std::filesystem;

enum class Book { Pictures, Strokes };

struct Fixture {
  fs::path dir = fs::temp_directory_path() / ("vx-bench-" + vx::Uuid::create().to_string());
  vx::ComicProject book;
  std::string bytes;
  explicit Fixture(Book shape)
      : book(shape == Book::Pictures ? vx::bench::make_heavy_book() : vx::bench::make_stroke_book()),
        bytes(*vx::to_json(book)) {
    fs::create_directories(dir);
  }
  ~Fixture() { fs::remove_all(dir); }
};

// One book at a time in memory: the stroke book's text alone is 400 MB.
Fixture& fixture(Book shape) {
  static std::unique_ptr<Fixture> f;
  static Book made = shape;
  if (!f || made != shape) {
    f.reset();
    f = std::make_unique<Fixture>(shape);
    made = shape;
  }
  return *f;
}

void BM_SaveProject(benchmark::State& state, Book shape) {
  auto& f = fixture(shape);
  for (auto _ : state)
    if (!vx::save_project(f.book, f.dir / "book.orrincomic")) state.SkipWithError("save failed");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.bytes.size()));
}

void BM_PlainWriteSyncRename(benchmark::State& state, Book shape) {
  auto& f = fixture(shape);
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

void BM_LoadProject(benchmark::State& state, Book shape) {
  auto& f = fixture(shape);
  auto path = f.dir / "load.orrincomic";
  if (!vx::save_project(f.book, path)) state.SkipWithError("save failed");
  for (auto _ : state) {
    auto book = vx::load_project(path);
    if (!book) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(book);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.bytes.size()));
}

void BM_PlainRead(benchmark::State& state, Book shape) {
  auto& f = fixture(shape);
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

// The JSON text alone, to tell the writer's share of a save from the file system's.
void BM_SerializeOnly(benchmark::State& state, Book shape) {
  auto& f = fixture(shape);
  for (auto _ : state) {
    auto json = vx::to_json(f.book, f.bytes.size());
    benchmark::DoNotOptimize(json);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * f.bytes.size()));
}

// Registered book by book, so that each book is made once and its figures stand together.
#define VX_BOOK_BENCHMARKS(shape)                                                                       \
  BENCHMARK_CAPTURE(BM_SaveProject, shape, Book::shape)->Unit(benchmark::kMillisecond)->UseRealTime();  \
  BENCHMARK_CAPTURE(BM_PlainWriteSyncRename, shape, Book::shape)                                        \
      ->Unit(benchmark::kMillisecond)                                                                   \
      ->UseRealTime();                                                                                  \
  BENCHMARK_CAPTURE(BM_LoadProject, shape, Book::shape)->Unit(benchmark::kMillisecond)->UseRealTime();  \
  BENCHMARK_CAPTURE(BM_PlainRead, shape, Book::shape)->Unit(benchmark::kMillisecond)->UseRealTime();    \
  BENCHMARK_CAPTURE(BM_SerializeOnly, shape, Book::shape)->Unit(benchmark::kMillisecond)->UseRealTime()
VX_BOOK_BENCHMARKS(Pictures);
VX_BOOK_BENCHMARKS(Strokes);

}  // namespace
