// ui/app/book_watch.h: a cheap summary of a book, compared once per frame to catch changes
// that no action marked (a field edited in place by a widget, a setting changed without a
// change mark), so that no change of the book is ever left out of its unsaved state.
//
// It holds the book-level fields, every page's settings and the sizes of its lists; it does
// not look inside strokes, elements or pictures, whose edits go through mark_changed.
#pragma once
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/model/project.h"

namespace vx {

// Numbers are kept as their bits, so a stored not-a-number equals itself.
using WatchedNumber = uint64_t;
inline WatchedNumber watched(double v) { return std::bit_cast<uint64_t>(v); }

struct LayerWatch {
  Uuid id;
  std::string name;
  bool is_visible = true, is_locked = false;
  WatchedNumber opacity = 0;
  BlendMode blend_mode = BlendMode::Normal;
  bool panel_clip = false, clip_to_below = false, mask_disabled = false, mask_inverted = false;
  size_t strokes = 0, mask_strokes = 0, patches = 0;
  std::optional<SharedText> drawing_png_b64;  // compares by buffer first
  bool operator==(const LayerWatch&) const = default;
};

struct PageWatch {
  Uuid id;
  // What the page's picture shows.
  std::string name;
  WatchedNumber width = 0, height = 0, bleed = 0;
  std::string background_hex;
  std::optional<PaperGradient> paper_gradient;
  std::optional<std::string> background_asset_name;
  bool clips_ink = false;
  size_t panels = 0, elements = 0, placed_images = 0;
  std::vector<LayerWatch> layers;
  // Guides drawn over the page, not into it.
  PerspectiveMode perspective_mode = PerspectiveMode::Off;
  WatchedNumber vanishing_points[6] = {};
  bool snap_enabled = false;
  uint64_t ray_count = 0;
  SymmetryMode symmetry = SymmetryMode::Off;
  bool reference_enabled = false;
  GuideCorner reference_corner = GuideCorner::TopRight;
  WatchedNumber reference_opacity = 0, reference_scale = 0;
  std::optional<SharedText> reference_image;

  bool same_picture(const PageWatch& o) const;
  bool operator==(const PageWatch&) const = default;
};

struct BookWatch {
  std::string title;
  bool protected_from_changes = false;
  bool rtl_manga = false;
  size_t script_beats = 0;
  std::vector<PageWatch> pages;

  static BookWatch of(const ComicProject& book);
  bool operator==(const BookWatch&) const = default;
};

// Indices (into `now`) of pages whose picture may differ from the page with the same id in
// `before`; a page new to `now` counts.
std::vector<size_t> pages_to_redraw(const BookWatch& before, const BookWatch& now);

}  // namespace vx
