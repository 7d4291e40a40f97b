#include "core/drawing/page_frames.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <list>
#include <mutex>

namespace vx {

// ---- Tiles ----

TileSet TileSet::sized(uint32_t width, uint32_t height) {
  TileSet t;
  t.columns = (width + FRAME_TILE - 1) / FRAME_TILE;
  t.rows = (height + FRAME_TILE - 1) / FRAME_TILE;
  t.bits.assign((size_t(t.columns) * t.rows + 63) / 64, 0);
  return t;
}

bool TileSet::meets(const TileSet& other) const {
  if (bits.size() != other.bits.size()) return true;
  for (size_t i = 0; i < bits.size(); ++i)
    if (bits[i] & other.bits[i]) return true;
  return false;
}

void TileSet::unite(const TileSet& other) {
  for (size_t i = 0; i < bits.size() && i < other.bits.size(); ++i) bits[i] |= other.bits[i];
}

size_t TileSet::count() const {
  size_t n = 0;
  for (uint64_t w : bits) n += size_t(std::popcount(w));
  return n;
}

TileSet changed_tiles(const PagePixmap& a, const PagePixmap& b, std::optional<PixelBox> box) {
  TileSet t = TileSet::sized(a.width, a.height);
  const PixelBox in = box ? PixelBox{std::min(box->x0, a.width), std::min(box->y0, a.height),
                                     std::min(box->x1, a.width), std::min(box->y1, a.height)}
                          : PixelBox{0, 0, a.width, a.height};
  if (in.x0 >= in.x1) return t;
  const size_t row = size_t(a.width) * 4;
  for (uint32_t y = in.y0; y < in.y1; ++y) {
    const uint8_t* pa = a.data.data() + y * row;
    const uint8_t* pb = b.data.data() + y * row;
    if (std::memcmp(pa + 4 * size_t(in.x0), pb + 4 * size_t(in.x0), 4 * size_t(in.x1 - in.x0)) == 0)
      continue;
    const uint32_t ty = y / FRAME_TILE;
    for (uint32_t tx = in.x0 / FRAME_TILE; tx * FRAME_TILE < in.x1; ++tx) {
      if (t.has(tx, ty)) continue;
      const uint32_t x0 = std::max(tx * FRAME_TILE, in.x0), x1 = std::min(in.x1, tx * FRAME_TILE + FRAME_TILE);
      if (std::memcmp(pa + 4 * size_t(x0), pb + 4 * size_t(x0), 4 * size_t(x1 - x0)) != 0)
        t.add(tx, ty);
    }
  }
  return t;
}

namespace {

bool all_zero(const uint8_t* p, size_t n) {
  uint64_t any = 0;
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, p + i, 8);
    any |= w;
  }
  for (; i < n; ++i) any |= p[i];
  return any == 0;
}

}  // namespace

TileSet painted_tiles(PagePixmap& raster) {
  TileSet t = TileSet::sized(raster.width, raster.height);
  const size_t row = size_t(raster.width) * 4;
  for (uint32_t y = 0; y < raster.height; ++y) {
    uint8_t* p = raster.data.data() + y * row;
    if (all_zero(p, row)) continue;
    const uint32_t ty = y / FRAME_TILE;
    for (uint32_t tx = 0; tx < t.columns; ++tx) {
      const uint32_t x0 = tx * FRAME_TILE, x1 = std::min(raster.width, x0 + FRAME_TILE);
      if (!t.has(tx, ty) && !all_zero(p + 4 * size_t(x0), 4 * size_t(x1 - x0))) t.add(tx, ty);
    }
    std::memset(p, 0, row);
  }
  return t;
}

// ---- Kept frames ----

