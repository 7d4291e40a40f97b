// core/layouts/layout_catalogue.h: the 333 page layouts, the seeded panel generator behind
// them, and the two fixed four-panel grids of new and sample books.
//
// Everything here is pure: the same number and page size always give the same frames and
// outlines. Only the panel ids are fresh on every call (ComicPanel::create draws them).
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/model/geometry.h"
#include "core/model/panel.h"

namespace vx {

// ---- Catalogue ----

struct LayoutEntry {
  std::string id;        // stable identifier: "featured_3", "l03", "orrin_42"
  std::string name;      // display name: "Featured 3", "Cover Rhythm L03", "Manga Layout 43"
  uint32_t number = 0;   // what generate_layout turns into panels
  uint8_t category = 0;  // 0 Featured, 1 Dynamic, 2 Irregular, 3 Manga 321
  bool operator==(const LayoutEntry&) const = default;
};

inline constexpr size_t LAYOUT_CATALOG_SIZE = 333;

// The catalogue in browsing order; build once and keep it.
std::vector<LayoutEntry> layout_catalog();

// ---- Generator ----

// The values drawn from a layout number before any cut is made.
struct LayoutSeed {
  uint64_t state = 0;  // the full 64-bit value; the splitter's random state starts here
  uint64_t seed = 0;   // state mod 2^31 - 1; picks the outlines
  uint32_t count = 0;  // panels to make, 2..8
};
LayoutSeed layout_seed(uint32_t number);

// Cuts the page's live area into 2..8 panels. Any page size gives a result: the scale is held
// at 0.5 or more and the live area at 80 x 80 or more, so tiny or damaged sizes still work.
std::vector<ComicPanel> generate_layout(uint32_t number, double page_width, double page_height);
std::vector<ComicPanel> layout_by_number(const LayoutEntry& entry, double page_width,
                                         double page_height);

// One panel per rectangle, in order, each with layout_panel_shape of its position.
std::vector<ComicPanel> build_layout_panels(std::span<const CanvasRect> rects, uint64_t seed,
                                            uint64_t count);
// Slanted, rounded, oval or plain outline of panel `index` of a layout.
ComicPanelShape layout_panel_shape(uint64_t index, uint64_t seed, uint64_t count);

// ---- Fixed grids ----

// Four rectangles for a 768 x 1152 page: one wide, two side by side, one wide.
std::vector<ComicPanel> sample_grid_fixed();
// Two panels over two, laid out for 768 x 1152 and scaled to the page on each axis.
std::vector<ComicPanel> sample_grid_scaled(double page_width, double page_height);

}  // namespace vx
