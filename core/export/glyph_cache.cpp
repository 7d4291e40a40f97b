#include "core/export/glyph_cache.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cmath>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace vx {

namespace {

// A few thousand glyphs of screen lettering; when full the cache starts again.
constexpr size_t CACHE_BYTES = size_t{24} << 20;
// Print-size glyphs are drawn once per export: not worth keeping.
constexpr size_t ENTRY_BYTES = size_t{64} << 10;

int64_t to_i64(double v) {
  if (std::isnan(v)) return 0;
  return static_cast<int64_t>(std::clamp(v, -4.0e15, 4.0e15));
}

struct Key {
  const void* font;  // its identity is kept by the entry's weak reference
  uint32_t glyph;
  uint32_t k, fx, fy;  // float bits: pixels per font unit, pen fraction
  bool operator==(const Key&) const = default;
};

struct KeyHash {
  size_t operator()(const Key& k) const {
    uint64_t h = std::hash<const void*>{}(k.font);
    for (uint64_t v : {uint64_t(k.glyph), uint64_t(k.k), uint64_t(k.fx), uint64_t(k.fy)})
      h = (h ^ v) * 0x100000001B3ull + (h >> 29);
    return size_t(h);
  }
};

struct Entry {
  std::weak_ptr<const Font> owner;
  bool drawn = false;       // false: the glyph has no outline
  int64_t dl = 0, dt = 0;   // cell (0, 0) from the pen's whole pixel
  GlyphCoverage coverage;   // left and top unused
};

struct Cache {
  std::mutex lock;
  std::unordered_map<Key, std::shared_ptr<const Entry>, KeyHash> entries;
  size_t bytes = 0;
  uint64_t hits = 0, misses = 0;
  std::atomic<bool> enabled{true};
};

Cache& cache() {
  static Cache* c = new Cache;  // never destroyed: renders may run while the process exits
  return *c;
}

// The pixel box of the whole glyph, as the rasteriser rounds it.
struct Box {
  int64_t left, top, right, bottom;
};
Box glyph_box(const GlyphOutline& o, float k, int64_t ix, float fx, int64_t iy, float fy) {
  return {ix + to_i64(std::floor(fx + k * o.x_min)), iy + to_i64(std::floor(fy - k * o.y_max)),
          ix + to_i64(std::ceil(fx + k * o.x_max)), iy + to_i64(std::ceil(fy - k * o.y_min))};
}

// blend_glyph_coverage() for a target without a turn, the cells placed at (left, top) and
// wholly on it: the same arithmetic in the same order, with the rounding written out.
uint8_t channel(float v) {
  if (!(v > 0)) return 0;
  const int32_t whole = static_cast<int32_t>(std::min(v, 1024.0f));
  const int32_t rounded = whole + (v - static_cast<float>(whole) >= 0.5f ? 1 : 0);
  return static_cast<uint8_t>(std::min(rounded, 255));
}

void blend_unturned(const GlyphCoverage& coverage, int64_t left, int64_t top, GlyphTarget& t) {
  if (!t.pixels || t.color.a == 0) return;
  const float alpha = t.color.a / 255.0f;
  const float cr = t.color.r, cg = t.color.g, cb = t.color.b;
  for (uint32_t row = 0; row < coverage.rows; ++row) {
    const float* cells = coverage.cells.data() + static_cast<size_t>(row) * coverage.stride;
    uint8_t* p = t.pixels + (static_cast<size_t>(top + row) * t.width + static_cast<size_t>(left)) * 4;
    float sum = 0;
    for (uint32_t col = 0; col < coverage.columns; ++col, p += 4) {
      sum += cells[col];
      const float cover = std::fabs(sum);
      if (cover <= 0.01f) continue;
      const float a = std::min(alpha * cover, 1.0f), keep = 1 - a;
      const uint8_t r = channel(keep * p[0] + a * cr), g = channel(keep * p[1] + a * cg);
      const uint8_t b = channel(keep * p[2] + a * cb), na = channel(keep * p[3] + a * 255);
      if (na < r || na < g || na < b) continue;
      p[0] = r, p[1] = g, p[2] = b, p[3] = na;
    }
  }
}

}  // namespace