namespace {

// Unchanged steps whose tiles are found in one render (see redraw_changed).
constexpr size_t PROBES_PER_RENDER = 8;

// A few screen pages (a 72 dpi page is 3.4 MiB) and many thumbnails.
constexpr size_t KEPT_FRAME_BYTES = size_t{24} << 20, KEPT_FRAMES = 16;

struct KeptStep {
  Digest digest;
  std::function<void(PagePixmap&)> draw;
  std::function<std::optional<PixelBox>()> reach;
  std::optional<TileSet> tiles;  // where it draws, once asked
};

struct KeptFrame {
  Digest page, under;
  std::shared_ptr<const PagePixmap> base;
  std::shared_ptr<const CoverageMask> panel_clip;
  std::vector<LayerDraw> layers;
  std::vector<KeptStep> steps;
  DigestPins pins;
  std::vector<std::shared_ptr<const void>> held;
  PagePixmap frame;
};

struct Frames {
  std::mutex lock;
  std::list<KeptFrame> kept;  // most recently used first
  PageFrameStats stats;
};

Frames& frames() {
  static Frames* f = new Frames;  // never destroyed: renders may run while the process exits
  return *f;
}

// Taken out while it is worked on, so that two renders of one page never share it.
std::optional<KeptFrame> take_frame(const Digest& page) {
  Frames& f = frames();
  std::lock_guard guard(f.lock);
  for (auto it = f.kept.begin(); it != f.kept.end(); ++it)
    if (it->page == page) {
      KeptFrame out = std::move(*it);
      f.kept.erase(it);
      return out;
    }
  return std::nullopt;
}

void put_frame(KeptFrame&& frame, bool partial) {
  Frames& f = frames();
  std::lock_guard guard(f.lock);
  ++(partial ? f.stats.partial : f.stats.whole);
  for (auto it = f.kept.begin(); it != f.kept.end(); ++it)
    if (it->page == frame.page) {
      f.kept.erase(it);
      break;
    }
  f.kept.push_front(std::move(frame));
  size_t bytes = 0, count = 0;
  for (auto it = f.kept.begin(); it != f.kept.end(); ++it) {
    bytes += it->frame.data.size();
    if (++count > KEPT_FRAMES || (count > 1 && bytes > KEPT_FRAME_BYTES)) {
      f.kept.erase(it, f.kept.end());
      break;
    }
  }
}

bool same_size(const PagePixmap& a, const PagePixmap& b) {
  return a.width == b.width && a.height == b.height && a.is_whole() && b.is_whole();
}

// The tiles where the new layers can differ from the kept ones; none when the stack itself
// changed (a layer more or fewer, another opacity, mode or clip).
std::optional<TileSet> changed_layers(const KeptFrame& kept, const FrameInputs& in) {
  if (kept.layers.size() != in.layers.size()) return std::nullopt;
  TileSet out = TileSet::sized(kept.frame.width, kept.frame.height);
  for (size_t i = 0; i < in.layers.size(); ++i) {
    const LayerDraw& was = kept.layers[i];
    const LayerDraw& now = in.layers[i];
    if (!was.composites_like(now) || !was.raster || !now.raster) return std::nullopt;
    if (was.raster == now.raster) continue;
    if (!same_size(*was.raster, *now.raster)) return std::nullopt;
    if (now.grown_from == was.raster)
      out.unite(changed_tiles(*was.raster, *now.raster, now.grown_in));
    else
      out.unite(changed_tiles(*was.raster, *now.raster));
  }
  return out;
}

// This thread's probe (kept clear) and scratch (holding whatever the last redraw left) rasters,
// kept from render to render at the size last asked for.
struct Rasters {
  std::optional<PagePixmap> probe, scratch;
};
thread_local Rasters rasters;

PagePixmap* raster_of(std::optional<PagePixmap>& kept, uint32_t w, uint32_t h) {
  if (!kept || kept->width != w || kept->height != h || !kept->is_whole()) {
    if (kept) PagePixmap::recycle(std::move(*kept));
    kept = PagePixmap::create(w, h);
  }
  return kept ? &*kept : nullptr;
}

TileSet tiles_in(PixelBox box, uint32_t w, uint32_t h) {
  TileSet t = TileSet::sized(w, h);
  box.x1 = std::min(box.x1, w), box.y1 = std::min(box.y1, h);
  if (box.x0 >= box.x1 || box.y0 >= box.y1) return t;
  for (uint32_t ty = box.y0 / FRAME_TILE; ty <= (box.y1 - 1) / FRAME_TILE; ++ty)
    for (uint32_t tx = box.x0 / FRAME_TILE; tx <= (box.x1 - 1) / FRAME_TILE; ++tx) t.add(tx, ty);
  return t;
}

const TileSet& tiles_of(KeptStep& step, uint32_t w, uint32_t h) {
  if (!step.tiles && step.reach)
    if (std::optional<PixelBox> box = step.reach()) step.tiles = tiles_in(*box, w, h);
  if (!step.tiles) {
    if (PagePixmap* probe = raster_of(rasters.probe, w, h)) {
      step.draw(*probe);
      step.tiles = painted_tiles(*probe);
    } else {
      step.tiles = TileSet::sized(w, h);
      for (uint64_t& b : step.tiles->bits) b = ~uint64_t{0};  // unknown: everywhere
    }
  }
  return *step.tiles;
}

// Calls f(box) for each run of changed tiles along each row of tiles.
template <class F> void for_each_run(const TileSet& tiles, uint32_t w, uint32_t h, F&& f) {
  for (uint32_t ty = 0; ty < tiles.rows; ++ty) {
    uint32_t tx = 0;
    while (tx < tiles.columns) {
      if (!tiles.has(tx, ty)) {
        ++tx;
        continue;
      }
      uint32_t end = tx + 1;
      while (end < tiles.columns && tiles.has(end, ty)) ++end;
      f(PixelBox{tx * FRAME_TILE, ty * FRAME_TILE, std::min(w, end * FRAME_TILE),
                 std::min(h, (ty + 1) * FRAME_TILE)});
      tx = end;
    }
  }
}

void copy_box(PagePixmap& to, const PagePixmap& from, PixelBox box) {
  for (uint32_t y = box.y0; y < box.y1; ++y)
    std::memcpy(to.data.data() + to.offset(box.x0, y), from.data.data() + from.offset(box.x0, y),
                size_t(box.x1 - box.x0) * 4);
}

std::vector<KeptStep> kept_steps(std::vector<FrameStep>&& steps) {
  std::vector<KeptStep> out;
  out.reserve(steps.size());
  for (FrameStep& s : steps)
    out.push_back({s.digest, std::move(s.draw), std::move(s.reach), std::nullopt});
  return out;
}

// Redraws the changed tiles of the kept frame in place; false when too much changed for that
// to pay, or a raster could not be had.
bool redraw_changed(KeptFrame& kept, const FrameInputs& in, std::vector<KeptStep>& steps) {
  const uint32_t w = kept.frame.width, h = kept.frame.height;
  std::optional<TileSet> dirty = changed_layers(kept, in);
  if (!dirty) return false;
  // By place in the list: a pixel outside every changed step's tiles sees the same steps, in
  // the same order, as before.
  const size_t n = std::max(kept.steps.size(), steps.size());
  for (size_t i = 0; i < n; ++i) {
    const bool was = i < kept.steps.size(), is = i < steps.size();
    if (was && is && kept.steps[i].digest == steps[i].digest) {
      steps[i].tiles = std::move(kept.steps[i].tiles);
      continue;
    }
    if (was) dirty->unite(tiles_of(kept.steps[i], w, h));
    if (is) dirty->unite(tiles_of(steps[i], w, h));
  }
  const size_t count = dirty->count();
  if (count * 2 > size_t(dirty->columns) * dirty->rows) return false;
  if (count == 0) return true;
  // Only the changed tiles of the scratch are read, so it is not cleared first.
  PagePixmap* scratch = raster_of(rasters.scratch, w, h);
  if (!scratch) return false;
  for_each_run(*dirty, w, h, [&](PixelBox box) {
    copy_box(*scratch, *in.base, box);
    composite_layer_draws(*scratch, in.layers, in.panel_clip.get(), box);
  });
  // Finding where a step without a reach draws costs more than drawing it, so only a few such
  // unchanged steps are asked per render; the others are drawn as if they reached the changed
  // tiles. A step with a reach is never drawn to ask.
  size_t asks = PROBES_PER_RENDER;
  for (KeptStep& step : steps) {
    const bool probe = !step.tiles && !step.reach;
    if (probe && asks == 0) {
      step.draw(*scratch);
      continue;
    }
    if (probe) --asks;
    if (tiles_of(step, w, h).meets(*dirty)) step.draw(*scratch);
  }
  for_each_run(*dirty, w, h, [&](PixelBox box) { copy_box(kept.frame, *scratch, box); });
  return true;
}

std::optional<PagePixmap> draw_whole(const FrameInputs& in, std::vector<KeptStep>& steps) {
  std::optional<PagePixmap> out = PagePixmap::copy_of(*in.base);
  if (!out) return std::nullopt;
  composite_layer_draws(*out, in.layers, in.panel_clip.get(), PixelBox{0, 0, out->width, out->height});
  for (KeptStep& step : steps) step.draw(*out);
  return out;
}

}  // namespace

