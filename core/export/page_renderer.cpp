/*
 * Renders a comic page to a premultiplied raster, and derives thumbnails and single-panel crops
 * from that same render. The order is fixed: paper, background picture or panel fills, placed
 * pictures, page layers, panel borders, join bands, then elements in page order. render_page draws
 * these in two ways. At sizes the render cache keeps, it describes the upper parts as steps with
 * digests and hands them to draw_page_frame with a shared base; at larger sizes it draws straight
 * into one raster. Both ways must draw the same things in the same order, and whatever a drawing
 * routine reads must also be in the digest it is kept under.
 */
#include "core/export/page_renderer.h"

#include <algorithm>
#include <cstring>
#include <cmath>
#include <map>
#include <mutex>
#include <new>
#include <vector>

#include "core/drawing/page_frames.h"
#include "core/drawing/page_path.h"
#include "core/drawing/panel_paths.h"
#include "core/export/picture_cache.h"
#include "core/export/place_image.h"
#include "core/drawing/raster_math.h"
#include "core/drawing/render_cache.h"
#include "core/drawing/render_layer.h"
#include "core/export/element_renderer.h"
#include "core/model/base64.h"
#include "core/model/color.h"

namespace vx {

namespace {

Rgba8 opaque(Rgba8 c) { return {c.r, c.g, c.b, 255}; }

// The first panel with the id wins. The pointer points into page.panels, so it holds only while
// that vector is unchanged.
const ComicPanel* find_panel(const ComicPage& page, const Uuid& id) {
  for (const ComicPanel& p : page.panels)
    if (p.id == id) return &p;
  return nullptr;
}

// Straight RGBA of a premultiplied raster; none when the copy cannot be allocated.
std::optional<std::vector<uint8_t>> straight_copy(const PagePixmap& raster) {
  try {
    return unpremultiply_rgba(raster.data);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  } catch (const std::length_error&) {
    // A vector asked for more than its maximum size throws this instead of bad_alloc; callers see
    // the same empty result for both.
    return std::nullopt;
  }
}

}  // namespace

// ---- Raster size ----

PageRasterSize page_raster_size(const ComicPage& page, uint32_t dpi) {
  PageRasterSize size;
  // Page units are 1/72 inch, so 72 dpi is one pixel per unit. At 150 dpi the scale is 2.0833 and
  // a page 612 units wide becomes 1275 pixels. The minimum applies to each side separately, so a
  // very thin page may lose its proportions.
  size.scale = float(dpi) / 72.0f;
  size.width = std::max(round_to_u32(to_f32(page.width) * size.scale), MIN_PAGE_RASTER_SIDE);
  size.height = std::max(round_to_u32(to_f32(page.height) * size.scale), MIN_PAGE_RASTER_SIDE);
  return size;
}

bool page_raster_fits(uint32_t width, uint32_t height) {
  if (width == 0 || height == 0 || width > MAX_PIXMAP_SIDE || height > MAX_PIXMAP_SIDE)
    return false;
  // Widened before multiplying: 40000 by 40000 pixels at 4 bytes is 6.4 billion, more than 32 bits
  // hold.
  return uint64_t(width) * uint64_t(height) * 4 <= PAGE_RASTER_MAX_BYTES;
}

// ---- Paper ----

void paint_paper(PagePixmap& target, const ComicPage& page, float scale) {
  target.fill(opaque(parse_hex_color(page.background_hex)));
  if (!page.paper_gradient) return;
  const float w = to_f32(page.width) * scale, h = to_f32(page.height) * scale;
  // Returning here leaves the flat fill as the paper.
  if (!std::isfinite(w) || !std::isfinite(h) || !(w > 0) || !(h > 0)) return;
  // The gradient runs top to bottom in pixels, since w and h are already scaled; that is why the
  // fill below uses the identity transform.
  cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, 0, h);
  cairo_pattern_set_extend(gradient, CAIRO_EXTEND_PAD);
  add_color_stop_rgba8(gradient, 0, opaque(parse_hex_color(page.paper_gradient->top)));
  add_color_stop_rgba8(gradient, 1, opaque(parse_hex_color(page.paper_gradient->bottom)));
  PagePath rect;
  rect.add_rect(0, 0, w, h);
  fill_path(target, rect, gradient, Affine{});
  cairo_pattern_destroy(gradient);
}

// ---- Steps ----

