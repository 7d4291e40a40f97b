// core/drawing/panel_paths.h: a panel's outline, its fill and pattern, and the clip mask of all
// panels of a page. All pure: they read panels and write only the raster or mask given.
#pragma once
#include <optional>
#include <span>

#include "core/drawing/page_path.h"
#include "core/drawing/page_pixmap.h"
#include "core/model/panel.h"

namespace vx {

// The outline in page units: the frame (at least 4 units each way from its origin) shaped by
// the panel's shape. None for a polygon of fewer than 3 points or non-finite geometry.
std::optional<PagePath> panel_path(const ComicPanel& panel);

// Fills the outline with fillHex, then paints patternFill over it (halftone dots and speed lines
// cut to the outline; a gradient replaces the fill with an opaque one).
void draw_panel_fill(PagePixmap& target, const ComicPanel& panel, const Affine& to_pixels);

// About 255 inside any panel's outline, 0 outside, anti-aliased at the edges; none when no
// panel has an outline or the mask cannot be made.
std::optional<CoverageMask> panels_clip_mask(std::span<const ComicPanel> panels, uint32_t width,
                                             uint32_t height, float scale);

// Pattern colours, straight RGBA.
constexpr Rgba8 HALFTONE_DOT_COLOR{23, 38, 60, 42};
constexpr Rgba8 SPEEDLINE_COLOR{23, 38, 60, 46};

}  // namespace vx
