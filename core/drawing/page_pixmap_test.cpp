/*
 * Pins down the raster rules with small pixmaps whose bytes can be worked out by hand. The first
 * tests cover creation, filling, reuse of a kept raster and the channel conversions. The next ones
 * draw through cairo and then read the pixmap's own bytes, so that a red and blue mix-up shows as
 * a wrong channel. The last ones decode the output of encode_png with libpng and compare plain
 * pixels, not compressed bytes.
 */
#include "core/drawing/page_pixmap.h"

#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>

namespace vx {
namespace {

// Takes the value without checking it, so it suits sizes that create() accepts; tests of refused
// sizes call create() themselves.
PagePixmap make_pixmap(uint32_t w, uint32_t h) { return *PagePixmap::create(w, h); }

TEST(PagePixmap, CreateGivesTransparentRasterOrRefusesBeforeAllocating) {
  auto p = PagePixmap::create(3, 2);
  ASSERT_TRUE(p);
  EXPECT_EQ(p->width, 3u);
  EXPECT_EQ(p->height, 2u);
  EXPECT_EQ(p->data, std::vector<uint8_t>(24, 0));
  EXPECT_TRUE(PagePixmap::create(MAX_PIXMAP_SIDE, 1));

  struct Case {
    uint32_t w, h;
  };
  // 65536 x 65536 is the treacherous size: its pixel count wraps to 0 in 32 bits, so a check on
  // such a product alone would let it through.
  for (Case c : {Case{0, 1}, Case{1, 0}, Case{0, 0}, Case{MAX_PIXMAP_SIDE + 1, 1},
                 Case{1, MAX_PIXMAP_SIDE + 1}, Case{UINT32_MAX, UINT32_MAX}, Case{65536, 65536}})
    EXPECT_FALSE(PagePixmap::create(c.w, c.h)) << c.w << " x " << c.h;
}

TEST(PagePixmap, FillReplacesEveryPixelWithThePremultipliedColour) {
  PagePixmap pm = make_pixmap(5, 3);  // an odd pixel count: no pixel is left out at the end
  pm.set_pixel_premultiplied(4, 2, {9, 9, 9, 9});
  // 51 / 255 is a fifth, so 200 and 100 are stored as 40 and 20. Blending instead of replacing
  // would leave part of the 9s in the last pixel.
  pm.fill({200, 100, 0, 51});
  for (uint32_t y = 0; y < 3; ++y)
    for (uint32_t x = 0; x < 5; ++x)
      ASSERT_EQ(pm.pixel_premultiplied(x, y), (Rgba8{40, 20, 0, 51})) << x << "," << y;
}

TEST(PagePixmap, AKeptPageRasterComesBackClearedForItsSizeOnly) {
  // Print-size, above the small spares' limit: only the kept slot can bring it back.
  const uint32_t w = 2500, h = 2000;
  // Declared before the rasters so that the slot is emptied even when an ASSERT leaves the test
  // early; it belongs to the thread and would otherwise carry over into later tests.
  KeptPageRasterScope scope;
  auto page = PagePixmap::create(w, h);
  ASSERT_TRUE(page);
  page->fill({200, 10, 10, 255});
  // Moving a vector keeps its buffer, so the address tells reuse from a new allocation. The kept
  // buffer is still allocated while the other size is made, so that raster cannot get the same
  // address by chance.
  const uint8_t* bytes = page->data.data();
  PagePixmap::keep_page_raster(std::move(*page));
  EXPECT_TRUE(page->data.empty());

  auto other = PagePixmap::create(w, h - 1);  // another size: fresh memory, kept one untouched
  ASSERT_TRUE(other);
  EXPECT_NE(other->data.data(), bytes);
  auto next = PagePixmap::create(w, h);
  ASSERT_TRUE(next);
  EXPECT_EQ(next->data.data(), bytes) << "the kept raster is reused";
  EXPECT_TRUE(std::all_of(next->data.begin(), next->data.end(), [](uint8_t b) { return b == 0; }))
      << "the last page's pixels must not show through";
}

TEST(PagePixmap, PremultiplyRoundTripsEveryValidPixel) {
  for (unsigned a = 0; a < 256; ++a)
    for (unsigned c = 0; c <= a; ++c) {
      // Both colours stay at or below alpha, which makes the pixel a valid premultiplied one; one
      // channel climbs while the other falls.
      Rgba8 p{uint8_t(c), uint8_t(a - c), 0, uint8_t(a)};
      ASSERT_EQ(premultiply(unpremultiply(p)), p) << c << "/" << a;
    }
  // 64 * 255 / 128 is 127.5 and rounds up to 128; 32 gives 63.75, hence 64.
  EXPECT_EQ(unpremultiply({64, 32, 0, 128}), (Rgba8{128, 64, 0, 128}));
  EXPECT_EQ(unpremultiply({7, 7, 7, 0}), (Rgba8{0, 0, 0, 0}));
  EXPECT_EQ(premultiply({255, 128, 0, 128}), (Rgba8{128, 64, 0, 128}));

  PagePixmap pm = make_pixmap(2, 2);
  pm.set_pixel_straight(1, 0, {200, 100, 0, 51});
  EXPECT_EQ(pm.pixel_premultiplied(1, 0), (Rgba8{40, 20, 0, 51}));
  EXPECT_EQ(pm.pixel_straight(1, 0), (Rgba8{200, 100, 0, 51}));
  EXPECT_EQ(pm.data[4], 40);  // row-major: (1, 0) is the second pixel
}

TEST(PixmapCanvas, CairoColoursLandInRgbaOrder) {
  PagePixmap pm = make_pixmap(4, 4);
  {
    // The inner block destroys the canvas before the pixels are read; until then cairo may still
    // hold unfinished drawing.
    PixmapCanvas canvas(pm);
    ASSERT_TRUE(canvas);
    set_source_rgba8(canvas.cr(), {255, 0, 0, 255});
    cairo_rectangle(canvas.cr(), 0, 0, 2, 4);
    cairo_fill(canvas.cr());
    set_source_rgba8(canvas.cr(), {0, 0, 255, 128});
    cairo_rectangle(canvas.cr(), 2, 0, 2, 4);
    cairo_fill(canvas.cr());
  }
  EXPECT_EQ(pm.pixel_premultiplied(0, 0), (Rgba8{255, 0, 0, 255}));
  EXPECT_EQ(pm.pixel_premultiplied(3, 3), (Rgba8{0, 0, 128, 128}));

  // Gradient stops and one pixmap drawn onto another keep red and blue apart too.
  PagePixmap grad = make_pixmap(8, 1);
  {
    PixmapCanvas canvas(grad);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 8, 0);
    add_color_stop_rgba8(g, 0, {255, 0, 0, 255});
    add_color_stop_rgba8(g, 1, {0, 0, 255, 255});
    cairo_set_source(canvas.cr(), g);
    cairo_paint(canvas.cr());
    cairo_pattern_destroy(g);
  }
  // The first pixel's centre lies at 0.5 of 8, so red is still about 239 there; 200 leaves room
  // for cairo's rounding.
  EXPECT_GT(grad.pixel_premultiplied(0, 0).r, 200);
  EXPECT_GT(grad.pixel_premultiplied(7, 0).b, 200);

