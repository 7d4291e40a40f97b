/*
 * Makes, copies and fills RGBA rasters, encodes them as PNG, and wraps their bytes for cairo to
 * draw in place. Pixels are stored premultiplied, so straight colours are converted on the way in
 * and back again on the way to a PNG. Buffers handed back on a thread are kept in that thread's
 * spare pool, and create and copy_of look there before allocating. Surfaces and canvases borrow
 * the raster's bytes, so the raster has to stay alive, with its buffer in place, until they are
 * gone.
 */
#include "core/drawing/page_pixmap.h"

#include <png.h>
#include <unistd.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

namespace vx {

// ---- Raster ----

// Half the machine's memory at most: a raster beyond that would only end in the OOM killer.
static uint64_t pixmap_byte_budget() {
  long pages = sysconf(_SC_PHYS_PAGES), page_size = sysconf(_SC_PAGESIZE);
  // A value the system cannot tell is 0 or negative; the limit is then off and only the allocation
  // itself can refuse.
  if (pages <= 0 || page_size <= 0) return UINT64_MAX;
  return uint64_t(pages) / 2 * uint64_t(page_size);
}

namespace {

// Spare raster bytes of this thread, for create(). Bounded so that print-size renders (a 300 dpi
// page is 58 MiB) are never held: those are rare, and their memory goes back at once.
constexpr size_t SPARE_MAX_BYTES = size_t{16} << 20, SPARE_TOTAL_BYTES = size_t{40} << 20;
constexpr size_t SPARE_COUNT = 8;

// bytes is the sum of the capacities in buffers; page is outside both that sum and the limits.
struct Spares {
  std::vector<std::vector<uint8_t>> buffers;
  size_t bytes = 0;
  std::vector<uint8_t> page;  // one raster of any size, kept by keep_page_raster()

  std::optional<std::vector<uint8_t>> take(size_t size) {
    // Only an exact capacity match is given out, so a small raster never sits on a large buffer
    // and the caller's resize cannot reallocate. Testing size first keeps a request for 0 bytes
    // from matching an empty page.
    if (size && page.capacity() == size) return std::exchange(page, {});
    for (size_t i = 0; i < buffers.size(); ++i) {
      if (buffers[i].capacity() != size) continue;
      std::vector<uint8_t> out = std::move(buffers[i]);
      buffers.erase(buffers.begin() + std::ptrdiff_t(i));
      bytes -= size;
      return out;
    }
    return std::nullopt;
  }

