/*
 * Applies lasso delete and merge down to layers in place, and reads a single colour back from a
 * rendered page. The lasso functions share one crossing test and erase the strokes and fills it
 * catches. Merge down does its checks, renders, compositing and PNG encoding on local rasters
 * first, and writes to the page once all of them have succeeded.
 */
#include "core/drawing/layer_edits.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "core/drawing/layer_composite.h"
#include "core/drawing/raster_math.h"
#include "core/drawing/render_layer.h"
#include "core/model/base64.h"

namespace vx {

// ---- Lasso ----

bool point_in_polygon(double x, double y, std::span<const CanvasPoint> v) {
  bool inside = false;
  // For an empty polygon j wraps to the largest size_t, but the body never runs and the answer is
  // false. Otherwise j trails i by one, so the first pass tests the closing edge.
  for (size_t i = 0, j = v.size() - 1; i < v.size(); j = i++) {
    // The half-open comparison counts a vertex level with the point for one of two edges passing
    // through it, and drops horizontal edges before the division. In a square from 0 to 10, the
    // point (5, 2) has just the edge x = 10 to its right: one crossing, inside.
    if ((y < v[i].y) != (y < v[j].y) &&
        x < (y - v[i].y) * (v[j].x - v[i].x) / (v[j].y - v[i].y + 1e-9) + v[i].x)
      inside = !inside;
  }
  return inside;
}

size_t remove_strokes_inside_polygon(std::vector<VectorStroke>& strokes,
                                     std::span<const CanvasPoint> polygon) {
  return std::erase_if(strokes, [&](const VectorStroke& s) {
    // Segments between points are not tested, so a stroke that crosses the lasso without a point
    // in it stays.
    return std::any_of(s.points.begin(), s.points.end(), [&](const StrokePoint& p) {
      return point_in_polygon(p.x, p.y, polygon);
    });
  });
}

size_t remove_patches_inside_polygon(std::vector<ColorPatch>& patches,
                                     std::span<const CanvasPoint> polygon) {
  return std::erase_if(patches, [&](const ColorPatch& p) {
    return point_in_polygon(p.seed_x, p.seed_y, polygon);
  });
}

uint64_t lasso_delete(ComicLayer& layer, std::span<const CanvasPoint> polygon) {
  if (polygon.size() < 3 || layer.is_locked) return 0;
  return remove_strokes_inside_polygon(layer.strokes, polygon) +
         remove_patches_inside_polygon(layer.patches, polygon);
}

// ---- Eyedropper ----

std::optional<std::string> pick_color(const PagePixmap& page_raster, double x, double y,
                                      double page_width, double page_height) {
  // Written as a negated comparison so that a NaN side is refused too.
  if (!(page_width > 0) || !(page_height > 0)) return std::nullopt;
  int32_t px = round_to_i32(double(page_raster.width) * (x / page_width));
  int32_t py = round_to_i32(double(page_raster.height) * (y / page_height));
  if (px < 0 || py < 0 || uint32_t(px) >= page_raster.width || uint32_t(py) >= page_raster.height)
    return std::nullopt;
  if (!page_raster.is_whole()) return std::nullopt;
  const uint8_t* p = page_raster.data.data() + page_raster.offset(uint32_t(px), uint32_t(py));
  if (p[3] == 0) return "#FFFFFF";
  float a = float(p[3]) / 255.0f;
  // Channels are premultiplied, so dividing by alpha restores the colour: 100 at alpha 170 gives
  // 150.
  auto straight = [a](uint8_t c) {
    return unsigned(std::clamp(std::round(std::min(float(c) / a, 255.0f)), 0.0f, 255.0f));
  };
  return fmt::format("#{:02X}{:02X}{:02X}", straight(p[0]), straight(p[1]), straight(p[2]));
}

// ---- Merge down ----

std::string png_encode_error(std::string_view encoder_error) {
  return fmt::format("PNG encode failed: {}", encoder_error);
}

namespace {

// max(trunc(side), 16) with the side first limited to 0..2^32-1.
uint32_t merge_side(double side) {
  return std::max(saturate_to<uint32_t>(std::clamp(side, 0.0, 4294967295.0)), 16u);
}

}  // namespace

Status merge_layer_down(ComicPage& page, size_t upper_index) {
  if (upper_index == 0 || upper_index >= page.layers.size())
    return fail("Select a layer above the bottom layer to merge down.");
  ComicLayer& lower = page.layers[upper_index - 1];
  const ComicLayer& upper = page.layers[upper_index];
  if (lower.is_locked || upper.is_locked) return fail("Unlock both layers before merging down.");

  std::optional<PagePixmap> merged =
      PagePixmap::create(merge_side(page.width), merge_side(page.height));
  if (!merged) return fail("Pixmap alloc failed");
  std::optional<PagePixmap> below = render_layer(lower, page.width, page.height, 1, nullptr);
  if (!below) return fail("Lower layer render failed");
  // The upper layer's fills see the lower layer's paint as well as its own strokes.
  std::optional<PagePixmap> above = render_layer(upper, page.width, page.height, 1, &*below);
  if (!above) return fail("Upper layer render failed");
  // The lower layer's own blend mode stays on the layer for later compositing, so it is not
  // applied here. The upper layer's mode is used now because that layer goes away.
  composite_pixmap(*merged, *below, drawn_opacity(lower), BlendMode::Normal);
  composite_pixmap(*merged, *above, drawn_opacity(upper), upper.blend_mode);
  Result<std::vector<uint8_t>> png = encode_png(*merged);
  if (!png) return fail(png_encode_error(png.error()));

  lower.drawing_png_b64 = SharedText(base64_encode(*png));
  lower.strokes.clear();
  lower.patches.clear();
  lower.mask_strokes.clear();
  // The opacity is already in the pixels; keeping 0.5 would apply it twice and show 0.25.
  lower.opacity = 1.0;
  // This comes last because the references above point into this vector, and erasing shifts the
  // later layers down.
  page.layers.erase(page.layers.begin() + std::ptrdiff_t(upper_index));
  return {};
}

}  // namespace vx