  PagePixmap copy = make_pixmap(4, 4);
  {
    PixmapCanvas canvas(copy);
    PixmapSurface source = PixmapSurface::read_only(pm);
    cairo_set_source_surface(canvas.cr(), source.get(), 0, 0);
    cairo_paint(canvas.cr());
  }
  // Painting over a transparent raster reproduces the source exactly, so whole buffers can be
  // compared.
  EXPECT_EQ(copy.data, pm.data);
}

TEST(PixmapCanvas, RefusesPixmapWhoseBytesDoNotMatchItsSize) {
  PagePixmap broken;
  broken.width = broken.height = 4;
  // 4 x 4 pixels need 64 bytes; with 8, cairo would write past the end of the vector.
  broken.data.resize(8);
  EXPECT_FALSE(PixmapCanvas(broken));
  EXPECT_FALSE(PixmapSurface::read_only(broken));
}

TEST(EncodePng, WritesStraightRgba) {
  // Two rows, so that filtering by the row above is exercised.
  PagePixmap pm = make_pixmap(3, 2);
  pm.set_pixel_premultiplied(0, 0, {255, 0, 0, 255});
  pm.set_pixel_premultiplied(1, 0, {0, 64, 32, 128});
  pm.set_pixel_premultiplied(0, 1, {10, 20, 30, 40});
  pm.set_pixel_premultiplied(2, 1, {255, 255, 255, 255});
  // Colours are unpremultiplied: (10, 20, 30) at alpha 40 becomes 63.75, 127.5 and 191.25, rounded
  // to 64, 128 and 191.
  const std::vector<uint8_t> want{255, 0, 0, 255, 0, 128, 64, 128, 0, 0, 0, 0,
                                  64, 128, 191, 40, 0, 0, 0, 0, 255, 255, 255, 255};
  {
    auto png = encode_png(pm);
    ASSERT_TRUE(png) << png.error();
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_memory(&image, png->data(), png->size()));
    EXPECT_EQ(image.width, 3u);
    EXPECT_EQ(image.height, 2u);
    // Set before the buffer is sized, because PNG_IMAGE_SIZE depends on the format: 3 * 2 * 4 = 24
    // bytes here.
    image.format = PNG_FORMAT_RGBA;
    std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr));
    EXPECT_EQ(pixels, want);
  }
}

TEST(EncodePng, BadRasterIsAnErrorText) {
  PagePixmap broken;
  broken.width = 2;
  broken.height = 2;
  broken.data.resize(3);
  auto r = encode_png(broken);
  ASSERT_FALSE(r);
  EXPECT_FALSE(r.error().empty());
  EXPECT_FALSE(encode_png(PagePixmap{}));
}

}  // namespace
}  // namespace vx