void draw_placed_images(PagePixmap& target, const ComicPage& page, float scale) {
  for (const ComicPlacedImage& img : page.placed_images) {
    const float opacity = float(drawn_opacity(img));
    // Written as a negation so that NaN is skipped along with zero and negative values.
    if (!(opacity > 0)) continue;
    std::shared_ptr<const PagePixmap> picture =
        cached_picture(img.data_b64, PictureText::Base64, std::fmin(opacity, 1.0f));
    if (!picture) continue;
    CanvasRect box = img.frame;
    std::optional<CoverageMask> mask;
    // A picture tied to a panel takes the panel's frame and is masked by its outline. If the id
    // matches no panel, the picture keeps its own frame and has no mask.
    if (img.panel_id) {
      if (const ComicPanel* panel = find_panel(page, *img.panel_id)) {
        box = panel->frame;
        if (auto outline = panel_path(*panel)) {
          mask = CoverageMask::create(target.width, target.height);
          if (mask) fill_path_into_mask(*mask, *outline, Affine::scale(scale));
        }
      }
    }
    // Position, size and pan are in page units and get scaled; zoom is a ratio and does not.
    // Opacity is absent because it was already passed to cached_picture.
    draw_picture_in_rect(target, *picture, to_f32(box.origin.x) * scale,
                         to_f32(box.origin.y) * scale, to_f32(box.size.width) * scale,
                         to_f32(box.size.height) * scale, mask ? &*mask : nullptr,
                         float(drawn_zoom(img)), to_f32(img.pan_x) * scale,
                         to_f32(img.pan_y) * scale);
  }
}

namespace {

void draw_panel_border(PagePixmap& target, const ComicPanel& panel, float scale) {
  const float w = to_f32(panel.stroke_width);
  if (!(w > 0)) return;
  auto outline = panel_path(panel);
  if (!outline) return;
  const Affine to_pixels = Affine::scale(scale);
  const Rgba8 color = parse_hex_color(panel.stroke_hex);
  if (!panel.double_border) {
    stroke_path(target, *outline, color, w, to_pixels);
    return;
  }
  // Three strokes on one outline, widest first, each covering the middle of the one before, so the
  // order matters. For w = 3 the widths are 8, 4.8 and 1.8, which leaves on each side a 1.6 outer
  // line and a 1.5 white gap around a 1.8 centre line.
  stroke_path(target, *outline, color, w + 5, to_pixels);
  stroke_path(target, *outline, Rgba8{255, 255, 255, 255}, w + 1.8f, to_pixels);
  // The floor keeps the centre line visible on thin borders: w = 1 would give 0.6 and is drawn at
  // 1.2.
  stroke_path(target, *outline, color, std::fmax(w * 0.6f, 1.2f), to_pixels);
}

}  // namespace

void draw_panel_borders(PagePixmap& target, const ComicPage& page, float scale) {
  for (const ComicPanel& panel : page.panels) draw_panel_border(target, panel, scale);
}

void draw_join_bands(PagePixmap& target, const ComicPage& page, float scale) {
  // Groups in the order their first balloon appears, balloons in page order within each.
  std::map<Uuid, size_t> group_of;
  std::vector<std::vector<const ComicElement*>> groups;
  for (const ComicElement& e : page.elements) {
    // Must accept the same elements as in_join_band, which picks what steps_over_layers passes to
    // this function.
    if (e.kind != ElementKind::Balloon || !e.join_id || e.bubble_asset_id) continue;
    // The map stores an index, not a pointer, because groups may reallocate as it grows. A new id
    // gets the current size, which is the slot emplace_back then fills.
    auto [it, added] = group_of.try_emplace(*e.join_id, groups.size());
    if (added) groups.emplace_back();
    groups[it->second].push_back(&e);
  }
  const Affine to_pixels = Affine::scale(scale);
  for (const auto& group : groups) {
    // Links neighbours only: three balloons give the bands 1-2 and 2-3, and a group of one draws
    // nothing.
    for (size_t i = 1; i < group.size(); ++i) {
      const ComicElement& a = *group[i - 1];
      const ComicElement& b = *group[i];
      const double ax = a.frame.origin.x + a.frame.size.width * 0.5;
      const double ay = a.frame.origin.y + a.frame.size.height * 0.5;
      const double bx = b.frame.origin.x + b.frame.size.width * 0.5;
      const double by = b.frame.origin.y + b.frame.size.height * 0.5;
      PagePath band;
      band.move_to(to_f32(ax), to_f32(ay));
      // The control point sits 14 units above the midpoint of the two centres. A quadratic curve
      // reaches half way to its control point, so the band rises 7 units in the middle.
      band.quad_to(to_f32((ax + bx) * 0.5), to_f32((ay + by) * 0.5 - 14), to_f32(bx),
                   to_f32(by));
      // 20 wide in the outline colour under 15 in the fill: 2.5 units of edge on each side.
      stroke_path(target, band, parse_hex_color(a.stroke_hex), 20, to_pixels);
      // Both strokes use the colours of the earlier balloon of the pair. The band's ends lie at
      // the balloon centres and are covered when the elements are drawn afterwards.
      stroke_path(target, band, parse_hex_color(a.fill_hex), 15, to_pixels);
    }
  }
}

