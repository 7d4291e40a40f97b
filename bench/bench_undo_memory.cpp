// Heap held by undo snapshots of the picture-heavy and the stroke-heavy benchmark book: 40
// snapshots, each followed by an edit of one layer (a stroke drawn) as the editor takes them,
// beside the heap of the one book. Heap bytes are counted by this binary's own operator new. Goal: the book with its 40
// snapshots within 1.2 times the book alone.
#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/bench_books.h"

namespace {

std::atomic<int64_t> live_bytes{0};

void* counted_alloc(size_t n, size_t align) {
  void* p = align > alignof(std::max_align_t) ? std::aligned_alloc(align, (n + align - 1) / align * align)
                                              : std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  live_bytes.fetch_add(int64_t(malloc_usable_size(p)), std::memory_order_relaxed);
  return p;
}

void counted_free(void* p) {
  if (!p) return;
  live_bytes.fetch_sub(int64_t(malloc_usable_size(p)), std::memory_order_relaxed);
  std::free(p);
}

}  // namespace

void* operator new(size_t n) { return counted_alloc(n, 0); }
void* operator new[](size_t n) { return counted_alloc(n, 0); }
void* operator new(size_t n, std::align_val_t a) { return counted_alloc(n, size_t(a)); }
void* operator new[](size_t n, std::align_val_t a) { return counted_alloc(n, size_t(a)); }
void* operator new(size_t n, const std::nothrow_t&) noexcept {
  try { return counted_alloc(n, 0); } catch (...) { return nullptr; }
}
void* operator new[](size_t n, const std::nothrow_t&) noexcept {
  try { return counted_alloc(n, 0); } catch (...) { return nullptr; }
}
void operator delete(void* p) noexcept { counted_free(p); }
void operator delete[](void* p) noexcept { counted_free(p); }
void operator delete(void* p, size_t) noexcept { counted_free(p); }
void operator delete[](void* p, size_t) noexcept { counted_free(p); }
void operator delete(void* p, std::align_val_t) noexcept { counted_free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { counted_free(p); }
void operator delete(void* p, size_t, std::align_val_t) noexcept { counted_free(p); }
void operator delete[](void* p, size_t, std::align_val_t) noexcept { counted_free(p); }

namespace {

constexpr int SNAPSHOTS = 40;

enum class Edits { LayersInTurn, SameLayer };

// The heap of `make_book()`'s book with 40 snapshots, each followed by one stroke drawn on one
// layer: on the layers of the pages in turn, or always on the same layer.
template <class MakeBook>
void undo_snapshots_heap(benchmark::State& state, MakeBook make_book, Edits edits) {
  for (auto _ : state) {
    const int64_t before = live_bytes.load();
    vx::ComicProject book = make_book();
    const int64_t book_bytes = live_bytes.load() - before;
    std::vector<vx::ComicProject> undo;
    for (int i = 0; i < SNAPSHOTS; ++i) {
      book.end_list_loans();  // as the interface does between frames
      undo.push_back(book);
      const size_t k = edits == Edits::SameLayer ? 0 : size_t(i);
      vx::ComicLayer& layer = book.pages[k % book.pages.size()].layers[k % 3];
      layer.strokes.push_back({vx::Uuid::create(), vx::BrushTip::Pen, "#17263C", 4, 1, 0.4f,
                               std::vector<vx::StrokePoint>(64, {3.5f, 4.25f, 0.7f})});
    }
    const int64_t total = live_bytes.load() - before;
    state.counters["book_MiB"] = double(book_bytes) / (1 << 20);
    state.counters["with_snapshots_MiB"] = double(total) / (1 << 20);
    state.counters["ratio"] = double(total) / double(book_bytes);
    state.counters["goal_ratio"] = 1.2;
    benchmark::DoNotOptimize(undo.data());
  }
}

void BM_UndoSnapshotsHeap(benchmark::State& state) {
  undo_snapshots_heap(state, vx::bench::make_heavy_book, Edits::LayersInTurn);
}
BENCHMARK(BM_UndoSnapshotsHeap)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_UndoSnapshotsHeap_StrokeBook_LayersInTurn(benchmark::State& state) {
  undo_snapshots_heap(state, vx::bench::make_stroke_book, Edits::LayersInTurn);
}
BENCHMARK(BM_UndoSnapshotsHeap_StrokeBook_LayersInTurn)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_UndoSnapshotsHeap_StrokeBook_SameLayer(benchmark::State& state) {
  undo_snapshots_heap(state, vx::bench::make_stroke_book, Edits::SameLayer);
}
BENCHMARK(BM_UndoSnapshotsHeap_StrokeBook_SameLayer)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
