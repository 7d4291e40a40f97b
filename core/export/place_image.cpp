/*
 * Turns encoded picture bytes into a premultiplied raster and paints such a raster onto a page
 * through cairo. Opacity is folded into the pixels while they are premultiplied, so the painting
 * step takes none and a raster made at one opacity must be made again for another. Bytes that do
 * not decode leave the target untouched, while the variant returning a Result also carries the
 * reason.
 */
#include "core/export/place_image.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "core/drawing/layer_composite.h"
#include "core/export/decode_image.h"

namespace vx {

std::optional<PagePixmap> picture_pixmap(std::span<const uint8_t> file_bytes, float opacity) {
  Result<PagePixmap> picture = picture_pixmap_or_reason(file_bytes, opacity);
  if (!picture) return std::nullopt;
  return std::move(*picture);
}

Result<PagePixmap> picture_pixmap_or_reason(std::span<const uint8_t> file_bytes, float opacity) {
  Result<DecodedImage> image = decode_picture_bytes(file_bytes);
  if (!image) return fail(image.error());
  if (image->width == 0 || image->height == 0) return fail("The picture is empty");
  if (image->width > MAX_PIXMAP_SIDE || image->height > MAX_PIXMAP_SIDE)
    return fail(fmt::format("The picture ({} x {} pixels) is larger than a page raster may be", image->width,
                            image->height));
  // The loop below steps through four bytes per pixel with no other bounds check, so the buffer
  // must have exactly this size.
  if (image->pixels.size() != size_t(image->width) * image->height * 4) return fail("The picture is damaged");
  // Premultiplied in place: the decoded bytes become the raster's, with no second copy.
  PagePixmap out;
  out.width = image->width;
  out.height = image->height;
  out.data = std::move(image->pixels);
  const uint32_t op = opacity_byte(opacity);
  uint8_t* p = out.data.data();
  for (size_t i = 0, n = size_t(out.width) * out.height; i < n; ++i, p += 4) {
    uint32_t a = p[3];
    // Adding 127 before dividing by 255 rounds to nearest: straight 200 at alpha 128 gives (25600
    // + 127) / 255 = 100.
    if (op != 255) a = (a * op + 127) / 255;
    if (a == 255) continue;
    p[0] = uint8_t((p[0] * a + 127) / 255);
    p[1] = uint8_t((p[1] * a + 127) / 255);
    p[2] = uint8_t((p[2] * a + 127) / 255);
    p[3] = uint8_t(a);
  }
  return out;
}

void draw_image_in_rect(PagePixmap& target, std::span<const uint8_t> file_bytes, float x, float y,
                        float width, float height, float opacity, const CoverageMask* mask,
                        float zoom, float pan_x, float pan_y) {
  // std::clamp would let not-a-number through, and the test below would not catch it, so it
  // becomes 0 first.
  float alpha = std::isnan(opacity) ? 0.f : std::clamp(opacity, 0.f, 1.f);
  if (alpha <= 0) return;
  std::optional<PagePixmap> picture = picture_pixmap(file_bytes, alpha);
  if (!picture) return;
  draw_picture_in_rect(target, *picture, x, y, width, height, mask, zoom, pan_x, pan_y);
}

void draw_picture_in_rect(PagePixmap& target, const PagePixmap& picture, float x, float y,
                          float width, float height, const CoverageMask* mask, float zoom,
                          float pan_x, float pan_y) {
  float iw = float(picture.width), ih = float(picture.height);
  // The smaller ratio fits the whole picture, the larger one fills the box. A 200 x 100 picture in
  // a 50 x 100 box has ratios 0.25 and 1: without a mask it is drawn 50 x 25, starting 37.5 pixels
  // down.
  float k = mask ? std::max(width / iw, height / ih) : std::min(width / iw, height / ih);
  float l = zoom * k;
  float tx = pan_x + x + (width - l * iw) * 0.5f;
  float ty = pan_y + y + (height - l * ih) * 0.5f;
  // An empty box gives scale 0 and a zero-sided picture a scale that is not finite; both end here,
  // before cairo sees the matrix.
  if (!std::isfinite(l) || !(l > 0) || !std::isfinite(tx) || !std::isfinite(ty)) return;
  if (mask && (mask->width != target.width || mask->height != target.height ||
               mask->data.size() != size_t(mask->stride) * mask->height))
    return;

  PixmapSurface source = PixmapSurface::read_only(picture);
  PixmapCanvas canvas(target);
  if (!source || !canvas) return;
  cairo_t* cr = canvas.cr();
  // Translating before scaling keeps the offset in target pixels.
  cairo_translate(cr, tx, ty);
  cairo_scale(cr, l, l);
  cairo_set_source_surface(cr, source.get(), 0, 0);
  // Sampling pads at the picture's edges; the picture's rectangle gives the anti-aliased border.
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BILINEAR);
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  cairo_rectangle(cr, 0, 0, iw, ih);
  if (!mask) {
    cairo_fill(cr);
    return;
  }
  // The padded source extends without end, so the clip must hold the masked paint to the picture's
  // rectangle. It is set while the picture's matrix still applies.
  cairo_clip(cr);
  cairo_identity_matrix(cr);  // the mask lies in pixels; the source stays where it was set
  cairo_surface_t* m = cairo_image_surface_create_for_data(
      const_cast<uint8_t*>(mask->data.data()), CAIRO_FORMAT_A8, int(mask->width),
      int(mask->height), int(mask->stride));
  cairo_mask_surface(cr, m, 0, 0);
  cairo_surface_destroy(m);
}

}  // namespace vx