// ---- Rendering ----

namespace {

void draw_page_base(PagePixmap& page_raster, const ComicPage& page, float s, bool transparent) {
  if (!transparent) paint_paper(page_raster, page, s);
  // If the background is set but yields no picture, the panel fills are still not drawn.
  if (page.background_image) {
    // The built-in background replaces the panel fills; it is fitted whole and centred.
    if (auto picture = cached_picture(*page.background_image, PictureText::FileBytes))
      draw_picture_in_rect(page_raster, *picture, 0, 0, float(page_raster.width),
                           float(page_raster.height), nullptr, 1.0f, 0, 0);
  } else {
    for (const ComicPanel& panel : page.panels)
      draw_panel_fill(page_raster, panel, Affine::scale(s));
  }
  draw_placed_images(page_raster, page, s);
}

}  // namespace

namespace {

bool in_join_band(const ComicElement& e) {
  return e.kind == ElementKind::Balloon && e.join_id && !e.bubble_asset_id;
}

// The copy of an element that a kept step draws from, found by the step's digest: a render
// after an edit copies only the elements that changed (an element may hold megabytes of text).
std::shared_ptr<const ComicElement> element_copy(const Digest& digest, const ComicElement& e) {
  struct Copies {
    std::mutex lock;
    // Weak pointers, so the list keeps no element alive; the steps that captured a copy own it.
    std::vector<std::pair<Digest, std::weak_ptr<const ComicElement>>> list;
  };
  static Copies* copies = new Copies;  // never destroyed: renders may run while the process exits
  // Held through both the search and the copying, so two renders asking for one digest at once
  // share a single copy.
  std::lock_guard guard(copies->lock);
  for (const auto& [d, weak] : copies->list)
    if (d == digest)
      if (auto kept = weak.lock()) return kept;
  // Runs only on a miss. An expired entry still holds the memory block that make_shared allocated,
  // so dropping it here is what releases that block.
  std::erase_if(copies->list, [](const auto& c) { return c.second.expired(); });
  auto made = std::make_shared<const ComicElement>(e);
  copies->list.emplace_back(digest, made);
  return made;
}

// Borders, join bands and lettering as steps over the layers, each with copies of what it
// draws from.
std::vector<FrameStep> steps_over_layers(const ComicPage& page, float s, uint32_t width,
                                         uint32_t height,
                                         const std::shared_ptr<const FontSet>& fonts) {
  // The order of the steps is the drawing order and has to match the direct calls at the end of
  // render_page.
  std::vector<FrameStep> steps;
  steps.reserve(page.panels.size() + page.elements.size() + 1);
  for (const ComicPanel& panel : page.panels) {
    ContentHash h;
    h.word(0x426F72646572ull);  // "Border"
    hash_value(h, s);
    hash_value(h, panel);
    steps.push_back({h.digest(), [panel, s](PagePixmap& t) { draw_panel_border(t, panel, s); },
                     [panel, s, width, height]() -> std::optional<PixelBox> {
                       // The widest of the strokes draw_panel_border draws.
                       auto outline = panel_path(panel);
                       const double w = to_f32(panel.stroke_width);
                       // The same conditions under which draw_panel_border draws nothing, hence an
                       // empty box.
                       if (!outline || !(w > 0)) return PixelBox{};
                       // The width goes in as pixels: w = 3 at scale 2 gives 16. For a single
                       // border this is wider than the stroke, which only makes the box larger
                       // than needed.
                       return path_reach(*outline, Affine::scale(s), (w + 5) * s, width, height);
                     }});
  }
  // draw_join_bands reads nothing but the elements, so the rest of this page keeps its defaults.
  // All bands form one step, whose digest changes when any joined balloon does.
  ComicPage joined;
  ContentHash jh;
  jh.word(0x4A6F696Eull);  // "Join"
  hash_value(jh, s);
  for (const ComicElement& e : page.elements)
    if (in_join_band(e)) {
      hash_value(jh, e);
      joined.elements.push_back(e);
    }
  if (!joined.elements.empty())
    steps.push_back({jh.digest(), [joined = std::move(joined), s](PagePixmap& t) {
                       draw_join_bands(t, joined, s);
                     }});
  for (const ComicElement& e : page.elements) {
    ContentHash h;
    h.word(0x456C656D656E74ull);  // "Element"
    hash_value(h, s);
    // The fonts are not hashed here; they are part of the digest in FrameInputs::page instead.
    hash_value(h, e);
    const Digest digest = h.digest();
    auto kept = element_copy(digest, e);
    // Both lambdas hold the shared copy and the shared fonts, so the step stays usable after the
    // caller's page and font set are gone.
    steps.push_back({digest, [kept, s, fonts](PagePixmap& t) { render_element(t, *kept, s, *fonts); },
                     [kept, s, fonts, width, height] {
                       return element_reach(*kept, s, *fonts, width, height);
                     }});
  }
  return steps;
}

}  // namespace

