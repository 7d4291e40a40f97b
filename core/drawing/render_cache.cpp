#include "core/drawing/render_cache.h"

#include <atomic>
#include <list>
#include <mutex>

namespace vx {

namespace {

// The parts of a few screen-size pages (a 72 dpi layer is 3.4 MiB).
constexpr size_t CACHE_BYTES = size_t{128} << 20;
constexpr size_t ENTRY_BYTES = size_t{16} << 20;

struct Entry {
  Digest key;
  std::shared_ptr<const PagePixmap> raster;
  std::shared_ptr<const CoverageMask> mask;
  DigestPins pins;
  size_t bytes = 0;
};

struct Cache {
  std::mutex lock;
  std::list<Entry> entries;  // most recently used first
  size_t bytes = 0;
  uint64_t hits = 0, misses = 0;
  std::atomic<bool> enabled{true};

  Entry* find(const Digest& key, bool raster) {
    if (!enabled.load(std::memory_order_relaxed)) return nullptr;
    for (auto it = entries.begin(); it != entries.end(); ++it)
      if (it->key == key && bool(it->raster) == raster) {
        entries.splice(entries.begin(), entries, it);
        ++hits;
        return &entries.front();
      }
    ++misses;
    return nullptr;
  }

  void store(Entry&& e) {
    for (const Entry& other : entries)
      if (other.key == e.key && bool(other.raster) == bool(e.raster)) return;
    bytes += e.bytes;
    entries.push_front(std::move(e));
    while (bytes > CACHE_BYTES && !entries.empty()) {
      bytes -= entries.back().bytes;
      entries.pop_back();
    }
  }
};

Cache& cache() {
  static Cache* c = new Cache;  // never destroyed: renders may run while the process exits
  return *c;
}

std::shared_ptr<const PagePixmap> recycling(PagePixmap&& raster) {
  return std::shared_ptr<const PagePixmap>(new PagePixmap(std::move(raster)),
                                           [](const PagePixmap* p) {
                                             PagePixmap::recycle(std::move(*const_cast<PagePixmap*>(p)));
                                             delete p;
                                           });
}

}  // namespace

std::shared_ptr<const PagePixmap> find_cached_raster(const Digest& key) {
  Cache& c = cache();
  std::lock_guard guard(c.lock);
  Entry* e = c.find(key, true);
  return e ? e->raster : nullptr;
}

std::shared_ptr<const PagePixmap> keep_cached_raster(const Digest& key, PagePixmap&& raster,
                                                     DigestPins pins) {
  Cache& c = cache();
  const size_t bytes = raster.data.size();
  if (!c.enabled.load(std::memory_order_relaxed) || bytes > ENTRY_BYTES)
    return recycling(std::move(raster));
  auto shared = std::make_shared<const PagePixmap>(std::move(raster));
  Entry e{key, shared, nullptr, std::move(pins), bytes};
  std::lock_guard guard(c.lock);
  c.store(std::move(e));
  return shared;
}

std::shared_ptr<const CoverageMask> find_cached_mask(const Digest& key) {
  Cache& c = cache();
  std::lock_guard guard(c.lock);
  Entry* e = c.find(key, false);
  return e ? e->mask : nullptr;
}

std::shared_ptr<const CoverageMask> keep_cached_mask(const Digest& key, CoverageMask&& mask,
                                                     DigestPins pins) {
  Cache& c = cache();
  const size_t bytes = mask.data.size();
  auto shared = std::make_shared<const CoverageMask>(std::move(mask));
  if (!c.enabled.load(std::memory_order_relaxed) || bytes > ENTRY_BYTES) return shared;
  Entry e{key, nullptr, shared, std::move(pins), bytes};
  std::lock_guard guard(c.lock);
  c.store(std::move(e));
  return shared;
}

RenderCacheStats render_cache_stats() {
  Cache& c = cache();
  std::lock_guard guard(c.lock);
  return {c.entries.size(), c.bytes, c.hits, c.misses};
}

void clear_render_cache() {
  Cache& c = cache();
  std::lock_guard guard(c.lock);
  c.entries.clear();
  c.bytes = 0;
}

void set_render_cache_enabled(bool enabled) { cache().enabled.store(enabled); }
bool render_cache_keeps(size_t bytes) { return cache().enabled.load() && bytes <= ENTRY_BYTES; }

}  // namespace vx
