/*
 * Copies the watched fields of a book into plain values that can be compared with ==, and works
 * out from two such copies which pages need drawing again. Lists such as strokes and panels are
 * reduced to their sizes, so an edit that keeps the count goes unseen here. Pages are matched by
 * id, not by position.
 */
#include "ui/app/book_watch.h"

namespace vx {

// The values are positional and must follow the field order of LayerWatch; two neighbouring flags
// swapped would still compile.
static LayerWatch watch_layer(const ComicLayer& l) {
  return {l.id,          l.name,          l.is_visible,    l.is_locked,       watched(l.opacity),
          l.blend_mode,  l.panel_clip,    l.clip_to_below, l.mask_disabled,   l.mask_inverted,
          l.strokes.size(), l.mask_strokes.size(), l.patches.size(), l.drawing_png_b64};
}

BookWatch BookWatch::of(const ComicProject& book) {
  BookWatch w;
  w.title = book.title;
  w.protected_from_changes = book.protected_from_changes;
  w.rtl_manga = book.rtl_manga;
  w.script_beats = book.script.size();
  w.pages.reserve(book.pages.size());
  for (const auto& p : book.pages) {
    PageWatch& pw = w.pages.emplace_back();
    pw.id = p.id;
    pw.name = p.name;
    pw.width = watched(p.width);
    pw.height = watched(p.height);
    pw.bleed = watched(p.bleed);
    pw.background_hex = p.background_hex;
    pw.paper_gradient = p.paper_gradient;
    pw.background_asset_name = p.background_asset_name;
    pw.clips_ink = p.clips_ink;
    pw.panels = p.panels.size();
    pw.elements = p.elements.size();
    pw.placed_images = p.placed_images.size();
    pw.layers.reserve(p.layers.size());
    for (const auto& l : p.layers) pw.layers.push_back(watch_layer(l));
    const PerspectiveConfig& g = p.perspective;
    pw.perspective_mode = g.mode;
    // Flattened as x, y per point, so index 2 is vp2.x and index 5 is vp3.y.
    const double vps[6] = {g.vp1.x, g.vp1.y, g.vp2.x, g.vp2.y, g.vp3.x, g.vp3.y};
    for (int k = 0; k < 6; ++k) pw.vanishing_points[k] = watched(vps[k]);
    pw.snap_enabled = g.snap_enabled;
    pw.ray_count = g.ray_count;
    pw.symmetry = g.symmetry;
    const ReferenceGuide& r = p.reference_guide;
    pw.reference_enabled = r.enabled;
    pw.reference_corner = r.corner;
    pw.reference_opacity = watched(r.opacity);
    pw.reference_scale = watched(r.scale);
    pw.reference_image = r.image_b64;
  }
  return w;
}

// Narrower than ==: a changed ray_count makes two watches differ, yet the picture counts as the
// same.
bool PageWatch::same_picture(const PageWatch& o) const {
  return id == o.id && width == o.width && height == o.height && bleed == o.bleed &&
         background_hex == o.background_hex && paper_gradient == o.paper_gradient &&
         background_asset_name == o.background_asset_name && clips_ink == o.clips_ink &&
         panels == o.panels && elements == o.elements && placed_images == o.placed_images &&
         layers == o.layers;
}

// From pages A, B, C to A, C, D with A and C unchanged, the result is {2}: C is found by id at its
// old place and D is new. The removed B is not reported.
std::vector<size_t> pages_to_redraw(const BookWatch& before, const BookWatch& now) {
  std::vector<size_t> out;
  for (size_t i = 0; i < now.pages.size(); ++i) {
    const PageWatch& p = now.pages[i];
    // Pages usually keep their place: look there first.
    const PageWatch* old = i < before.pages.size() && before.pages[i].id == p.id ? &before.pages[i] : nullptr;
    if (!old)
      for (const auto& b : before.pages)
        if (b.id == p.id) old = &b;
    if (!old || !old->same_picture(p)) out.push_back(i);
  }
  return out;
}

}  // namespace vx