Result<PagePixmap> render_page(const ComicPage& page, uint32_t dpi, const FontSet& fonts,
                               bool transparent) {
  const PageRasterSize size = page_raster_size(page, dpi);
  const float s = size.scale;
  if (!page_raster_fits(size.width, size.height)) return fail("Pixmap alloc failed");
  // Paper, background or panel fills and placed pictures: unchanged by most edits, so kept.
  ContentHash h;
  // The digest has to cover everything draw_page_base reads. A field read there but not hashed
  // here would let an edit to it bring back the old raster.
  h.word(0x5061706572ull);  // "Paper"
  hash_value(h, s);
  hash_value(h, size.width);
  hash_value(h, size.height);
  hash_value(h, transparent);
  hash_value(h, page.width);
  hash_value(h, page.height);
  hash_value(h, page.background_hex);
  hash_value(h, page.paper_gradient);
  hash_value(h, page.background_image);
  hash_value(h, page.panels);
  hash_value(h, page.placed_images);
  const Digest key = h.digest();
  const DigestPins pins = h.take_pins();
  // Screen-size bases are kept and shared with the kept frame; print-size ones are drawn afresh.
  const bool screen_size = render_cache_keeps(size_t(size.width) * size.height * 4);
  std::shared_ptr<const PagePixmap> base;
  if (screen_size)
    if (auto kept = find_cached_raster(key); kept && kept->width == size.width && kept->height == size.height)
      base = std::move(kept);
  std::optional<PagePixmap> created;
  if (!base) {
    created = PagePixmap::create(size.width, size.height);
    if (!created) return fail("Pixmap alloc failed");
    draw_page_base(*created, page, s, transparent);
    // After this, the raster is in base or in created, but not in both: a screen-size one moves to
    // the cache and is shared, a print-size one stays owned here.
    if (screen_size) {
      base = keep_cached_raster(key, std::move(*created), pins);
      created.reset();
    }
  }

  std::shared_ptr<const CoverageMask> panel_clip;
  if (!page.panels.empty()) {
    ContentHash h;
    h.word(0x436C6970ull);  // "Clip"
    hash_value(h, s);
    hash_value(h, size.width);
    hash_value(h, size.height);
    hash_value(h, page.panels);
    // Hides the outer key inside this block; the base's key is needed again for in.under.
    const Digest key = h.digest();
    panel_clip = find_cached_mask(key);
    if (!panel_clip)
      if (std::optional<CoverageMask> made = panels_clip_mask(page.panels, size.width, size.height, s))
        panel_clip = keep_cached_mask(key, std::move(*made), {});
  }

  if (screen_size) {
    // After an edit only the tiles it touched are drawn again (see page_frames.h).
    FrameInputs in;
    // Identifies the page and how it is rendered, not its contents. An edit therefore keeps this
    // digest and shows up in in.under and the digests of the steps.
    ContentHash ph;
    ph.word(0x4672616D65ull);  // "Frame"
    hash_value(ph, page.id);
    hash_value(ph, s);
    hash_value(ph, size.width);
    hash_value(ph, size.height);
    hash_value(ph, transparent);
    hash_font_set(ph, fonts);
    in.page = ph.digest();
    in.under = key;
    // A copy, because the steps may be kept longer than the caller's reference lasts.
    auto shared_fonts = std::make_shared<const FontSet>(fonts);
    in.held.push_back(shared_fonts);
    in.base = std::move(base);
    in.panel_clip = std::move(panel_clip);
    in.layers = page_layer_draws(page, s, size.width, size.height);
    in.steps = steps_over_layers(page, s, size.width, size.height, shared_fonts);
    in.pins = pins;  // the frame names the base's pictures by identity too
    std::optional<PagePixmap> frame = draw_page_frame(std::move(in));
    if (!frame) return fail("Pixmap alloc failed");
    return std::move(*frame);
  }

  // created is set here: base is only looked up or filled at screen size, and that case has
  // returned above.
  PagePixmap page_raster = std::move(*created);
  draw_page_layers(page_raster, page, s, panel_clip.get());
  // The borders, bands and elements below are drawn without the clip, so lettering may cross panel
  // edges.
  panel_clip.reset();

  draw_panel_borders(page_raster, page, s);
  draw_join_bands(page_raster, page, s);
  for (const ComicElement& e : page.elements) render_element(page_raster, e, s, fonts);
  return page_raster;
}