void draw_glyph_cached(GlyphTarget& target, const Font& font, char32_t ch, float size,
                       float pen_x, float baseline_y) {
  Cache& c = cache();
  const float k = size / font.height();
  if (target.rotate || !c.enabled.load(std::memory_order_relaxed) || !std::isfinite(k) ||
      !std::isfinite(pen_x) || !std::isfinite(baseline_y) || is_lettering_whitespace(ch))
    return draw_glyph(target, font, ch, size, pen_x, baseline_y);
  const float tx = std::trunc(pen_x), fx = pen_x - tx;
  const float ty = std::trunc(baseline_y), fy = baseline_y - ty;
  const int64_t ix = to_i64(tx), iy = to_i64(ty);
  const uint32_t glyph = font.glyph_index(ch);
  const Key key{&font, glyph, std::bit_cast<uint32_t>(k), std::bit_cast<uint32_t>(fx),
                std::bit_cast<uint32_t>(fy)};
  const std::weak_ptr<const Font> self = font.weak_from_this();

  std::shared_ptr<const Entry> found;
  {
    std::lock_guard guard(c.lock);
    auto it = c.entries.find(key);
    if (it != c.entries.end()) {
      const auto& owner = it->second->owner;
      if (!owner.expired() && !owner.owner_before(self) && !self.owner_before(owner)) {
        found = it->second;
        ++c.hits;
      } else {
        c.bytes -= it->second->coverage.cells.size() * sizeof(float);
        c.entries.erase(it);
      }
    }
    if (!found) ++c.misses;
  }

  if (found) {
    if (!found->drawn) return;
    const GlyphCoverage& cov = found->coverage;
    const int64_t left = ix + found->dl, top = iy + found->dt;
    // Cells were kept only for glyphs the raster held whole; elsewhere the cut differs.
    if (left >= 0 && top >= 0 && left + int64_t(cov.columns) <= int64_t(target.width) &&
        top + int64_t(cov.rows) <= int64_t(target.height)) {
      blend_unturned(cov, left, top, target);
      return;
    }
    return draw_glyph(target, font, ch, size, pen_x, baseline_y);
  }

  auto entry = std::make_shared<Entry>();
  entry->owner = self;
  GlyphOutline outline;
  if (font.outline(glyph, outline)) {
    GlyphCoverage cov = rasterize_glyph_outline(outline, k, pen_x, baseline_y, target);
    blend_glyph_coverage(cov, target);
    const Box box = glyph_box(outline, k, ix, fx, iy, fy);
    const bool whole = cov.left == box.left && cov.top == box.top &&
                       int64_t(cov.columns) == box.right - box.left &&
                       int64_t(cov.rows) == box.bottom - box.top;
    if (!whole || cov.cells.size() * sizeof(float) > ENTRY_BYTES) return;
    entry->drawn = true;
    entry->dl = cov.left - ix;
    entry->dt = cov.top - iy;
    entry->coverage = std::move(cov);
  }
  std::lock_guard guard(c.lock);
  const size_t bytes = entry->coverage.cells.size() * sizeof(float);
  if (c.bytes + bytes > CACHE_BYTES) {
    c.entries.clear();
    c.bytes = 0;
  }
  if (c.entries.try_emplace(key, std::move(entry)).second) c.bytes += bytes;
}

GlyphCacheStats glyph_cache_stats() {
  Cache& c = cache();
  std::lock_guard guard(c.lock);
  return {c.entries.size(), c.bytes, c.hits, c.misses};
}

void clear_glyph_cache() {
  Cache& c = cache();
  std::lock_guard guard(c.lock);
  c.entries.clear();
  c.bytes = 0;
}

void set_glyph_cache_enabled(bool enabled) { cache().enabled.store(enabled); }

}  // namespace vx
