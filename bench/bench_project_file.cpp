// Saving and loading a 24-page book with 50 MB of pictures, against writing (with the same
// flush and rename) and reading the same bytes with plain file calls: the limit.
#include <cstdio>
#include <filesystem>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include "bench/bench_books.h"

#include "core/model/json.h"
#include "core/model/project_file.h"

namespace {

namespace fs = std::filesystem;
constexpr size_t PICTURE_BYTES = vx::bench::HEAVY_BOOK_PICTURE_BYTES;


struct Fixture {
  fs::path dir = fs::temp_directory_path() / ("vx-bench-" + vx::Uuid::create().to_string());
  vx::ComicProject book = vx::bench::make_heavy_book();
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
