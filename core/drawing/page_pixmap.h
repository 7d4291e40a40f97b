// core/drawing/page_pixmap.h: the raster every renderer draws into, and the one place where
// cairo meets our pixel bytes.
#pragma once
#include <cairo.h>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/model/color.h"
#include "core/model/result.h"

namespace vx {

// ---- Raster ----

// Cairo's own limit on an image surface side; a larger raster could not be drawn into.
constexpr uint32_t MAX_PIXMAP_SIDE = 32767;

// A rendered page or layer: premultiplied RGBA8 (each colour byte at most the alpha byte),
// row-major from the top-left corner, no padding between rows. Owned by value: move or copy it
// whole, never share it while it is written.
struct PagePixmap {
  uint32_t width = 0, height = 0;  // pixels; at least 1 each for a pixmap made by create()
  std::vector<uint8_t> data;       // exactly width * height * 4 bytes

  // A fully transparent raster, or none for a zero side, a side beyond MAX_PIXMAP_SIDE or a
  // size that the machine's memory could not hold. Sizes are checked before allocating.
  static std::optional<PagePixmap> create(uint32_t width, uint32_t height);

  // Pixel access; the caller keeps x < width and y < height.
  size_t offset(uint32_t x, uint32_t y) const { return (size_t(y) * width + x) * 4; }
  Rgba8 pixel_premultiplied(uint32_t x, uint32_t y) const;  // as stored
  Rgba8 pixel_straight(uint32_t x, uint32_t y) const;       // unpremultiply()'d
  void set_pixel_premultiplied(uint32_t x, uint32_t y, Rgba8 premultiplied);
  void set_pixel_straight(uint32_t x, uint32_t y, Rgba8 straight);
  void fill(Rgba8 straight);  // every pixel, replaced (no blending)
  // A copy of `from` in a raster from this thread's spares when one fits (see recycle()), or
  // none when memory cannot be had.
  static std::optional<PagePixmap> copy_of(const PagePixmap& from);
  // Hands the bytes back for the next create() of this size on this thread: a raster the kernel
  // has already given pages to is cleared far faster than fresh memory is faulted in. Small
  // rasters only (screen sizes), a few at a time; the pixmap is left empty.
  static void recycle(PagePixmap&& done);
  // Keeps one raster of any size for the next create() of that size on this thread, in place of
  // the one kept before. A page-by-page export hands each page back, so the next page renders
  // into memory the kernel has already given instead of a print-size raster being freed and
  // faulted in again per page. release_kept_page_raster() gives it back to the system.
  static void keep_page_raster(PagePixmap&& done);
  static void release_kept_page_raster();
  // Both sides non-zero and exactly width * height * 4 bytes: safe to walk.
  bool is_whole() const { return width && height && data.size() == size_t(width) * height * 4; }
};

// Releases the raster kept by keep_page_raster() when it goes: a page-by-page export holds one
// for its whole run, however the run ends.
struct KeptPageRasterScope {
  KeptPageRasterScope() = default;
  KeptPageRasterScope(const KeptPageRasterScope&) = delete;
  KeptPageRasterScope& operator=(const KeptPageRasterScope&) = delete;
  ~KeptPageRasterScope() { PagePixmap::release_kept_page_raster(); }
};

// Channel conversions. premultiply rounds c * a / 255 to the nearest; unpremultiply rounds
// c * 255 / a to the nearest, capped at 255, and gives (0, 0, 0, 0) for alpha 0. The pair round-
// trips every valid premultiplied pixel exactly.
Rgba8 premultiply(Rgba8 straight);
Rgba8 unpremultiply(Rgba8 premultiplied);

// An 8-bit RGBA PNG of the pixmap, colour unpremultiplied, at the encoder's defaults; or the
// encoder's error text. (Page exports write theirs with encode_page_png, which is faster.)
Result<std::vector<uint8_t>> encode_png(const PagePixmap& pixmap);

// ---- Cairo boundary ----
//
// Cairo draws straight into the pixmap's bytes, without a copy. Its ARGB32 format is a native-
// endian 32-bit word, which on our little-endian targets lies in memory as B, G, R, A; ours is
// R, G, B, A. Every cairo operation we use treats the three colour channels alike (the Porter-Duff
// operators, multiply, screen, overlay, darken, lighten, clear, masks, gradients, image sources
// and their filtering), so drawing into RGBA bytes through an ARGB32 surface is correct as long
// as every colour handed to cairo has red and blue swapped. Hence the rules for drawing code:
// - make colours only with set_source_rgba8 and add_color_stop_rgba8, never cairo_set_source_rgb*;
// - draw one pixmap onto another through PixmapSurface (both sides share the swapped layout);
// - never use cairo's hue, saturation, color or luminosity operators, subpixel (RGB-ordered)
//   anti-aliasing or cairo_surface_write_to_png: they tell red from blue. Use encode_png.
// A8 mask surfaces have no colour and need nothing.
static_assert(std::endian::native == std::endian::little, "the cairo boundary assumes BGRA words");

// A cairo image surface over a pixmap's bytes (stride width * 4). The pixmap must outlive it and
// keep its size. After drawing through cairo, the bytes are complete once the surface (or every
// PixmapCanvas over it) is gone, or after flush(); after changing bytes directly while a surface
// exists, call mark_dirty() before cairo reads them again.
class PixmapSurface {
 public:
  explicit PixmapSurface(PagePixmap& target);
  // Only as a source (cairo_set_source_surface): cairo must not draw into it.
  static PixmapSurface read_only(const PagePixmap& source);
  ~PixmapSurface();
  PixmapSurface(PixmapSurface&& other) noexcept;
  PixmapSurface& operator=(PixmapSurface&& other) noexcept;
  PixmapSurface(const PixmapSurface&) = delete;
  PixmapSurface& operator=(const PixmapSurface&) = delete;

  cairo_surface_t* get() const { return surface_; }  // null when cairo refused the size
  explicit operator bool() const { return surface_ != nullptr; }
  void flush() const;
  void mark_dirty() const;

 private:
  explicit PixmapSurface(uint8_t* bytes, uint32_t width, uint32_t height);
  cairo_surface_t* surface_ = nullptr;
};

// A cairo context drawing into a pixmap; the bytes are complete when it is destroyed.
class PixmapCanvas {
 public:
  explicit PixmapCanvas(PagePixmap& target);
  ~PixmapCanvas();
  PixmapCanvas(const PixmapCanvas&) = delete;
  PixmapCanvas& operator=(const PixmapCanvas&) = delete;

  cairo_t* cr() const { return cr_; }  // null when the pixmap is not drawable (empty, bad size)
  explicit operator bool() const { return cr_ != nullptr; }

 private:
  PixmapSurface surface_;
  cairo_t* cr_ = nullptr;
};

// A solid source from a straight RGBA8 colour, red and blue swapped for the byte layout above.
void set_source_rgba8(cairo_t* cr, Rgba8 straight);
// A gradient stop from a straight RGBA8 colour, swapped likewise.
void add_color_stop_rgba8(cairo_pattern_t* pattern, double offset, Rgba8 straight);

}  // namespace vx
