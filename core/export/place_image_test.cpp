/*
 * Checks placement, masking, opacity and premultiplying by drawing a small banded PNG and reading
 * single pixels back. The PNG is encoded afresh in the test, so the path runs from file bytes
 * through decoding to the finished raster. Each drawing starts on a new 100 x 100 target, which
 * lets pixels that were not painted be compared with transparent ones.
 */
#include "core/export/place_image.h"

#include <gtest/gtest.h>

#include <string>

namespace vx {
namespace {

constexpr Rgba8 R{255, 0, 0, 255}, G{0, 255, 0, 255}, B{0, 0, 255, 255}, W{255, 255, 255, 255},
    CLEAR{0, 0, 0, 0};

// A 200 x 100 PNG of four 50-pixel bands: red, green, blue, white.
std::vector<uint8_t> banded_png() {
  PagePixmap p = *PagePixmap::create(200, 100);
  const Rgba8 bands[] = {R, G, B, W};
  for (uint32_t y = 0; y < 100; ++y)
    for (uint32_t x = 0; x < 200; ++x) p.set_pixel_premultiplied(x, y, bands[x / 50]);
  return *encode_png(p);
}

// The default box is the whole target. Designated initializers must follow the order of these
// fields.
struct Placement {
  float x = 0, y = 0, w = 100, h = 100, opacity = 1;
  bool masked = false;
  float zoom = 1, pan_x = 0, pan_y = 0;
};

PagePixmap place(const std::vector<uint8_t>& bytes, Placement pl, const CoverageMask* mask = nullptr) {
  PagePixmap target = *PagePixmap::create(100, 100);
  CoverageMask full = *CoverageMask::create(100, 100);
  std::fill(full.data.begin(), full.data.end(), 255);
  // A mask that is open everywhere cuts nothing, so it shows the switch from fitting to covering
  // alone. A mask passed by the caller takes precedence.
  if (pl.masked && !mask) mask = &full;
  draw_image_in_rect(target, bytes, pl.x, pl.y, pl.w, pl.h, pl.opacity, mask, pl.zoom, pl.pan_x,
                     pl.pan_y);
  return target;
}

TEST(DrawImageInRect, ContainCoverZoomAndPan) {
  const std::vector<uint8_t> png = banded_png();
  struct Probe {
    uint32_t x, y;
    Rgba8 want;
  };
  // Probes sit away from band edges, where bilinear sampling mixes neighbours. In the covering
  // case the bands are 50 pixels wide from x = -50, so red falls off the target, green takes 0 to
  // 50 and blue 50 to 100. The pan moves that green-blue edge to 60, which is why x = 55 turns
  // green.
  struct Case {
    const char* what;
    Placement pl;
    std::vector<Probe> probes;
  } cases[] = {
      {"without a mask the whole picture fits: 100 x 50 at (0, 25)", {},
       {{12, 50, R}, {37, 50, G}, {62, 50, B}, {87, 50, W}, {50, 20, CLEAR}, {50, 80, CLEAR}}},
      {"with a mask it covers the box: 200 x 100 at (-50, 0)", {.masked = true},
       {{10, 5, G}, {40, 95, G}, {60, 5, B}, {90, 95, B}}},
      {"zoom 2 doubles the fitted size about the box centre", {.zoom = 2},
       {{10, 5, G}, {60, 95, B}}},
      {"a pan of (10, 0) moves it 10 pixels right", {.zoom = 2, .pan_x = 10},
       {{55, 50, G}, {65, 50, B}}},
      {"the box places and sizes the fit", {.x = 50, .y = 0, .w = 50, .h = 100},
       {{56, 50, R}, {94, 50, W}, {40, 50, CLEAR}, {75, 30, CLEAR}}},
      {"opacity above 1 draws opaque", {.opacity = 1.5f}, {{12, 50, R}}},
  };
  for (const Case& c : cases) {
    PagePixmap t = place(png, c.pl);
    for (const Probe& p : c.probes)
      EXPECT_EQ(t.pixel_premultiplied(p.x, p.y), p.want) << c.what << " at " << p.x << "," << p.y;
  }
}

TEST(DrawImageInRect, MaskCutsAndOpacityScales) {
  const std::vector<uint8_t> png = banded_png();
  CoverageMask left = *CoverageMask::create(100, 100);
  // Any mask also selects covering, so green lies under the open half and blue under the closed
  // one; x = 60 would be blue if the mask did not cut.
  for (uint32_t y = 0; y < 100; ++y)
    for (uint32_t x = 0; x < 50; ++x) left.data[y * left.stride + x] = 255;
  PagePixmap cut = place(png, {}, &left);
  EXPECT_EQ(cut.pixel_premultiplied(10, 50), G);
  EXPECT_EQ(cut.pixel_premultiplied(60, 50), CLEAR);

  PagePixmap half = place(png, {.opacity = 0.5f});
  // Premultiplied red equals alpha here, since the band is pure red; the tolerance of 1 allows for
  // rounding.
  EXPECT_NEAR(half.pixel_premultiplied(12, 50).a, 128, 1);
  EXPECT_NEAR(half.pixel_premultiplied(12, 50).r, 128, 1);
  PagePixmap none = place(png, {.opacity = 0});
  EXPECT_EQ(none.data, std::vector<uint8_t>(none.data.size(), 0));
}

TEST(DrawImageInRect, BytesThatAreNoPictureDrawNothing) {
  const std::string text = "just some text";
  PagePixmap t = place(std::vector<uint8_t>(text.begin(), text.end()), {});
  EXPECT_EQ(t.data, std::vector<uint8_t>(t.data.size(), 0));
  // Empty input must behave like undecodable text and leave the target as it was.
  EXPECT_EQ(place({}, {}).data, t.data);
  PagePixmap degenerate = place(banded_png(), {.w = 0, .h = 0});  // scale 0: nothing
  EXPECT_EQ(degenerate.data, t.data);
}

TEST(PicturePixmap, PremultipliesWithOpacity) {
  PagePixmap p = *PagePixmap::create(2, 1);
  p.set_pixel_straight(0, 0, {255, 128, 0, 255});
  p.set_pixel_straight(1, 0, {200, 100, 50, 128});
  std::vector<uint8_t> png = *encode_png(p);
  std::optional<PagePixmap> back = picture_pixmap(png);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->pixel_premultiplied(0, 0), (Rgba8{255, 128, 0, 255}));
  // PNG holds straight colour, so the translucent pixel has to survive conversion out of and back
  // into premultiplied form.
  EXPECT_EQ(back->pixel_premultiplied(1, 0), p.pixel_premultiplied(1, 0));
  std::optional<PagePixmap> faded = picture_pixmap(png, 0.5f);
  // Half opacity becomes alpha 128, and green follows as (128 * 128 + 127) / 255 = 64.
  EXPECT_EQ(faded->pixel_premultiplied(0, 0), (Rgba8{128, 64, 0, 128}));
  EXPECT_FALSE(picture_pixmap({}));
}

}  // namespace
}  // namespace vx
