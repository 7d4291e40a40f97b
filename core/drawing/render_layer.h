// core/drawing/render_layer.h: a drawing layer turned into a raster of its own (stored picture,
// fills, strokes, mask), the raster that bounds its fills, and the compositing of a page's
// layers with their opacity, blend mode and clipping.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/drawing/brush.h"
#include "core/drawing/layer_composite.h"
#include "core/drawing/page_path.h"
#include "core/drawing/page_pixmap.h"
#include "core/model/layer.h"
#include "core/model/page.h"

namespace vx {

// Strokes are drawn with their position in their list plus these, wherever they are drawn, so
// pencil and crayon jitter never changes between renders.
constexpr uint64_t STROKE_SEED_BASE = 17;
constexpr uint64_t MASK_STROKE_SEED_BASE = 99;

// max(round(side * scale), 16) for each side, the f64 sides taken as f32 first.
struct RasterSize {
  uint32_t width = 0, height = 0;
};
RasterSize layer_raster_size(double page_width, double page_height, float scale);

// In order: the stored picture stretched over the raster (nearest neighbour), the fills flooded
// against fill_source (or the layer itself) with the layer's strokes added, the strokes, then
// the mask. A stored picture that does not decode is left out. None only when the raster
// cannot be allocated. Strokes go through `strokes` when given (the same pixels, drawn once).
std::optional<PagePixmap> render_layer(const ComicLayer& layer, double page_width,
                                       double page_height, float scale,
                                       const PagePixmap* fill_source,
                                       StrokeCoverageCache* strokes = nullptr);

// What bounds the fills of layer `layer_index` besides its own content: the panel outlines in
// black (at least 2.5 units wide) and the non-eraser strokes of the visible layers the source
// names. None for FillSource::Current, or when the raster cannot be allocated.
std::optional<PagePixmap> render_fill_source(const ComicPage& page, size_t layer_index,
                                             FillSource source, uint32_t width, uint32_t height,
                                             float scale, StrokeCoverageCache* strokes = nullptr);

// One visible layer as it goes onto the page: its raster (kept between renders), opacity (as
// stored), blend mode and what cuts it.
struct LayerDraw {
  enum class Clip : uint8_t { None, Panels, Below };
  std::shared_ptr<const PagePixmap> raster;
  double opacity = 1;
  BlendMode mode = BlendMode::Normal;
  Clip clip = Clip::None;
  size_t below = 0;  // Clip::Below: the draw whose paint shows this one
  // When the raster is another one with a stroke added: that one, and where they can differ.
  std::shared_ptr<const PagePixmap> grown_from;
  PixelBox grown_in;
  // The same compositing, whatever the raster holds.
  bool composites_like(const LayerDraw& o) const {
    return opacity == o.opacity && mode == o.mode && clip == o.clip && below == o.below;
  }
};

// The draws of draw_page_layers, bottom first: a layer that changes no pixel has none.
std::vector<LayerDraw> page_layer_draws(const ComicPage& page, float scale, uint32_t width,
                                        uint32_t height);

// Composites the draws onto the target inside the box; panel_clip as for draw_page_layers.
void composite_layer_draws(PagePixmap& target, const std::vector<LayerDraw>& draws,
                           const CoverageMask* panel_clip, PixelBox box);

// Renders every visible layer, bottom first, and draws it onto the page raster with its opacity
// (clamped) and blend mode, clipped to the paint of the last unclipped visible layer below when
// clipToBelow is set (a hidden layer ends that base), else to panel_clip when panelClip or the
// page's clipsInk is set. panel_clip is panels_clip_mask() of the page, or null without panels.
void draw_page_layers(PagePixmap& target, const ComicPage& page, float scale,
                      const CoverageMask* panel_clip);

// ---- For tests and benchmarks ----

struct LayerRasterStats {
  uint64_t drawn = 0;  // layer rasters drawn from all their content
  uint64_t grown = 0;  // made from a kept raster with only the strokes added since
};
LayerRasterStats layer_raster_stats();

}  // namespace vx