std::optional<PagePixmap> draw_page_frame(FrameInputs&& in) {
  if (!in.base || !in.base->is_whole()) return std::nullopt;
  std::vector<KeptStep> steps = kept_steps(std::move(in.steps));
  if (!render_cache_keeps(in.base->data.size())) return draw_whole(in, steps);
  std::optional<KeptFrame> kept = take_frame(in.page);
  const bool partial = kept && kept->under == in.under && same_size(kept->frame, *in.base) &&
                       redraw_changed(*kept, in, steps);
  std::optional<PagePixmap> out;
  if (partial) {
    out = PagePixmap::copy_of(kept->frame);
  } else {
    out = draw_whole(in, steps);
    std::optional<PagePixmap> copy = out ? PagePixmap::copy_of(*out) : std::nullopt;
    if (!copy) return out;
    if (!kept) kept.emplace();
    // Steps drawn again keep the tiles already found for their digests.
    for (size_t i = 0; i < steps.size() && i < kept->steps.size(); ++i)
      if (!steps[i].tiles && kept->steps[i].digest == steps[i].digest)
        steps[i].tiles = std::move(kept->steps[i].tiles);
    kept->frame = std::move(*copy);
  }
  if (!out) return std::nullopt;  // the kept frame goes with the rest
  kept->page = in.page;
  kept->under = in.under;
  kept->base = std::move(in.base);
  kept->panel_clip = std::move(in.panel_clip);
  kept->layers = std::move(in.layers);
  for (LayerDraw& draw : kept->layers) draw.grown_from.reset();  // read once, when just made
  kept->steps = std::move(steps);
  kept->pins = std::move(in.pins);
  kept->held = std::move(in.held);
  put_frame(std::move(*kept), partial);
  return out;
}

size_t find_kept_step_tiles(size_t most) {
  Frames& f = frames();
  std::optional<KeptFrame> kept;
  {
    std::lock_guard guard(f.lock);
    for (auto it = f.kept.begin(); it != f.kept.end() && !kept; ++it)
      if (std::any_of(it->steps.begin(), it->steps.end(), [](const KeptStep& s) { return !s.tiles; })) {
        kept = std::move(*it);
        f.kept.erase(it);
        break;
      }
  }
  if (!kept) return 0;
  size_t found = 0;
  for (KeptStep& step : kept->steps)
    if (!step.tiles && found < most) {
      tiles_of(step, kept->frame.width, kept->frame.height);
      ++found;
    }
  std::lock_guard guard(f.lock);
  // A render of the page meanwhile kept a newer frame: that one stays.
  for (const KeptFrame& other : f.kept)
    if (other.page == kept->page) return found;
  f.kept.push_front(std::move(*kept));
  return found;
}

PageFrameStats page_frame_stats() {
  Frames& f = frames();
  std::lock_guard guard(f.lock);
  return f.stats;
}

void clear_page_frames() {
  Frames& f = frames();
  std::lock_guard guard(f.lock);
  f.kept.clear();
}

}  // namespace vx
