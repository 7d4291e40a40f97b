/*
 * Lists the numbered layouts and computes their panels from the number and page size alone.
 * layout_seed() turns the number into a generator state, a seed and a panel count;
 * generate_layout() cuts the largest rectangle in two until the count is reached, and
 * build_layout_panels() gives each rectangle a shape by its position. Nothing is stored, so
 * changing a constant or the order of the random steps changes existing layouts. The two sample
 * grids are fixed and use no seed.
 */
#include "core/layouts/layout_catalogue.h"

#include <cmath>
#include <fmt/format.h>

namespace vx {

std::vector<LayoutEntry> layout_catalog() {
  std::vector<LayoutEntry> out;
  out.reserve(LAYOUT_CATALOG_SIZE);
  for (uint32_t i = 1; i <= 11; ++i)
    out.push_back({fmt::format("featured_{}", i), fmt::format("Featured {}", i), 9999 + i,
                   uint8_t(i <= 10 ? 0 : 2)});
  out.push_back({"l03", "Cover Rhythm L03", 10011, 2});
  // Manga layouts run from the highest number down; the id counts from 0, the name from 1.
  for (uint32_t n = 321; n >= 1; --n) {
    uint32_t k = n - 1;
    // Multiples of 9 are tested first because they are multiples of 3 too: k = 9 gives 2, k = 3
    // gives 1, k = 4 gives 3.
    uint8_t category = k % 9 == 0 ? 2 : k % 3 != 0 ? 3 : 1;
    out.push_back({fmt::format("orrin_{}", k), fmt::format("Manga Layout {}", n), n, category});
  }
  return out;
}

// ---- Generator ----

namespace {

// A state of 0 would stay 0; a nonzero state never becomes 0, as each of the three steps can be
// undone.
uint64_t xorshift_step(uint64_t s) {
  s ^= s >> 12;
  s ^= s << 25;
  s ^= s >> 27;
  return s;
}

// A cut position from 0.34 up to 0.66 of the cut side, so no panel gets a sliver.
double cut_ratio(uint64_t v) {
  // The product wraps at 64 bits. A remainder of 5000 gives 0.5 * 0.32 + 0.34 = 0.5.
  return double((v * 0x2545F4914F6CDD1DULL) % 10000) / 10000.0 * 0.32 + 0.34;
}

}  // namespace

LayoutSeed layout_seed(uint32_t number) {
  // Numbers above the signed 32-bit range count as 1, like 0 and 1 do.
  uint64_t x = static_cast<int32_t>(number) < 2 ? 1 : number;
  uint64_t d = x * 0x9E3779B97F4A7C15ULL + 0xBF58476D1CE4E5B9ULL;
  uint64_t seed = d % 2147483647ULL;
  // Between 2 and 8 panels, so at least one cut is made.
  return {d, seed, uint32_t(seed % 7 + 2)};
}

std::vector<ComicPanel> generate_layout(uint32_t number, double page_width, double page_height) {
  LayoutSeed ls = layout_seed(number);
  // fmin/fmax skip a NaN operand, so a damaged size falls back to the other axis or to 0.5.
  double e = std::fmax(std::fmin(page_width / 768.0, page_height / 1152.0), 0.5);
  // A 768 by 1152 page has e = 1: margin 30, gutter 14 and a first rectangle of 708 by 1092.
  double margin = 30.0 * e, gutter = 14.0 * e;
  std::vector<CanvasRect> rects;
  rects.reserve(ls.count);
  rects.push_back({{margin, margin},
                   {std::fmax(page_width - 60.0 * e, 80.0), std::fmax(page_height - 60.0 * e, 80.0)}});

  uint64_t s = ls.state;
  // Each pass removes one rectangle and adds two, so the list grows by one.
  while (rects.size() < ls.count) {
    size_t pick = 0;
    double best = rects[0].size.width * rects[0].size.height;
    for (size_t i = 1; i < rects.size(); ++i) {
      double area = rects[i].size.width * rects[i].size.height;
      if (area >= best) {  // ties go to the later rectangle
        best = area;
        pick = i;
      }
    }
    CanvasRect r = rects[pick];
    // The rest keep their order and the halves go to the end. That order settles later ties and
    // picks the shapes.
    rects.erase(rects.begin() + ptrdiff_t(pick));
    double x = r.origin.x, y = r.origin.y, w = r.size.width, h = r.size.height;

    s = xorshift_step(s);
    uint64_t s1 = s;
    double ratio;
    bool vertical = false;
    // Narrower rectangles are cut across and use one random step instead of two. The first
    // rectangle of a 768 by 1152 page, 708 / 1092 = 0.65, is such a case.
    if (w / h > 0.82) {
      s = xorshift_step(s);
      ratio = cut_ratio(s);
      // The first step's parity picks the direction, the second step the position. The 180 is not
      // scaled with the page.
      vertical = s1 % 2 == 0 && w > 180.0;
    } else {
      ratio = cut_ratio(s1);
    }
    if (vertical) {
      // The gutter comes off before the split, so both parts and the gutter add up to w: 708 at
      // ratio 0.5 gives 347 + 14 + 347.
      double lw = (w - gutter) * ratio;
      rects.push_back({{x, y}, {lw, h}});
      rects.push_back({{x + lw + gutter, y}, {w - lw - gutter, h}});
    } else {
      double th = (h - gutter) * ratio;
      rects.push_back({{x, y}, {w, th}});
      rects.push_back({{x, y + th + gutter}, {w, h - th - gutter}});
    }
  }
  return build_layout_panels(rects, ls.seed, ls.count);
}

// Only the entry's number matters; its id, name and category do not affect the panels.
std::vector<ComicPanel> layout_by_number(const LayoutEntry& entry, double page_width,
                                         double page_height) {
  return generate_layout(entry.number, page_width, page_height);
}

std::vector<ComicPanel> build_layout_panels(std::span<const CanvasRect> rects, uint64_t seed,
                                            uint64_t count) {
  std::vector<ComicPanel> out;
  out.reserve(rects.size());
  for (size_t i = 0; i < rects.size(); ++i)
    out.push_back(ComicPanel::create(rects[i], layout_panel_shape(i, seed, count)));
  return out;
}

ComicPanelShape layout_panel_shape(uint64_t index, uint64_t seed, uint64_t count) {
  switch ((index % 9 + seed % 9) % 9) {  // (index + seed) mod 9 without wrap-around
    // This shape and the next are mirror images, with slanted sides.
    case 0: return ComicPanelShape::polygon({{0.08, 0}, {1, 0}, {0.92, 1}, {0, 1}});
    case 1: return ComicPanelShape::polygon({{0, 0}, {0.92, 0}, {1, 1}, {0.08, 1}});
    case 2: return ComicPanelShape::rounded(18.0);
    // Ovals appear only in layouts of at most four panels.
    case 3: return count <= 4 ? ComicPanelShape::oval() : ComicPanelShape::rectangle();
    default: return ComicPanelShape::rectangle();
  }
}

// ---- Fixed grids ----

std::vector<ComicPanel> sample_grid_fixed() {
  // Absolute coordinates with gaps of 18 between panels, such as 28 + 396 + 18 = 442.
  const CanvasRect rects[] = {{{26, 28}, {716, 396}},
                              {{26, 442}, {348, 286}},
                              {{392, 442}, {350, 286}},
                              {{26, 746}, {716, 378}}};
  std::vector<ComicPanel> out;
  for (const CanvasRect& r : rects) out.push_back(ComicPanel::create(r, ComicPanelShape::rectangle()));
  return out;
}

std::vector<ComicPanel> sample_grid_scaled(double page_width, double page_height) {
  // The grid is laid out for 768 by 1152 and each axis scales by itself, so other proportions
  // stretch the panels: at width 1536 the first starts at x = 64 and is 652 wide.
  double sx = page_width / 768.0, sy = page_height / 1152.0;
  const double grid[4][4] = {{32, 32, 326, 306}, {374, 32, 362, 306},
                             {32, 354, 440, 766}, {488, 354, 248, 766}};
  std::vector<ComicPanel> out;
  for (const auto& g : grid)
    out.push_back(ComicPanel::create({{g[0] * sx, g[1] * sy}, {g[2] * sx, g[3] * sy}},
                                     ComicPanelShape::rectangle()));
  return out;
}

}  // namespace vx