  void give(std::vector<uint8_t>&& v) {
    const size_t size = v.capacity();
    if (size == 0 || size > SPARE_MAX_BYTES) return;
    // The oldest buffers go first until both total and count leave room: with 30 MiB held, a
    // buffer of 12 would make 42, so at least one is dropped.
    while (!buffers.empty() && (bytes + size > SPARE_TOTAL_BYTES || buffers.size() >= SPARE_COUNT)) {
      bytes -= buffers.front().capacity();
      buffers.erase(buffers.begin());
    }
    if (bytes + size > SPARE_TOTAL_BYTES) return;
    bytes += size;
    buffers.push_back(std::move(v));
  }
};

// One pool per thread needs no lock; a raster recycled on another thread goes to that thread's
// pool.
thread_local Spares spares;

}  // namespace

void PagePixmap::recycle(PagePixmap&& done) {
  std::vector<uint8_t> bytes = std::move(done.data);
  done = PagePixmap{};
  spares.give(std::move(bytes));
}

void PagePixmap::keep_page_raster(PagePixmap&& done) {
  // Replaces any raster kept before, with no size limit; it stays until a request of exactly its
  // size takes it or it is released.
  spares.page = std::move(done.data);
  done = PagePixmap{};
}

// Assigning a new vector gives the memory back; clear() would keep the capacity.
void PagePixmap::release_kept_page_raster() { spares.page = std::vector<uint8_t>{}; }

std::optional<PagePixmap> PagePixmap::create(uint32_t width, uint32_t height) {
  if (width == 0 || height == 0 || width > MAX_PIXMAP_SIDE || height > MAX_PIXMAP_SIDE)
    return std::nullopt;
  uint64_t bytes = uint64_t(width) * uint64_t(height) * 4;  // < 2^32 given the side limit
  if (bytes > pixmap_byte_budget()) return std::nullopt;
  PagePixmap pixmap;
  if (std::optional<std::vector<uint8_t>> spare = spares.take(size_t(bytes))) {
    pixmap.data = std::move(*spare);
    pixmap.data.resize(size_t(bytes));  // within its capacity: no reallocation
    // A spare still holds the pixels of its last raster, and callers of create count on a clear
    // one.
    std::memset(pixmap.data.data(), 0, pixmap.data.size());
    pixmap.width = width;
    pixmap.height = height;
    return pixmap;
  }
  try {
    pixmap.data.assign(size_t(bytes), 0);
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  } catch (const std::length_error&) {
    return std::nullopt;
  }
  pixmap.width = width;
  pixmap.height = height;
  return pixmap;
}

std::optional<PagePixmap> PagePixmap::copy_of(const PagePixmap& from) {
  PagePixmap out;
  out.width = from.width;
  out.height = from.height;
  if (std::optional<std::vector<uint8_t>> spare = spares.take(from.data.size())) {
    out.data = std::move(*spare);
    out.data.resize(from.data.size());
    std::memcpy(out.data.data(), from.data.data(), from.data.size());
    return out;
  }
  try {
    out.data = from.data;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
  return out;
}

Rgba8 premultiply(Rgba8 c) {
  // Adding 127 rounds to the nearest value: 200 at alpha 128 is 25727 / 255 = 100.
  auto mul = [a = unsigned(c.a)](uint8_t v) { return uint8_t((v * a + 127) / 255); };
  return {mul(c.r), mul(c.g), mul(c.b), c.a};
}

Rgba8 unpremultiply(Rgba8 c) {
  if (c.a == 255) return c;
  if (c.a == 0) return {0, 0, 0, 0};
  auto div = [a = unsigned(c.a)](uint8_t v) {
    // This rounds too, so a round trip can lose a step: 100 at alpha 128 gives 25564 / 128 = 199,
    // not 200. A channel above its alpha would pass 255 and is capped.
    return uint8_t(std::min((v * 255u + a / 2) / a, 255u));
  };
  return {div(c.r), div(c.g), div(c.b), c.a};
}

Rgba8 PagePixmap::pixel_premultiplied(uint32_t x, uint32_t y) const {
  const uint8_t* p = data.data() + offset(x, y);
  return {p[0], p[1], p[2], p[3]};
}

Rgba8 PagePixmap::pixel_straight(uint32_t x, uint32_t y) const {
  return unpremultiply(pixel_premultiplied(x, y));
}

void PagePixmap::set_pixel_premultiplied(uint32_t x, uint32_t y, Rgba8 c) {
  uint8_t* p = data.data() + offset(x, y);
  p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
}

void PagePixmap::set_pixel_straight(uint32_t x, uint32_t y, Rgba8 c) {
  set_pixel_premultiplied(x, y, premultiply(c));
}

void PagePixmap::fill(Rgba8 straight) {
  Rgba8 c = premultiply(straight);
  const uint8_t bytes[4] = {c.r, c.g, c.b, c.a};
  uint32_t word;
  // Copying through bytes keeps the order r, g, b, a in memory whatever the machine's byte order.
  std::memcpy(&word, bytes, 4);
  // Whole words, which the compiler turns into wide stores; a trailing partial pixel is left.
  const size_t n = data.size() / 4;
  uint8_t* out = data.data();
  for (size_t i = 0; i < n; ++i) std::memcpy(out + 4 * i, &word, 4);
}

// ---- PNG ----

namespace {

struct PngSink {
  std::vector<uint8_t>* out;
};

struct PngError {
  char text[200] = "";
};

[[noreturn]] void on_png_error(png_structp png, png_const_charp message) {
  auto* error = static_cast<PngError*>(png_get_error_ptr(png));
  std::snprintf(error->text, sizeof error->text, "%s", message ? message : "unknown error");
  png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

void on_png_write(png_structp png, png_bytep bytes, size_t count) {
  auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
  bool stored = true;
  // No C++ exception may pass through libpng's C frames. png_error jumps away, so it is called
  // only after the handler has ended.
  try {
    sink->out->insert(sink->out->end(), bytes, bytes + count);
  } catch (...) {
    stored = false;
  }
  if (!stored) png_error(png, "out of memory");
}

void on_png_flush(png_structp) {}

void unpremultiply_row(const uint8_t* in, uint8_t* out, uint32_t width) {
  for (uint32_t x = 0; x < width; ++x, in += 4, out += 4) {
    Rgba8 c = unpremultiply({in[0], in[1], in[2], in[3]});
    out[0] = c.r, out[1] = c.g, out[2] = c.b, out[3] = c.a;
  }
}

// libpng reports errors by longjmp: only trivially destructible locals live in this frame.
bool write_png(const PagePixmap& pixmap, uint8_t* row, PngSink* sink,
               PngError* error) {
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, error, on_png_error, on_png_warning);
  if (!png) {
    std::snprintf(error->text, sizeof error->text, "could not create the PNG writer");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_write_struct(&png, nullptr);
    std::snprintf(error->text, sizeof error->text, "could not create the PNG header");
    return false;
  }
  // A libpng error from here on comes back to this point with a non-zero value, its message
  // already stored by on_png_error, and both structs are freed here.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;
  }
  png_set_write_fn(png, sink, on_png_write, on_png_flush);
  png_set_IHDR(png, info, pixmap.width, pixmap.height, 8, PNG_COLOR_TYPE_RGB_ALPHA,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  const size_t stride = size_t(pixmap.width) * 4;
  for (uint32_t y = 0; y < pixmap.height; ++y) {
    unpremultiply_row(pixmap.data.data() + y * stride, row, pixmap.width);
    png_write_row(png, row);
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

Result<std::vector<uint8_t>> encode_png(const PagePixmap& pixmap) {
  if (pixmap.width == 0 || pixmap.height == 0) return fail("the raster is empty");
  if (pixmap.data.size() != uint64_t(pixmap.width) * pixmap.height * 4)
    return fail("the raster's bytes do not match its size");
  // Both buffers live here and not in write_png, where a jump would skip their destructors. Bytes
  // written before an error are dropped with out.
  std::vector<uint8_t> out, row;
  try {
    row.resize(size_t(pixmap.width) * 4);
  } catch (const std::bad_alloc&) {
    return fail("out of memory");
  }
  PngSink sink{&out};
  PngError error;
  if (!write_png(pixmap, row.data(), &sink, &error)) return fail(error.text);
  return out;
}

// ---- Cairo boundary ----

PixmapSurface::PixmapSurface(uint8_t* bytes, uint32_t width, uint32_t height) {
  if (width == 0 || height == 0 || width > MAX_PIXMAP_SIDE || height > MAX_PIXMAP_SIDE) return;
  int stride = int(width) * 4;
  // Rasters have no row padding, so cairo must accept exactly 4 bytes per pixel as the stride.
  if (cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, int(width)) != stride) return;
  cairo_surface_t* s = cairo_image_surface_create_for_data(bytes, CAIRO_FORMAT_ARGB32, int(width),
                                                           int(height), stride);
  // Cairo hands back an error surface here, not null; it is still destroyed, and surface_ is left
  // unset.
  if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(s);
    return;
  }
  surface_ = s;
}

static bool holds_its_size(const PagePixmap& p) {
  return p.data.size() == uint64_t(p.width) * p.height * 4;
}

// A raster whose bytes do not match its size is passed on with width 0, which the other
// constructor turns away before cairo sees the bytes.
PixmapSurface::PixmapSurface(PagePixmap& target)
    : PixmapSurface(holds_its_size(target) ? target.data.data() : nullptr,
                    holds_its_size(target) ? target.width : 0, target.height) {}

PixmapSurface PixmapSurface::read_only(const PagePixmap& source) {
  bool ok = holds_its_size(source);
  // Cairo's API has no const surfaces; a source is only read.
  return PixmapSurface(ok ? const_cast<uint8_t*>(source.data.data()) : nullptr,
                       ok ? source.width : 0, source.height);
}

PixmapSurface::~PixmapSurface() {
  if (surface_) {
    // Cairo may still hold drawing back; the flush puts it into the raster's bytes before the
    // surface goes.
    cairo_surface_flush(surface_);
    cairo_surface_destroy(surface_);
  }
}

PixmapSurface::PixmapSurface(PixmapSurface&& other) noexcept
    : surface_(std::exchange(other.surface_, nullptr)) {}

PixmapSurface& PixmapSurface::operator=(PixmapSurface&& other) noexcept {
  if (this != &other) {
    if (surface_) {
      cairo_surface_flush(surface_);
      cairo_surface_destroy(surface_);
    }
    surface_ = std::exchange(other.surface_, nullptr);
  }
  return *this;
}

void PixmapSurface::flush() const {
  if (surface_) cairo_surface_flush(surface_);
}

void PixmapSurface::mark_dirty() const {
  if (surface_) cairo_surface_mark_dirty(surface_);
}

PixmapCanvas::PixmapCanvas(PagePixmap& target) : surface_(target) {
  // When no surface or context can be had, cr_ is left unset, and drawing code has to check for
  // that, as prepare in page_path.cpp does.
  if (!surface_) return;
  cairo_t* cr = cairo_create(surface_.get());
  if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
    cairo_destroy(cr);
    return;
  }
  cr_ = cr;
}

PixmapCanvas::~PixmapCanvas() {
  if (cr_) cairo_destroy(cr_);
  // surface_ flushes as it goes.
}

void set_source_rgba8(cairo_t* cr, Rgba8 c) {
  // Red and blue trade places: cairo's 32-bit pixel is a word with blue in its lowest byte, so on
  // a little-endian machine c.r lands in byte 0, where the raster keeps red.
  cairo_set_source_rgba(cr, c.b / 255.0, c.g / 255.0, c.r / 255.0, c.a / 255.0);
}

void add_color_stop_rgba8(cairo_pattern_t* pattern, double offset, Rgba8 c) {
  // Stops need the same exchange as plain colours, or a gradient would not match a fill of the
  // same colour.
  cairo_pattern_add_color_stop_rgba(pattern, offset, c.b / 255.0, c.g / 255.0, c.r / 255.0,
                                    c.a / 255.0);
}

}  // namespace vx
