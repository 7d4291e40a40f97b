// core/export/decode_svg.cpp: SVG drawings through librsvg onto a cairo raster.
#include <cairo.h>
#include <librsvg/rsvg.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

#include "core/export/decode_image.h"
#include "core/export/decode_raster.h"

namespace vx {

namespace {

constexpr double SVG_DPI = 96.0;
constexpr double SVG_FALLBACK_SIDE = 100.0;  // a drawing that states no size of its own
constexpr double SVG_FONT_SIZE = 12.0;       // for sizes given in em and ex

std::string take_error(GError*& error, const char* otherwise) {
  std::string text = error && error->message ? error->message : otherwise;
  g_clear_error(&error);
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return "SVG: " + text;
}

double length_in_pixels(const RsvgLength& length, double percent_of) {
  switch (length.unit) {
    case RSVG_UNIT_PERCENT: return length.length * percent_of;
    case RSVG_UNIT_PX: return length.length;
    case RSVG_UNIT_EM: return length.length * SVG_FONT_SIZE;
    case RSVG_UNIT_EX: return length.length * SVG_FONT_SIZE / 2;
    case RSVG_UNIT_IN: return length.length * SVG_DPI;
    case RSVG_UNIT_CM: return length.length * SVG_DPI / 2.54;
    case RSVG_UNIT_MM: return length.length * SVG_DPI / 25.4;
    case RSVG_UNIT_PT: return length.length * SVG_DPI / 72;
    case RSVG_UNIT_PC: return length.length * SVG_DPI / 6;
  }
  return length.length;
}

// The drawing's own size in pixels: width and height, with percentages taken of the viewBox
// (or of the fallback side when there is none).
void drawing_size(RsvgHandle* handle, double& w, double& h) {
  if (rsvg_handle_get_intrinsic_size_in_pixels(handle, &w, &h)) return;
  gboolean has_width = false, has_height = false, has_viewbox = false;
  RsvgLength width{}, height{};
  RsvgRectangle viewbox{};
  rsvg_handle_get_intrinsic_dimensions(handle, &has_width, &width, &has_height, &height,
                                       &has_viewbox, &viewbox);
  w = length_in_pixels(width, has_viewbox ? viewbox.width : SVG_FALLBACK_SIDE);
  h = length_in_pixels(height, has_viewbox ? viewbox.height : SVG_FALLBACK_SIDE);
  if (!has_width) w = has_viewbox ? viewbox.width : SVG_FALLBACK_SIDE;
  if (!has_height) h = has_viewbox ? viewbox.height : SVG_FALLBACK_SIDE;
}

// Rounded half away from zero, then clamped; infinite sizes land on the maximum.
uint32_t raster_side(double side) {
  const double r = std::round(side);
  return static_cast<uint32_t>(std::clamp(r, double{SVG_MIN_SIDE}, double{SVG_MAX_SIDE}));
}

}  // namespace

Result<DecodedImage> decode_svg_image(std::span<const uint8_t> bytes) {
  if (bytes.empty()) return fail("SVG: no data");
  GError* error = nullptr;
  // No base file, so the drawing cannot pull in other files; default parser limits stay on.
  RsvgHandle* handle = rsvg_handle_new_from_data(bytes.data(), bytes.size(), &error);
  if (!handle) return fail(take_error(error, "not a drawing"));
  rsvg_handle_set_dpi(handle, SVG_DPI);

  double w = 0, h = 0;
  drawing_size(handle, w, h);
  if (!(w > 0) || !(h > 0)) {  // also catches not-a-number
    g_object_unref(handle);
    return fail("SVG: the drawing has no area");
  }
  const uint32_t width = raster_side(w), height = raster_side(h);

  cairo_surface_t* surface =
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(width),
                                 static_cast<int>(height));
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    g_object_unref(handle);
    return fail("SVG: out of memory for the raster");
  }
  cairo_t* cr = cairo_create(surface);
  cairo_scale(cr, width / std::max(w, 1.0), height / std::max(h, 1.0));
  const RsvgRectangle viewport{0, 0, w, h};
  const bool drawn = rsvg_handle_render_document(handle, cr, &viewport, &error);
  cairo_destroy(cr);
  g_object_unref(handle);
  if (!drawn) {
    cairo_surface_destroy(surface);
    return fail(take_error(error, "the drawing could not be drawn"));
  }

  cairo_surface_flush(surface);
  DecodedImage image;
  image.width = width;
  image.height = height;
  try {
    image.pixels.resize(size_t{width} * height * 4);
  } catch (const std::bad_alloc&) {
    cairo_surface_destroy(surface);
    return fail("SVG: out of memory for the picture");
  }
  argb32_to_straight_rgba(cairo_image_surface_get_data(surface), width, height,
                          static_cast<size_t>(cairo_image_surface_get_stride(surface)),
                          image.pixels.data());
  cairo_surface_destroy(surface);
  return image;
}

Result<DecodedImage> decode_image_bytes(std::span<const uint8_t> bytes) {
  return decode_image_with(bytes, decode_svg_image);
}

}  // namespace vx