DecodedImage render_page_thumbnail(const ComicPage& page, uint32_t size, const FontSet& fonts) {
  const double ratio = page.width / std::fmax(page.height, 1.0);
  // size is meant for the longer side. A 600 by 800 page at size 256 has ratio 0.75, so the target
  // width is 192 and the dpi 23.04, rounded to 23.
  const uint32_t target = ratio >= 1 ? size : round_to_u32(ratio * double(size));
  // Whole dpi values can miss the target by a few pixels, and the floor of 10 makes very large
  // pages come out bigger than asked: 7200 units wide gives 1000 pixels.
  const uint32_t dpi =
      std::max(round_to_u32(double(target) / std::fmax(page.width, 1.0) * 72.0), uint32_t{10});

  Result<PagePixmap> rendered = render_page(page, dpi, fonts, false);
  PagePixmap raster;
  // A failed render becomes a 32 by 32 blank. If that or the straight copy fails too, the caller
  // gets an image without the rendered pixels.
  if (rendered) {
    raster = std::move(*rendered);
  } else if (auto blank = PagePixmap::create(32, 32)) {
    raster = std::move(*blank);
  }
  DecodedImage image;
  if (auto straight = straight_copy(raster)) {
    image.width = raster.width;
    image.height = raster.height;
    image.pixels = std::move(*straight);
  }
  return image;
}

Result<PagePixmap> render_panel_crop(const ComicPage& page, const Uuid& panel_id, uint32_t dpi,
                                     const FontSet& fonts, bool transparent) {
  // The whole page is rendered and then cut, so lettering or a neighbour's border that overlaps
  // the panel's frame appears in the crop.
  Result<PagePixmap> rendered = render_page(page, dpi, fonts, transparent);
  if (!rendered) return rendered;
  const PagePixmap& full = *rendered;
  const ComicPanel* panel = find_panel(page, panel_id);
  if (!panel) return fail("Selected panel not found");

  const float m = float(dpi) / 72.0f;
  const CanvasRect& f = panel->frame;
  const uint32_t x0 = round_to_u32(to_f32(f.origin.x) * m);
  const uint32_t y0 = round_to_u32(to_f32(f.origin.y) * m);
  const uint32_t cw = std::max(round_to_u32(to_f32(f.size.width) * m), uint32_t{16});
  const uint32_t ch = std::max(round_to_u32(to_f32(f.size.height) * m), uint32_t{16});
  // Clamped so that the unsigned subtractions below cannot wrap when the panel starts beyond the
  // page.
  const uint32_t left = std::min(x0, full.width), top = std::min(y0, full.height);
  // On a page 800 pixels wide, a panel at 780 that is 100 wide is cut to 20. One at 900 is clamped
  // to 800 and gets a crop 1 pixel wide, with copy_w 0.
  const uint32_t crop_w = std::max(std::min(cw, full.width - left), uint32_t{1});
  const uint32_t crop_h = std::max(std::min(ch, full.height - top), uint32_t{1});

  // Takes a second buffer the size of the whole page, not just of the crop.
  std::optional<std::vector<uint8_t>> straight = straight_copy(full);
  if (!straight) return fail("Alloc failed");
  std::optional<PagePixmap> crop = PagePixmap::create(crop_w, crop_h);
  if (!crop) return fail("Panel crop alloc failed");

  // Off the page the cut is empty and the crop stays transparent.
  const uint32_t copy_w = std::min(crop_w, full.width - left);
  const uint32_t copy_h = std::min(crop_h, full.height - top);
  for (uint32_t y = 0; y < copy_h; ++y) {
    // The straight copy has the same layout as the raster, so the raster's byte offsets apply to
    // it.
    const uint8_t* src = straight->data() + full.offset(left, top + y);
    for (uint32_t x = 0; x < copy_w; ++x, src += 4)
      crop->set_pixel_premultiplied(x, y, premultiply(Rgba8{src[0], src[1], src[2], src[3]}));
  }
  return std::move(*crop);
}

}  // namespace vx
