// Cloning a book for undo or a worker: picture text is shared, so a clone should cost far
// less than copying the picture bytes once.
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/bench_books.h"

#include "core/model/project.h"

namespace {

constexpr size_t PICTURE_BYTES = vx::bench::HEAVY_BOOK_PICTURE_BYTES;

// 24 full pages whose pictures (placed pictures, layer pictures, reference pictures and the
// background) hold 50 MB of base64 text between them, with some strokes on every page.

void BM_CloneBook(benchmark::State& state) {
  const auto book = vx::bench::make_heavy_book();
  for (auto _ : state) {
    auto copy = book;
    benchmark::DoNotOptimize(copy.pages.data());
  }
}
BENCHMARK(BM_CloneBook)->Unit(benchmark::kMicrosecond);

void BM_CopyPictureBytesOnce(benchmark::State& state) {
  std::vector<char> from(PICTURE_BYTES, 'A'), to(PICTURE_BYTES);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), PICTURE_BYTES);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * PICTURE_BYTES));
}
BENCHMARK(BM_CopyPictureBytesOnce)->Unit(benchmark::kMicrosecond);

}  // namespace
