/*
 * Keeps finished rasters, masks and dab coverage in memory under a digest key, so that the same
 * content need not be rendered twice. Rasters and masks share one list ordered by last use, which
 * drops its oldest entries when over budget; coverage has its own hash map, emptied whole when
 * full. Each store has its own lock, and one atomic switch turns both off. Results are handed out
 * as shared pointers to const, so an evicted entry stays valid for whoever still holds it.
 */
#include "core/drawing/render_cache.h"

#include <atomic>
#include <list>
#include <mutex>
#include <unordered_map>

namespace vx {

namespace {

// The parts of a few screen-size pages (a 72 dpi layer is 3.4 MiB).
constexpr size_t CACHE_BYTES = size_t{128} << 20;
// Eight entries of this size fill the cache, so a new entry is never evicted by its own arrival.
// 16 MiB is a raster of 2048 x 2048 pixels.
constexpr size_t ENTRY_BYTES = size_t{16} << 20;

struct Entry {
  Digest key;
  std::shared_ptr<const PagePixmap> raster;
  std::shared_ptr<const CoverageMask> mask;
  // Held for as long as the entry lives and released with it.
  DigestPins pins;
  size_t bytes = 0;
  std::optional<Digest> lineage;
};

struct Cache {
  std::mutex lock;
  std::list<Entry> entries;  // most recently used first
  size_t bytes = 0;
  uint64_t hits = 0, misses = 0;
  // Atomic because the keep and coverage functions read it without holding this lock.
  std::atomic<bool> enabled{true};

  // The caller must hold the lock and copy the shared pointer out before letting it go, since the
  // entry can be evicted afterwards. One key may have both a raster and a mask, so the kind is
  // part of the match. While the cache is disabled, lookups count neither as hits nor as misses.
  Entry* find(const Digest& key, bool raster) {
    if (!enabled.load(std::memory_order_relaxed)) return nullptr;
    for (auto it = entries.begin(); it != entries.end(); ++it)
      if (it->key == key && bool(it->raster) == raster) {
        // Moves the node to the front without copying it; list iterators stay valid.
        entries.splice(entries.begin(), entries, it);
        ++hits;
        return &entries.front();
      }
    ++misses;
    return nullptr;
  }

  // The caller must hold the lock. Two threads may have made the same result at once; the first
  // one stored stays and the second is dropped here.
  void store(Entry&& e) {
    for (const Entry& other : entries)
      if (other.key == e.key && bool(other.raster) == bool(e.raster)) return;
    if (e.lineage) {
      size_t same = 0;
      for (auto it = entries.begin(); it != entries.end();) {
        // The list runs from newest to oldest, so the most recently used rasters of the lineage
        // are passed over and older ones erased. One place is left for the entry about to be
        // added.
        if (it->lineage == e.lineage && ++same >= RASTERS_PER_LINEAGE) {
          bytes -= it->bytes;
          it = entries.erase(it);
        } else {
          ++it;
        }
      }
    }
    bytes += e.bytes;
    entries.push_front(std::move(e));
    while (bytes > CACHE_BYTES && !entries.empty()) {
      bytes -= entries.back().bytes;
      entries.pop_back();
    }
  }
};

struct DigestHash {
  // Multiplying one half first keeps digests with equal halves from all hashing to 0, as a plain
  // xor would make them.
  size_t operator()(const Digest& d) const { return size_t(d.a ^ (d.b * 0x9E3779B97F4A7C15ull)); }
};

// Strokes of a few busy screen pages; when full it starts again.
constexpr size_t COVERAGE_BYTES = size_t{48} << 20;

struct CoverageCache {
  std::mutex lock;
  std::unordered_map<Digest, std::shared_ptr<const DabCoverage>, DigestHash> entries;
  size_t bytes = 0;
};

CoverageCache& coverage_cache() {
  static CoverageCache* c = new CoverageCache;
  return *c;
}

Cache& cache() {
  static Cache* c = new Cache;  // never destroyed: renders may run while the process exits
  return *c;
}

// For rasters that are not cached: when the last holder lets go, the deleter hands the bytes to
// PagePixmap::recycle and then frees the empty shell. Casting const away is allowed because the
// object was created non-const.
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
                                                     DigestPins pins, std::optional<Digest> lineage) {
  Cache& c = cache();
  // Read before the raster is moved away, which would leave its size at 0.
  const size_t bytes = raster.data.size();
  if (!c.enabled.load(std::memory_order_relaxed) || bytes > ENTRY_BYTES)
    return recycling(std::move(raster));
  auto shared = std::make_shared<const PagePixmap>(std::move(raster));
  Entry e{key, shared, nullptr, std::move(pins), bytes, lineage};
  std::lock_guard guard(c.lock);
  c.store(std::move(e));
  // The caller gets its own raster even when the store already had one under this key.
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
  // A byte a pixel: kept for the raster sizes that are kept, never at print size, where a mask
  // would stay in memory through a whole export beside the page being made.
  if (!c.enabled.load(std::memory_order_relaxed) || bytes > ENTRY_BYTES / 4) return shared;
  Entry e{key, nullptr, shared, std::move(pins), bytes};
  std::lock_guard guard(c.lock);
  c.store(std::move(e));
  return shared;
}

std::shared_ptr<const DabCoverage> find_cached_coverage(const Digest& key) {
  if (!cache().enabled.load(std::memory_order_relaxed)) return nullptr;
  CoverageCache& c = coverage_cache();
  std::lock_guard guard(c.lock);
  auto it = c.entries.find(key);
  return it == c.entries.end() ? nullptr : it->second;
}

void keep_cached_coverage(const Digest& key, std::shared_ptr<const DabCoverage> coverage, size_t bytes) {
  // A single item may take at most 6 MiB, an eighth of the budget, so one large stroke cannot push
  // out everything else by itself.
  if (!cache().enabled.load(std::memory_order_relaxed) || bytes > COVERAGE_BYTES / 8) return;
  CoverageCache& c = coverage_cache();
  std::lock_guard guard(c.lock);
  if (c.bytes + bytes > COVERAGE_BYTES) {
    c.entries.clear();
    c.bytes = 0;
  }
  // Bytes are counted just when the key was new; counting a duplicate would make the total drift
  // upward and empty the map too early.
  if (c.entries.try_emplace(key, std::move(coverage)).second) c.bytes += bytes;
}

// Covers rasters and masks; coverage entries are not counted.
RenderCacheStats render_cache_stats() {
  Cache& c = cache();
  std::lock_guard guard(c.lock);
  return {c.entries.size(), c.bytes, c.hits, c.misses};
}

// Takes the cache lock first and the coverage lock second. No other function here holds both, so
// the order cannot deadlock; keep it if another one ever needs the two. The hit and miss counts
// are not reset.
void clear_render_cache() {
  Cache& c = cache();
  std::lock_guard guard(c.lock);
  c.entries.clear();
  c.bytes = 0;
  CoverageCache& k = coverage_cache();
  std::lock_guard coverage_guard(k.lock);
  k.entries.clear();
  k.bytes = 0;
}

// Turning the cache off stops lookups and storing but frees nothing; entries are found again once
// it is back on, unless clear_render_cache() ran.
void set_render_cache_enabled(bool enabled) { cache().enabled.store(enabled); }
// Answers by the raster limit; masks are held to a quarter of it.
bool render_cache_keeps(size_t bytes) { return cache().enabled.load() && bytes <= ENTRY_BYTES; }

}  // namespace vx
