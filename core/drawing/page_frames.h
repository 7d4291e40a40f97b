// core/drawing/page_frames.h: the last render of a page kept whole, so that the render after an
// edit redraws only the tiles the edit can have changed.
//
// A page render is a stack: a base raster (paper, panel fills, pictures), the layer draws, then
// drawing steps (panel borders, join bands, lettering elements) each known by a digest. Between
// two renders of one page at one size a pixel can differ only where a layer raster differs, or
// where a step that changed draws, as it was or as it is; every other pixel comes from the kept
// frame. The changed tiles are rebuilt on a scratch raster: base and layers composited there,
// then every step that reaches them drawn whole, never clipped. Each step changes a pixel by
// what lies under that pixel alone, so those tiles get the bytes of a render from scratch.
// Where a step draws is its reach, or else found once per digest by drawing it alone onto a
// clear raster.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "core/drawing/content_hash.h"
#include "core/drawing/page_path.h"
#include "core/drawing/page_pixmap.h"
#include "core/drawing/render_cache.h"
#include "core/drawing/render_layer.h"

namespace vx {

// 16 x 16 pixel squares of a raster, one bit each.
constexpr uint32_t FRAME_TILE = 16;

struct TileSet {
  uint32_t columns = 0, rows = 0;
  std::vector<uint64_t> bits;

  static TileSet sized(uint32_t width, uint32_t height);  // every tile clear
  void add(uint32_t column, uint32_t row) { bits[index(column, row) / 64] |= bit(column, row); }
  bool has(uint32_t column, uint32_t row) const {
    return bits[index(column, row) / 64] & bit(column, row);
  }
  bool meets(const TileSet& other) const;
  void unite(const TileSet& other);
  size_t count() const;

 private:
  size_t index(uint32_t column, uint32_t row) const { return size_t(row) * columns + column; }
  uint64_t bit(uint32_t column, uint32_t row) const { return uint64_t{1} << (index(column, row) % 64); }
};

// The tiles where two rasters of one size differ in any byte (inside the box only, when given).
TileSet changed_tiles(const PagePixmap& a, const PagePixmap& b,
                      std::optional<PixelBox> box = std::nullopt);
// The tiles holding any byte that is not 0; those bytes are cleared again.
TileSet painted_tiles(PagePixmap& raster);

// One drawing step over the layers; `draw` holds copies of all it draws from.
struct FrameStep {
  Digest digest;
  std::function<void(PagePixmap&)> draw;
  // The pixels it can change, found without drawing (a little more, never less; none when that
  // cannot be told): such a step is never drawn just to find where it draws. Asked only when
  // a kept frame does not know the step's digest yet.
  std::function<std::optional<PixelBox>()> reach = nullptr;
};

struct FrameInputs {
  Digest page;   // the page, the raster size and the fonts: one kept frame for each
  Digest under;  // what made the base raster and the panel clip
  std::shared_ptr<const PagePixmap> base;  // of the frame's size
  std::shared_ptr<const CoverageMask> panel_clip;
  std::vector<LayerDraw> layers;
  std::vector<FrameStep> steps;
  DigestPins pins;                               // buffers the digests name by identity
  std::vector<std::shared_ptr<const void>> held;  // whatever else the digests name by address
};

// The base with the layers composited and every step drawn over them in order, made from the
// frame kept for the same page where only a few tiles changed. Frames are kept (a few, least
// recently used first out) while render caching is on. None when a raster cannot be had.
std::optional<PagePixmap> draw_page_frame(FrameInputs&& inputs);

// Finds where up to `most` steps of a kept frame draw, for steps not yet asked: a render
// after an edit then draws only the steps that reach what changed. For idle time; returns how
// many were found (0: every kept step is known).
size_t find_kept_step_tiles(size_t most);

// ---- For tests and benchmarks ----

struct PageFrameStats {
  uint64_t whole = 0, partial = 0;  // renders drawn whole, and from a kept frame
};
PageFrameStats page_frame_stats();
void clear_page_frames();

}  // namespace vx
