// core/export/page_renderer.h: a whole page turned into one raster, and the wrappers that make
// thumbnails and single-panel crops. The one place that fixes a page's stacking order: paper,
// background picture or panel fills, placed pictures, layers, panel borders, the bands of joined
// balloons, then the lettering elements.
//
// Everything here is pure: it reads the page and the read-only font set, and the UI thread and
// an export worker may render at the same time.
#pragma once
#include <cstdint>
#include <optional>

#include "core/drawing/page_pixmap.h"
#include "core/export/decode_image.h"
#include "core/export/font_set.h"
#include "core/model/page.h"
#include "core/model/result.h"
#include "core/model/uuid.h"

namespace vx {

// ---- Raster size ----

// Page rasters are never smaller than this on a side, whatever the page size.
constexpr uint32_t MIN_PAGE_RASTER_SIDE = 24;

struct PageRasterSize {
  float scale = 1;                 // dpi / 72: pixels per page unit
  uint32_t width = 0, height = 0;  // max(round(side * scale), 24), saturating
};
PageRasterSize page_raster_size(const ComicPage& page, uint32_t dpi);

// Whether a raster of this size may be allocated: each side within the rasteriser's limit and
// width * height * 4 bytes, counted in 64 bits, within PAGE_RASTER_MAX_BYTES. Stored page sizes
// are not range-checked, so this is asked before anything is allocated.
constexpr uint64_t PAGE_RASTER_MAX_BYTES = uint64_t{1} << 30;  // 1 GiB: 16384 x 16384
bool page_raster_fits(uint32_t width, uint32_t height);

// ---- Rendering ----

// The page at `dpi`, with paper unless `transparent`. Error "Pixmap alloc failed" when the
// raster is too large or cannot be allocated; nothing else fails.
Result<PagePixmap> render_page(const ComicPage& page, uint32_t dpi, const FontSet& fonts,
                               bool transparent);

// Paints the paper over the whole target: backgroundHex made opaque, then the paper gradient
// (both stops opaque) over the page rectangle when the page has one.
void paint_paper(PagePixmap& target, const ComicPage& page, float scale);

// The page rendered at a dpi (at least 10) that makes its longer side about `size` pixels, in
// straight colour. Never fails: a page that cannot be rendered gives a transparent 32 x 32.
DecodedImage render_page_thumbnail(const ComicPage& page, uint32_t size, const FontSet& fonts);

// The part of the page under a panel's frame (at least 16 x 16 units, cut at the page edge, at
// least 1 pixel). Errors: those of render_page, "Selected panel not found", "Alloc failed",
// "Panel crop alloc failed".
Result<PagePixmap> render_panel_crop(const ComicPage& page, const Uuid& panel_id, uint32_t dpi,
                                     const FontSet& fonts, bool transparent);

// ---- Steps of render_page, in stacking order ----

// Each placed picture in list order: into its panel's frame and cut to the panel's outline when
// its panel exists, else whole inside its own frame. Undecodable pictures are skipped.
void draw_placed_images(PagePixmap& target, const ComicPage& page, float scale);

// The border of every panel with a positive stroke width: one line, or with doubleBorder two
// lines of the border colour with a white gap between them.
void draw_panel_borders(PagePixmap& target, const ComicPage& page, float scale);

// A curved band between the centres of each pair of neighbouring balloons of a joined group
// (balloons showing a catalogue picture excluded), in the first one's fill colour edged with
// its outline colour. Groups are drawn in the order their first balloon appears.
void draw_join_bands(PagePixmap& target, const ComicPage& page, float scale);

}  // namespace vx
