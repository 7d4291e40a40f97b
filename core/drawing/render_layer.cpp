#include "core/drawing/render_layer.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstring>
#include <list>
#include <unordered_map>
#include <mutex>

#include "core/drawing/brush.h"
#include "core/drawing/fill_patch.h"
#include "core/drawing/layer_composite.h"
#include "core/drawing/panel_paths.h"
#include "core/drawing/raster_math.h"
#include "core/drawing/render_cache.h"
#include "core/export/picture_cache.h"
#include "core/model/base64.h"

namespace vx {

RasterSize layer_raster_size(double page_width, double page_height, float scale) {
  return {std::max(round_to_u32(to_f32(page_width) * scale), 16u),
          std::max(round_to_u32(to_f32(page_height) * scale), 16u)};
}

namespace {

struct LayerStatCounters {
  std::atomic<uint64_t> drawn{0}, grown{0};
};
LayerStatCounters& layer_stats() {
  static LayerStatCounters* c = new LayerStatCounters;  // never destroyed, as the caches
  return *c;
}

// A raster of the layer's size holding its stored picture stretched over it without smoothing
// (transparent when the picture does not decode), or a transparent raster without one.
std::optional<PagePixmap> layer_base_raster(const ComicLayer& layer, RasterSize size) {
  std::optional<PagePixmap> out = PagePixmap::create(size.width, size.height);
  if (!out || !layer.drawing_png_b64) return out;
  std::shared_ptr<const PagePixmap> picture =
      cached_stretched_picture(*layer.drawing_png_b64, size.width, size.height);
  if (picture && picture->width == out->width && picture->height == out->height)
    std::memcpy(out->data.data(), picture->data.data(), out->data.size());
  return out;
}

// A copy of `from` at `like`'s size: cut or padded with transparent pixels at the right and
// bottom (a page raster can exceed a layer raster on pages under 24 pixels).
std::optional<PagePixmap> copy_at_size(const PagePixmap& from, const PagePixmap& like) {
  std::optional<PagePixmap> out = PagePixmap::create(like.width, like.height);
  if (!out) return std::nullopt;
  uint32_t w = std::min(from.width, like.width), h = std::min(from.height, like.height);
  for (uint32_t y = 0; y < h; ++y)
    std::memcpy(out->data.data() + out->offset(0, y), from.data.data() + from.offset(0, y),
                size_t(w) * 4);
  return out;
}

// Keeps 1 - coverage of the mask strokes (or the coverage, inverted) of every pixel: F within
// 0.001 of 0 clears it, within 0.001 of 1 keeps it, else each byte is scaled by F and rounded.
using MaskTable = std::array<std::array<uint8_t, 256>, 256>;  // [mask alpha][byte]

MaskTable make_mask_table(bool inverted) {
  MaskTable t{};
  for (int a = 0; a < 256; ++a) {
    float f = float(a) / 255.0f;
    if (!inverted) f = 1.0f - f;
    for (int b = 0; b < 256; ++b)
      t[a][b] = f <= 0.001f ? 0 : f >= 0.999f ? uint8_t(b) : uint8_t(std::round(float(b) * f));
  }
  return t;
}

void apply_mask(PagePixmap& layer, const PagePixmap& mask, bool inverted) {
  static const MaskTable HIDE = make_mask_table(false), REVEAL = make_mask_table(true);
  const MaskTable& t = inverted ? REVEAL : HIDE;
  uint8_t* p = layer.data.data();
  const uint8_t* m = mask.data.data();
  size_t n = size_t(layer.width) * layer.height;
  for (size_t i = 0; i < n; ++i, p += 4) {
    const std::array<uint8_t, 256>& row = t[m[4 * i + 3]];
    p[0] = row[p[0]], p[1] = row[p[1]], p[2] = row[p[2]], p[3] = row[p[3]];
  }
}

// The digests of the strokes of the page being rendered, each worked out once: a page's layers,
// fill sources and stroke coverages all name the same strokes. Set for the length of one
// layer_draws() on its thread, while the page cannot change.
struct StrokeDigests {
  std::unordered_map<const VectorStroke*, Digest> known;
};
thread_local StrokeDigests* page_strokes = nullptr;

Digest stroke_digest(const VectorStroke& stroke) {
  if (page_strokes)
    if (auto it = page_strokes->known.find(&stroke); it != page_strokes->known.end())
      return it->second;
  ContentHash one;
  hash_value(one, stroke);
  const Digest d = one.digest();
  if (page_strokes) page_strokes->known.emplace(&stroke, d);
  return d;
}

void hash_stroke(ContentHash& h, const VectorStroke& stroke) {
  const Digest d = stroke_digest(stroke);
  h.word(d.a);
  h.word(d.b);
}

void hash_strokes(ContentHash& h, const CowVector<VectorStroke>& strokes) {
  h.word(strokes.size());
  for (const VectorStroke& s : strokes) hash_stroke(h, s);
}

// With fills on the page a stroke is drawn onto fill sources as well as its own layer, and
// after an edit most strokes are drawn again unchanged: its coverage is kept between renders
// (as StrokeCoverageCache keeps it within one: the same pixels as draw_stroke).
void draw_one(PagePixmap& target, const VectorStroke& stroke, float scale, uint64_t seed,
              StrokeCoverageCache* cache) {
  if (!cache) return draw_stroke(target, stroke, scale, seed);
  if (stroke.points.empty()) return;
  const StrokePaint paint = stroke_paint(stroke);
  if (paint.op != CAIRO_OPERATOR_CLEAR && paint.color.a == 0) return;
  if (!render_cache_keeps(0)) return cache->draw(target, stroke, scale, seed);
  ContentHash h;
  h.word(0x436F766572ull);  // "Cover"
  hash_stroke(h, stroke);
  hash_value(h, seed);
  hash_value(h, scale);
  hash_value(h, target.width);
  hash_value(h, target.height);
  const Digest key = h.digest();
  if (auto kept = find_cached_coverage(key)) return composite_dab_coverage(target, *kept, paint);
  if (!target.is_whole()) return;
  DabPath path = stroke_dab_path(stroke, scale, seed, DabWindow{target.width, target.height});
  auto coverage = std::make_shared<DabCoverage>(dab_path_coverage(path, target.width, target.height));
  composite_dab_coverage(target, *coverage, paint);
  const size_t bytes = coverage->mask.size() + coverage->runs.size() * sizeof(DabCoverage::Run) +
                       coverage->row_runs.size() * sizeof(uint32_t) + 128;
  keep_cached_coverage(key, std::move(coverage), bytes);
}

}  // namespace

namespace {

// render_layer, which may take the fill source's raster over instead of copying it when
// `source_to_take` holds it (the caller needs it no more).
std::optional<PagePixmap> render_layer_taking(const ComicLayer& layer, double page_width,
                                              double page_height, float scale,
                                              const PagePixmap* fill_source,
                                              std::optional<PagePixmap>* source_to_take,
                                              StrokeCoverageCache* strokes,
                                              std::vector<uint8_t>* written = nullptr) {
  RasterSize size = layer_raster_size(page_width, page_height, scale);
  std::optional<PagePixmap> out = layer_base_raster(layer, size);
  if (!out) return std::nullopt;

  if (!layer.patches.empty()) {
    std::optional<PagePixmap> source;
    if (fill_source && source_to_take && *source_to_take && &**source_to_take == fill_source &&
        fill_source->width == out->width && fill_source->height == out->height)
      source = std::move(*source_to_take), source_to_take->reset();
    else
      source = copy_at_size(fill_source ? *fill_source : *out, *out);
    if (source) {
      for (size_t k = 0; k < layer.strokes.size(); ++k)
        draw_one(*source, layer.strokes[k], scale, k + STROKE_SEED_BASE, strokes);
      if (written) written->assign(size_t(out->width) * out->height, 0);
      for (const ColorPatch& patch : layer.patches)
        if (written)
          fill_patch_marking(*out, *source, patch, scale, *written);
        else
          fill_patch(*out, *source, patch, scale);
      PagePixmap::recycle(std::move(*source));
    }
  }

  for (size_t k = 0; k < layer.strokes.size(); ++k)
    draw_one(*out, layer.strokes[k], scale, k + STROKE_SEED_BASE, strokes);

  if (!layer.mask_disabled && !layer.mask_strokes.empty()) {
    if (std::optional<PagePixmap> mask = PagePixmap::create(size.width, size.height)) {
      for (size_t k = 0; k < layer.mask_strokes.size(); ++k)
        draw_stroke(*mask, layer.mask_strokes[k], scale, k + MASK_STROKE_SEED_BASE);
      apply_mask(*out, *mask, layer.mask_inverted);
      PagePixmap::recycle(std::move(*mask));
    }
  }
  return out;
}

}  // namespace

std::optional<PagePixmap> render_layer(const ComicLayer& layer, double page_width,
                                       double page_height, float scale,
                                       const PagePixmap* fill_source,
                                       StrokeCoverageCache* strokes) {
  return render_layer_taking(layer, page_width, page_height, scale, fill_source, nullptr, strokes);
}

namespace {

bool bounds_fills(FillSource source, const ComicLayer& layer, size_t index, size_t layer_index) {
  const bool eligible = source == FillSource::AllVisible ||
                        (source == FillSource::InksOnly && layer.kind == LayerKind::Ink) ||
                        (source == FillSource::CurrentAndAbove && index >= layer_index);
  return layer.is_visible && eligible;
}

// Which fill source a raster holds: its size and scale, the panels, and every stroke drawn onto
// it in order with its place. Also the digest without the last stroke drawn, from whose raster
// this one is that stroke away: a stroke just drawn on a page with fills costs only itself.
struct FillSourceDigests {
  Digest full, without_last;
  Digest lineage;  // the source of this layer and kind at this size, whatever strokes it holds
  const VectorStroke* last = nullptr;
  uint64_t last_seed = 0;
  // Every stroke drawn onto the source, in order: its layer, how many of that layer's strokes
  // are drawn before it, and the digest of its layer's strokes up to it.
  struct Drawn {
    size_t layer, ordinal;
    const VectorStroke* stroke;
    uint64_t seed;
    Digest upto;
  };
  std::vector<Drawn> drawn;
};

FillSourceDigests fill_source_digests(const ComicPage& page, size_t layer_index, FillSource source,
                                      uint32_t width, uint32_t height, float scale) {
  ContentHash h;
  h.word(0x46696C6Cull);  // "Fill"
  hash_value(h, width);
  hash_value(h, height);
  hash_value(h, scale);
  hash_value(h, page.panels);
  FillSourceDigests out;
  {
    ContentHash lineage = h;
    hash_value(lineage, layer_index);
    hash_value(lineage, source);
    out.lineage = lineage.digest();
  }
  uint64_t drawn = 0;
  ContentHash before = h;
  for (size_t i = 0; i < page.layers.size(); ++i) {
    const ComicLayer& layer = page.layers[i];
    if (!bounds_fills(source, layer, i, layer_index)) continue;
    ContentHash upto;
    upto.word(i);
    size_t ordinal = 0;
    for (size_t k = 0; k < layer.strokes.size(); ++k) {
      if (layer.strokes[k].tip == BrushTip::Eraser) continue;
      const Digest d = stroke_digest(layer.strokes[k]);
      before = h;
      for (ContentHash* c : {&h, &upto}) {
        c->word(i);
        c->word(k);
        c->word(d.a);
        c->word(d.b);
      }
      out.last = &layer.strokes[k];
      out.last_seed = k + STROKE_SEED_BASE;
      out.drawn.push_back({i, ordinal++, out.last, out.last_seed, upto.digest()});
      ++drawn;
    }
  }
  h.word(drawn);
  out.full = h.digest();
  if (drawn) {
    before.word(drawn - 1);
    out.without_last = before.digest();
  }
  return out;
}

std::optional<PagePixmap> copy_of(const PagePixmap& from) { return PagePixmap::copy_of(from); }

std::optional<PagePixmap> draw_fill_source(const ComicPage& page, size_t layer_index,
                                           FillSource source, uint32_t width, uint32_t height,
                                           float scale, StrokeCoverageCache* strokes) {
  std::optional<PagePixmap> out = PagePixmap::create(width, height);
  if (!out) return std::nullopt;
  const Affine to_pixels = Affine::scale(scale);
  for (const ComicPanel& panel : page.panels) {
    std::optional<PagePath> outline = panel_path(panel);
    if (!outline) continue;
    // fmax: a not-a-number width counts as the minimum; the cap keeps cairo's numbers sane.
    double w = std::min(std::fmax(panel.stroke_width, 2.5), 1e6);
    stroke_path(*out, *outline, {0, 0, 0, 255}, w, to_pixels);
  }
  for (size_t i = 0; i < page.layers.size(); ++i) {
    const ComicLayer& layer = page.layers[i];
    if (!bounds_fills(source, layer, i, layer_index)) continue;
    for (size_t k = 0; k < layer.strokes.size(); ++k)
      if (layer.strokes[k].tip != BrushTip::Eraser)
        draw_one(*out, layer.strokes[k], scale, k + STROKE_SEED_BASE, strokes);
  }
  return out;
}

}  // namespace

namespace {

// A fill source raster and the strokes drawn onto it: the start a later source may be made
// from when its other strokes all come after these.
struct SourceStart {
  std::shared_ptr<const PagePixmap> raster;
  size_t drawn = 0;
};

std::optional<PagePixmap> make_fill_source(const ComicPage& page, size_t layer_index,
                                           FillSource source, uint32_t width, uint32_t height,
                                           float scale, StrokeCoverageCache* strokes,
                                           const FillSourceDigests& key, const SourceStart* start) {
  if (auto kept = find_cached_raster(key.full)) return copy_of(*kept);
  std::optional<PagePixmap> out;
  if (start && start->raster && start->drawn <= key.drawn.size() &&
      start->raster->width == width && start->raster->height == height)
    if ((out = copy_of(*start->raster)))
      for (size_t j = start->drawn; j < key.drawn.size(); ++j)
        draw_one(*out, *key.drawn[j].stroke, scale, key.drawn[j].seed, strokes);
  if (!out && key.last)
    if (auto before = find_cached_raster(key.without_last))
      if ((out = copy_of(*before))) draw_one(*out, *key.last, scale, key.last_seed, strokes);
  if (!out) out = draw_fill_source(page, layer_index, source, width, height, scale, strokes);
  if (!out) return std::nullopt;
  // Panels and strokes only: no picture buffer to pin.
  if (std::optional<PagePixmap> kept = copy_of(*out))
    keep_cached_raster(key.full, std::move(*kept), {}, key.lineage);
  return out;
}

}  // namespace

std::optional<PagePixmap> render_fill_source(const ComicPage& page, size_t layer_index,
                                             FillSource source, uint32_t width, uint32_t height,
                                             float scale, StrokeCoverageCache* strokes) {
  if (source == FillSource::Current) return std::nullopt;
  if (!render_cache_keeps(size_t(width) * height * 4))
    return draw_fill_source(page, layer_index, source, width, height, scale, strokes);
  const FillSourceDigests key = fill_source_digests(page, layer_index, source, width, height, scale);
  return make_fill_source(page, layer_index, source, width, height, scale, strokes, key, nullptr);
}

namespace {

// No stored picture, fill or stroke: the raster would stay transparent (a mask only hides).
bool draws_nothing(const ComicLayer& layer) {
  return (!layer.drawing_png_b64 || layer.drawing_png_b64->empty()) && layer.patches.empty() &&
         layer.strokes.empty();
}

// A raster is grown from one with at most this many strokes fewer: a mirrored stroke commits
// up to four at once.
constexpr size_t MAX_GROWN_STROKES = 8;

// What a layer's raster is drawn from: the layer, the raster's size and scale, and for a layer
// with fills whatever can bound them (the panels and the other layers' strokes). Also the
// digests of the same layer without its last few strokes, when that raster plus those strokes
// gives this one (no fills, no mask): strokes just drawn cost only themselves.
struct LayerDigests {
  Digest full;
  // Longest first: the digest of the layer with only its first `first.first` strokes.
  std::vector<std::pair<size_t, Digest>> shorter;
  DigestPins pins;
  Digest lineage;  // the layer at this size, whatever it holds
};

LayerDigests layer_digests(const ComicPage& page, size_t index, float scale, uint32_t width,
                           uint32_t height) {
  ContentHash h;
  const ComicLayer& layer = page.layers[index];
  const RasterSize size = layer_raster_size(page.width, page.height, scale);
  h.word(0x4C61796572ull);  // "Layer"
  hash_value(h, scale);
  hash_value(h, size.width);
  hash_value(h, size.height);
  HashFields fields{h, "strokes"};
  json_fields(fields, layer);
  if (!layer.patches.empty()) {
    hash_value(h, index);
    hash_value(h, width);
    hash_value(h, height);
    hash_value(h, page.panels);
    for (const ComicLayer& other : page.layers) {
      hash_value(h, other.is_visible);
      hash_value(h, other.kind);
      hash_strokes(h, other.strokes);
    }
  }
  const bool stacks = layer.patches.empty() && (layer.mask_disabled || layer.mask_strokes.empty());
  LayerDigests out;
  const size_t n = layer.strokes.size();
  for (size_t k = 0; k < n; ++k) {
    if (stacks && k + MAX_GROWN_STROKES >= n) {
      ContentHash before = h;
      before.word(k);  // the stroke count
      out.shorter.emplace_back(k, before.digest());
    }
    hash_stroke(h, layer.strokes[k]);
  }
  std::reverse(out.shorter.begin(), out.shorter.end());
  ContentHash lineage;
  lineage.word(0x4C696E65616765ull);  // "Lineage"
  hash_value(lineage, scale);
  hash_value(lineage, size.width);
  hash_value(lineage, size.height);
  hash_value(lineage, index);
  hash_value(lineage, layer.id);
  out.lineage = lineage.digest();
  h.word(n);
  out.full = h.digest();
  out.pins = h.take_pins();
  return out;
}

// The pixels a stroke can touch on a raster of this size: the box of its dabs, a pixel wider.
PixelBox stroke_box(const VectorStroke& stroke, float scale, uint64_t seed, uint32_t width,
                    uint32_t height) {
  const DabPath path = stroke_dab_path(stroke, scale, seed, DabWindow{width, height});
  float x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
  for (const DabCircle& c : path.circles) {
    x0 = std::fmin(x0, c.cx - c.r), y0 = std::fmin(y0, c.cy - c.r);
    x1 = std::fmax(x1, c.cx + c.r), y1 = std::fmax(y1, c.cy + c.r);
  }
  if (!(x0 <= x1) || !(y0 <= y1)) return {};
  auto clamp_to = [](float v, uint32_t side) {
    return uint32_t(std::clamp(v, 0.0f, float(side)));
  };
  return {clamp_to(std::floor(x0) - 1, width), clamp_to(std::floor(y0) - 1, height),
          clamp_to(std::ceil(x1) + 2, width), clamp_to(std::ceil(y1) + 2, height)};
}

// ---- Fills kept while the strokes they are flooded against grow ----
//
// A stroke drawn on a page with fills changes the fill sources, and so every filled layer's
// digest, though mostly far from where the fills look. The last flood of each filled layer is
// kept with the source strokes it saw and the pixels its fills wrote: when the strokes now are
// those plus others (on any layer), and none of the others comes within a pixel of what the
// fills wrote, every fill reads the same source pixels as before and the layer is unchanged.

struct FillMemo {
  Digest own;  // the layer itself, its place, the raster size, the panels, which layers count
  struct Mark {
    size_t layer, drawn;  // how many of the layer's source strokes the fills hold for
    Digest upto;          // and their digest
  };
  std::vector<Mark> marks;
  size_t drawn = 0;  // those strokes in all
  std::shared_ptr<const PagePixmap> raster;
  std::shared_ptr<const std::vector<uint8_t>> written;  // a byte per pixel: 1 where a fill wrote
  // The source the fills were flooded against: the first source_drawn strokes in drawing order,
  // the last of them on layer source_last->first with digest source_last->second.
  std::shared_ptr<const PagePixmap> source;
  size_t source_drawn = 0;
  std::optional<std::pair<size_t, Digest>> source_last;
  DigestPins pins;  // the layer's stored picture, named in `own` by identity
};

struct FillMemos {
  std::mutex lock;
  std::list<std::shared_ptr<const FillMemo>> memos;  // most recently used first
};

FillMemos& fill_memos() {
  static FillMemos* m = new FillMemos;  // never destroyed: renders may run while the process exits
  return *m;
}

constexpr size_t FILL_MEMOS = 8;

std::shared_ptr<const FillMemo> find_fill_memo(const Digest& own) {
  FillMemos& m = fill_memos();
  std::lock_guard guard(m.lock);
  for (auto it = m.memos.begin(); it != m.memos.end(); ++it)
    if ((*it)->own == own) {
      m.memos.splice(m.memos.begin(), m.memos, it);
      return m.memos.front();
    }
  return nullptr;
}

void keep_fill_memo(std::shared_ptr<const FillMemo> memo) {
  FillMemos& m = fill_memos();
  std::lock_guard guard(m.lock);
  m.memos.remove_if([&](const auto& other) { return other->own == memo->own; });
  m.memos.push_front(std::move(memo));
  if (m.memos.size() > FILL_MEMOS) m.memos.pop_back();
}

Digest fill_memo_digest(const ComicPage& page, size_t index, float scale, uint32_t width,
                        uint32_t height, DigestPins& pins) {
  ContentHash h;
  h.word(0x466C6F6F64ull);  // "Flood"
  hash_value(h, index);
  hash_value(h, scale);
  hash_value(h, width);
  hash_value(h, height);
  HashFields fields{h, "strokes"};
  json_fields(fields, page.layers[index]);
  hash_strokes(h, page.layers[index].strokes);
  hash_value(h, page.panels);
  for (const ComicLayer& other : page.layers) {
    hash_value(h, other.is_visible);
    hash_value(h, other.kind);
  }
  pins = h.take_pins();
  return h.digest();
}

std::vector<FillMemo::Mark> marks_of(const FillSourceDigests& source) {
  std::vector<FillMemo::Mark> marks;
  for (const FillSourceDigests::Drawn& d : source.drawn) {
    if (marks.empty() || marks.back().layer != d.layer) marks.push_back({d.layer, 0, {}});
    marks.back().drawn = d.ordinal + 1;
    marks.back().upto = d.upto;
  }
  return marks;
}

// Whether the memo's strokes are where they were among the source's strokes now; then `added`
// gets the others.
bool memo_strokes_kept(const FillMemo& memo, const FillSourceDigests& now,
                       std::vector<const FillSourceDigests::Drawn*>& added) {
  if (now.drawn.size() < memo.drawn) return false;
  size_t matched = 0;
  for (const FillSourceDigests::Drawn& d : now.drawn) {
    const FillMemo::Mark* mark = nullptr;
    for (const FillMemo::Mark& m : memo.marks)
      if (m.layer == d.layer) mark = &m;
    if (mark && d.ordinal < mark->drawn) {
      if (d.ordinal + 1 == mark->drawn) {
        if (!(d.upto == mark->upto)) return false;
        ++matched;
      }
    } else {
      added.push_back(&d);
    }
  }
  return matched == memo.marks.size();
}

// With the memo's strokes kept: whether the memo's source strokes all come before every other
// stroke now, so that the source now is the memo's with the others drawn over it in order.
bool source_strokes_first(const FillMemo& memo, const FillSourceDigests& now) {
  if (!memo.source_last) return true;
  if (memo.source_drawn == 0 || memo.source_drawn > now.drawn.size()) return false;
  const FillSourceDigests::Drawn& d = now.drawn[memo.source_drawn - 1];
  return d.layer == memo.source_last->first && d.upto == memo.source_last->second;
}

bool written_near(const std::vector<uint8_t>& written, uint32_t width, uint32_t height,
                  PixelBox box) {
  // One pixel more on each side: a fill also reads the neighbours of what it writes.
  const uint32_t x0 = box.x0 > 0 ? box.x0 - 1 : 0, y0 = box.y0 > 0 ? box.y0 - 1 : 0;
  const uint32_t x1 = std::min(box.x1 + 1, width), y1 = std::min(box.y1 + 1, height);
  for (uint32_t y = y0; y < y1; ++y) {
    const uint8_t* row = written.data() + size_t(y) * width;
    for (uint32_t x = x0; x < x1; ++x)
      if (row[x]) return true;
  }
  return false;
}

FillMemo make_fill_memo(const Digest& own, DigestPins&& pins, const FillSourceDigests& source,
                        std::shared_ptr<const PagePixmap> raster, std::vector<uint8_t>&& written) {
  FillMemo memo;
  memo.own = own;
  memo.pins = std::move(pins);
  memo.marks = marks_of(source);
  memo.drawn = source.drawn.size();
  memo.raster = std::move(raster);
  memo.written = std::make_shared<const std::vector<uint8_t>>(std::move(written));
  memo.source = find_cached_raster(source.full);
  memo.source_drawn = source.drawn.size();
  if (!source.drawn.empty()) memo.source_last = {source.drawn.back().layer, source.drawn.back().upto};
  return memo;
}

// The layer's raster from the cached one without its last few strokes, when that is kept;
// `before` is set to that raster and `box` to where the two can differ.
std::optional<PagePixmap> extend_cached(const ComicLayer& layer, const LayerDigests& key,
                                        float scale, StrokeCoverageCache* strokes,
                                        std::shared_ptr<const PagePixmap>& before, PixelBox& box) {
  size_t from = 0;
  for (const auto& [count, digest] : key.shorter)
    if ((before = find_cached_raster(digest))) {
      from = count;
      break;
    }
  if (!before) return std::nullopt;
  std::optional<PagePixmap> out = PagePixmap::copy_of(*before);
  if (!out) return std::nullopt;
  box = PixelBox{out->width, out->height, 0, 0};
  for (size_t k = from; k < layer.strokes.size(); ++k) {
    draw_one(*out, layer.strokes[k], scale, k + STROKE_SEED_BASE, strokes);
    const PixelBox b = stroke_box(layer.strokes[k], scale, k + STROKE_SEED_BASE, out->width, out->height);
    if (b.x0 >= b.x1 || b.y0 >= b.y1) continue;
    box = {std::min(box.x0, b.x0), std::min(box.y0, b.y0), std::max(box.x1, b.x1), std::max(box.y1, b.y1)};
  }
  if (box.x0 >= box.x1) box = {};
  ++layer_stats().grown;
  return out;
}

}  // namespace

namespace {

void composite_draw(PagePixmap& target, const std::vector<LayerDraw>& draws, size_t i,
                    const CoverageMask* panel_clip, PixelBox box) {
  const LayerDraw& draw = draws[i];
  std::optional<CompositeMask> mask;
  if (draw.clip == LayerDraw::Clip::Below)
    mask = CompositeMask::alpha_of(*draws[draw.below].raster);
  else if (draw.clip == LayerDraw::Clip::Panels && panel_clip)
    mask = CompositeMask::of(*panel_clip);
  composite_pixmap_in(target, *draw.raster, draw.opacity, draw.mode, mask ? &*mask : nullptr, box);
}

// The layers' draws; with `onto`, each is composited as soon as it is made and its raster let go
// once nothing above can be clipped to it, so print-size renders hold two layer rasters at most.
std::vector<LayerDraw> layer_draws(const ComicPage& page, float scale, uint32_t width,
                                   uint32_t height, PagePixmap* onto,
                                   const CoverageMask* panel_clip) {
  StrokeDigests digests;
  StrokeDigests* const outer = page_strokes;
  page_strokes = &digests;
  std::vector<LayerDraw> draws;
  constexpr size_t NONE = SIZE_MAX;
  size_t base = NONE;  // the draw of the last visible layer without clipToBelow
  bool base_is_clear = false;  // that layer draws nothing: what is clipped to it is hidden
  auto drop = [](std::optional<PagePixmap>& p) {
    if (p) PagePixmap::recycle(std::move(*p));
    p.reset();
  };
  // "allVisible" and "inksOnly" sources do not depend on the layer being filled, so one raster
  // of each serves every layer of the page; the last layer to use one takes it over.
  std::optional<PagePixmap> shared_source[2];
  // With fills on the page, strokes are drawn onto fill sources as well as their own layer:
  // each is rasterised once and composited wherever it goes.
  std::optional<StrokeCoverageCache> strokes;
  for (const ComicLayer& layer : page.layers)
    if (layer.is_visible && !layer.patches.empty()) strokes.emplace();
  StrokeCoverageCache* cache = strokes ? &*strokes : nullptr;
  for (size_t i = 0; i < page.layers.size(); ++i) {
    const ComicLayer& layer = page.layers[i];
    auto end_base = [&] {
      if (onto && base != NONE) draws[base].raster.reset();
      base = NONE;
    };
    if (!layer.is_visible) {
      end_base();
      base_is_clear = false;
      continue;
    }
    // A layer that draws nothing changes no pixel in any blend mode: no raster is made for it.
    if (draws_nothing(layer) || (layer.clip_to_below && base_is_clear)) {
      if (!layer.clip_to_below) end_base(), base_is_clear = true;
      continue;
    }
    LayerDigests key = layer_digests(page, i, scale, width, height);
    std::shared_ptr<const PagePixmap> raster = find_cached_raster(key.full);
    std::shared_ptr<const PagePixmap> grown_from;
    PixelBox grown_in;
    if (!raster)
      if (std::optional<PagePixmap> made = extend_cached(layer, key, scale, cache, grown_from, grown_in))
        raster = keep_cached_raster(key.full, std::move(*made), std::move(key.pins), key.lineage);
    if (!raster) grown_from.reset();
    // Fills against other layers' strokes at screen size: kept while those strokes stay away.
    const RasterSize own_size = layer_raster_size(page.width, page.height, scale);
    const bool floods_others = !layer.patches.empty() &&
                               layer.patches.front().fill_source != FillSource::Current &&
                               own_size.width == width && own_size.height == height &&
                               render_cache_keeps(size_t(width) * height * 4);
    std::optional<FillSourceDigests> fill_key;
    Digest own;
    DigestPins own_pins;
    std::shared_ptr<const FillMemo> memo;
    if (!raster && floods_others) {
      fill_key = fill_source_digests(page, i, layer.patches.front().fill_source, width, height, scale);
      own = fill_memo_digest(page, i, scale, width, height, own_pins);
      memo = find_fill_memo(own);
      std::vector<const FillSourceDigests::Drawn*> added;
      if (memo && memo_strokes_kept(*memo, *fill_key, added)) {
        bool near = !memo->written || memo->written->empty();
        for (size_t j = 0; j < added.size() && !near; ++j)
          near = written_near(*memo->written, width, height,
                              stroke_box(*added[j]->stroke, scale, added[j]->seed, width, height));
        if (!near) {
          raster = memo->raster;
          // The fills hold for the strokes now: the next render checks only strokes after these.
          auto advanced = std::make_shared<FillMemo>(*memo);
          advanced->marks = marks_of(*fill_key);
          advanced->drawn = fill_key->drawn.size();
          keep_fill_memo(std::move(advanced));
        }
      } else {
        memo.reset();
      }
    }
    if (!raster) {
      std::optional<PagePixmap> own_source;
      std::optional<PagePixmap>* source = &own_source;
      bool needed_later = false;  // a shared source another layer above will fill against
      if (!layer.patches.empty()) {
        FillSource kind = layer.patches.front().fill_source;
        if (kind == FillSource::AllVisible || kind == FillSource::InksOnly) {
          source = &shared_source[kind == FillSource::AllVisible ? 0 : 1];
          for (size_t j = i + 1; j < page.layers.size() && !needed_later; ++j)
            needed_later = page.layers[j].is_visible && !page.layers[j].patches.empty() &&
                           page.layers[j].patches.front().fill_source == kind;
        }
        if (!*source && fill_key) {
          const SourceStart start{memo ? memo->source : nullptr, memo ? memo->source_drawn : 0};
          const bool from_memo = memo && source_strokes_first(*memo, *fill_key);
          *source = make_fill_source(page, i, kind, width, height, scale, cache, *fill_key,
                                     from_memo ? &start : nullptr);
        } else if (!*source) {
          *source = render_fill_source(page, i, kind, width, height, scale, cache);
        }
      }
      std::vector<uint8_t> written;
      ++layer_stats().drawn;
      std::optional<PagePixmap> made = render_layer_taking(
          layer, page.width, page.height, scale, *source ? &**source : nullptr,
          needed_later ? nullptr : source, cache, fill_key ? &written : nullptr);
      drop(own_source);
      if (!made) continue;
      raster = keep_cached_raster(key.full, std::move(*made), std::move(key.pins), key.lineage);
      if (fill_key)
        keep_fill_memo(std::make_shared<const FillMemo>(
            make_fill_memo(own, std::move(own_pins), *fill_key, raster, std::move(written))));
    }
    LayerDraw draw;
    draw.raster = std::move(raster);
    if (grown_from && !onto) draw.grown_from = std::move(grown_from), draw.grown_in = grown_in;
    draw.opacity = drawn_opacity(layer);
    draw.mode = layer.blend_mode;
    if (layer.clip_to_below && base != NONE)
      draw.clip = LayerDraw::Clip::Below, draw.below = base;
    else if (layer.panel_clip || page.clips_ink)
      draw.clip = LayerDraw::Clip::Panels;
    draws.push_back(std::move(draw));
    if (onto) composite_draw(*onto, draws, draws.size() - 1, panel_clip,
                             PixelBox{0, 0, onto->width, onto->height});
    if (!layer.clip_to_below) {
      end_base();
      base = draws.size() - 1;
      base_is_clear = false;
    } else if (onto) {
      draws.back().raster.reset();
    }
  }
  drop(shared_source[0]);
  drop(shared_source[1]);
  page_strokes = outer;
  return draws;
}

}  // namespace

std::vector<LayerDraw> page_layer_draws(const ComicPage& page, float scale, uint32_t width,
                                        uint32_t height) {
  return layer_draws(page, scale, width, height, nullptr, nullptr);
}

void composite_layer_draws(PagePixmap& target, const std::vector<LayerDraw>& draws,
                           const CoverageMask* panel_clip, PixelBox box) {
  for (size_t i = 0; i < draws.size(); ++i) composite_draw(target, draws, i, panel_clip, box);
}

void draw_page_layers(PagePixmap& target, const ComicPage& page, float scale,
                      const CoverageMask* panel_clip) {
  layer_draws(page, scale, target.width, target.height, &target, panel_clip);
}

LayerRasterStats layer_raster_stats() {
  return {layer_stats().drawn.load(), layer_stats().grown.load()};
}

}  // namespace vx
