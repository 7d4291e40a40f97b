// core/drawing/render_cache.h: rasters of page parts kept between renders, by content digest.
//
// After a change only one part of a page usually differs; every layer raster, the paper with
// its panel fills and the panel clip are made again only when what they are drawn from changes.
// Process-wide and guarded by a lock (the UI thread and an export worker both render); least
// recently used first out. Print-size rasters are handed out without being kept.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/drawing/content_hash.h"
#include "core/drawing/page_path.h"
#include "core/drawing/page_pixmap.h"

namespace vx {

using DigestPins = std::vector<std::shared_ptr<const std::string>>;

std::shared_ptr<const PagePixmap> find_cached_raster(const Digest& key);
// Keeps the raster under the key when caching is on and it is small enough; either way returns
// it shared. A raster not kept goes back to this thread's spares when the last holder drops it.
// Rasters of one lineage (one layer's raster as its strokes are added) are kept a few at a
// time, the most recently used: older states serve only undo, and a stroke per edit would
// otherwise fill the cache with them.
std::shared_ptr<const PagePixmap> keep_cached_raster(const Digest& key, PagePixmap&& raster,
                                                     DigestPins pins,
                                                     std::optional<Digest> lineage = std::nullopt);
constexpr size_t RASTERS_PER_LINEAGE = 3;

std::shared_ptr<const CoverageMask> find_cached_mask(const Digest& key);
std::shared_ptr<const CoverageMask> keep_cached_mask(const Digest& key, CoverageMask&& mask,
                                                     DigestPins pins);

// A stroke's coverage on a raster of its size, by the digest of the stroke, its seed and scale
// and the raster's size: strokes drawn onto fill sources and their own layers are rasterised
// once, whichever render needs them.
struct DabCoverage;
std::shared_ptr<const DabCoverage> find_cached_coverage(const Digest& key);
void keep_cached_coverage(const Digest& key, std::shared_ptr<const DabCoverage> coverage, size_t bytes);

// ---- For tests and benchmarks ----

struct RenderCacheStats {
  size_t entries = 0, bytes = 0;
  uint64_t hits = 0, misses = 0;
};
RenderCacheStats render_cache_stats();
void clear_render_cache();
void set_render_cache_enabled(bool enabled);  // on by default
// Whether a raster of this many bytes would be kept.
bool render_cache_keeps(size_t bytes);

}  // namespace vx
