// core/export/glyph_cache.h: glyph coverage kept between renders.
//
// Lettering is drawn again with every render of its page, and flattening and accumulating each
// outline costs most of it. A glyph's coverage cells depend only on its font, size and the
// fractional part of its pen position, so a process-wide cache (guarded by a lock: the UI thread
// and an export worker both render) keeps them for glyphs that land wholly on the raster.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/export/font_set.h"
#include "core/export/lettering.h"

namespace vx {

// Exactly what draw_glyph() draws.
void draw_glyph_cached(GlyphTarget& target, const Font& font, char32_t ch, float size,
                       float pen_x, float baseline_y);

// ---- For tests and benchmarks ----

struct GlyphCacheStats {
  size_t entries = 0, bytes = 0;
  uint64_t hits = 0, misses = 0;
};
GlyphCacheStats glyph_cache_stats();
void clear_glyph_cache();
void set_glyph_cache_enabled(bool enabled);  // on by default

}  // namespace vx
