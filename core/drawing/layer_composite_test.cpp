/*
 * Checks layer compositing against three yardsticks: hand-computed pixels, cairo drawing the same
 * rasters, and the one-pixel reference loop. Cairo's result may differ by 1 per byte, while the
 * fast loops must equal the reference exactly. The box variant is compared with a whole composite
 * inside the box and with the untouched target outside it. Sources and targets hold premultiplied
 * pixels, with no colour above its alpha, since the fast overlay arithmetic relies on that.
 */
#include "core/drawing/layer_composite.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <utility>

namespace vx {
namespace {

constexpr BlendMode ALL_MODES[] = {BlendMode::Normal,  BlendMode::Multiply, BlendMode::Screen,
                                   BlendMode::Overlay, BlendMode::Darken,   BlendMode::Lighten};

cairo_operator_t cairo_mode(BlendMode m) {
  switch (m) {
    case BlendMode::Normal: return CAIRO_OPERATOR_OVER;
    case BlendMode::Multiply: return CAIRO_OPERATOR_MULTIPLY;
    case BlendMode::Screen: return CAIRO_OPERATOR_SCREEN;
    case BlendMode::Overlay: return CAIRO_OPERATOR_OVERLAY;
    case BlendMode::Darken: return CAIRO_OPERATOR_DARKEN;
    case BlendMode::Lighten: return CAIRO_OPERATOR_LIGHTEN;
  }
  return CAIRO_OPERATOR_OVER;
}

PagePixmap row_of(const std::vector<Rgba8>& premultiplied) {
  PagePixmap p = *PagePixmap::create(uint32_t(premultiplied.size()), 1);
  for (uint32_t x = 0; x < p.width; ++x) p.set_pixel_premultiplied(x, 0, premultiplied[x]);
  return p;
}

// Cairo compositing the same rasters: opacity folded into an A8 mask when there is a mask.
PagePixmap by_cairo(PagePixmap target, const PagePixmap& source, double opacity, BlendMode mode,
                    const CoverageMask* mask) {
  PixmapSurface src = PixmapSurface::read_only(source);
  PixmapCanvas canvas(target);
  cairo_t* cr = canvas.cr();
  cairo_set_operator(cr, cairo_mode(mode));
  cairo_set_source_surface(cr, src.get(), 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
  if (!mask) {
    cairo_paint_with_alpha(cr, opacity);
  } else {
    // Cairo's mask call takes no separate opacity, so the opacity is multiplied into a copy of the
    // mask with the rounding the compositor uses: coverage 100 at opacity byte 179 gives 17900 /
    // 255, rounded to 70.
    CoverageMask scaled = *mask;
    uint32_t op = opacity_byte(opacity);
    for (uint8_t& m : scaled.data) {
      uint32_t t = m * op + 128;
      m = uint8_t((t + (t >> 8)) >> 8);
    }
    // The surface views the bytes of scaled without copying them, so scaled must live until the
    // mask has been drawn.
    cairo_surface_t* ms = cairo_image_surface_create_for_data(
        scaled.data.data(), CAIRO_FORMAT_A8, int(scaled.width), int(scaled.height),
        int(scaled.stride));
    cairo_mask_surface(cr, ms, 0, 0);
    cairo_surface_destroy(ms);
  }
  return target;
}

// Reports the single worst byte instead of one failure per byte. Byte 6, for example, is named as
// pixel 1, channel 2.
void expect_near(const PagePixmap& a, const PagePixmap& b, int tolerance, const char* what) {
  ASSERT_EQ(a.data.size(), b.data.size());
  int worst = 0;
  size_t at = 0;
  for (size_t i = 0; i < a.data.size(); ++i) {
    int d = std::abs(int(a.data[i]) - int(b.data[i]));
    if (d > worst) worst = d, at = i;
  }
  EXPECT_LE(worst, tolerance) << what << ": pixel " << at / 4 << " channel " << at % 4 << " is "
                              << int(a.data[at]) << " against " << int(b.data[at]);
}

// The 0.25 case pins the rounding: 0.25 * 65535 + 0.5 is cut to 16384, whose top byte is 64,
// whereas without the added half it would be 16383 and give 63. NaN fails the greater-than-zero
// test and so ends at 0.
TEST(OpacityByte, RoundsAsCairoDoes) {
  struct Case {
    double opacity;
    uint8_t byte;
  } cases[] = {{0, 0}, {0.5, 128}, {0.7, 179}, {0.25, 64}, {1, 255}, {1.7, 255}, {-0.5, 0},
               {NAN, 0}};
  for (auto c : cases) EXPECT_EQ(opacity_byte(c.opacity), c.byte) << c.opacity;
}

// Overlay's 1 in green and blue is no slip. There s = 0 and d = 128 with both alphas 255, and 2 *
// 128 is not below 255, so the sum is 255 * 255 - 2 * 127 * 255 = 255, which divided by 255 is 1.
TEST(CompositePixmap, OpaqueRedOnGreyInEachMode) {
  struct Case {
    BlendMode mode;
    Rgba8 out;
  } cases[] = {
      {BlendMode::Normal, {255, 0, 0, 255}},   {BlendMode::Multiply, {128, 0, 0, 255}},
      {BlendMode::Screen, {255, 128, 128, 255}}, {BlendMode::Overlay, {255, 1, 1, 255}},
      {BlendMode::Darken, {128, 0, 0, 255}},   {BlendMode::Lighten, {255, 128, 128, 255}},
  };
  for (auto c : cases) {
    PagePixmap page = row_of({{128, 128, 128, 255}});
    composite_pixmap(page, row_of({{255, 0, 0, 255}}), 1, c.mode);
    EXPECT_EQ(page.pixel_premultiplied(0, 0), c.out) << int(c.mode);
  }
}

// Every pairing of these premultiplied pixels, against cairo, in every mode and at several
// opacities, with and without a mask.
TEST(CompositePixmap, MatchesCairoOnTableOfPixels) {
  const std::vector<Rgba8> values = {
      {0, 0, 0, 0},       {255, 255, 255, 255}, {0, 0, 0, 255},     {128, 64, 0, 128},
      {10, 20, 30, 40},   {200, 100, 50, 255},  {1, 0, 1, 1},       {127, 127, 127, 127},
      {254, 0, 254, 254}, {60, 120, 180, 200},  {0, 255, 0, 255},   {90, 90, 90, 91}};
  std::vector<Rgba8> src, dst;
  // Twelve values make 144 pairs, source changing slowest: pixel 27 in a failure message is source
  // value 2 on target value 3. As 144 is a multiple of eight, no tail is left for the one-pixel
  // loop.
  for (Rgba8 s : values)
    for (Rgba8 d : values) src.push_back(s), dst.push_back(d);
  PagePixmap source = row_of(src), target = row_of(dst);
  CoverageMask mask = *CoverageMask::create(source.width, 1);
  // 37 is odd, so the 144 coverages are all different, starting from 0.
  for (uint32_t x = 0; x < mask.width; ++x) mask.data[x] = uint8_t(x * 37 % 256);

  for (BlendMode mode : ALL_MODES)
    for (double opacity : {1.0, 0.7, 0.25}) {
      for (const CoverageMask* m : {static_cast<const CoverageMask*>(nullptr), &std::as_const(mask)}) {
        PagePixmap ours = target;
        CompositeMask view = m ? CompositeMask::of(*m) : CompositeMask{};
        // No mask has to be passed as a null pointer: a default CompositeMask has null bytes, and
        // compositing with it draws nothing.
        composite_pixmap(ours, source, opacity, mode, m ? &view : nullptr);
        std::string what = std::string(BLEND_MODE_NAMES[int(mode)].second) + " at " +
                           std::to_string(opacity) + (m ? " masked" : "");
        expect_near(ours, by_cairo(target, source, opacity, mode, m), 1, what.c_str());
      }
    }
}

// The eight-pixel loops against the one-pixel reference, exactly: random premultiplied rasters
// of widths that leave every tail length, both kinds of mask, several opacities.
TEST(CompositePixmap, FastLoopsEqualReference) {
  std::mt19937 rng(7);
  auto random_raster = [&](uint32_t w, uint32_t h) {
    PagePixmap p = *PagePixmap::create(w, h);
    for (size_t i = 0; i < p.data.size(); i += 4) {
      uint8_t a = uint8_t(rng() % 4 == 0 ? 0 : rng() % 4 == 0 ? 255 : rng() % 256);
      p.data[i + 3] = a;
      for (int c = 0; c < 3; ++c) p.data[i + c] = uint8_t(rng() % (a + 1));
    }
    return p;
  };
  // With AVX2, widths 1 and 7 run just the one-pixel tail, 8 and 16 just the eight-pixel loop, and
  // 9 and 23 both. The alpha mask's raster has two rows, so it also cuts off the third row.
  for (uint32_t w : {1u, 7u, 8u, 9u, 16u, 23u}) {
    PagePixmap source = random_raster(w, 3), target = random_raster(w, 3), base = random_raster(w, 2);
    CoverageMask cover = *CoverageMask::create(w, 3);
    for (uint8_t& m : cover.data) m = uint8_t(rng() % 3 == 0 ? 0 : rng() % 256);
    const CompositeMask masks[] = {CompositeMask::of(cover), CompositeMask::alpha_of(base)};
    for (BlendMode mode : ALL_MODES)
      for (double opacity : {1.0, 0.6})
        for (const CompositeMask* m : {static_cast<const CompositeMask*>(nullptr), &masks[0], &masks[1]}) {
          PagePixmap fast = target, slow = target;
          // On a processor or build without AVX2 this call falls back to the reference's own loop,
          // and the comparison then proves nothing about the fast ones.
          composite_pixmap(fast, source, opacity, mode, m);
          composite_pixmap_slow(slow, source, opacity, mode, m);
          EXPECT_EQ(fast.data, slow.data) << "width " << w << " mode " << int(mode);
        }
  }
}

// Every pair of source and target alpha, with colours at the ends and the middle of what each
// alpha allows, through the eight-pixel loops and the reference: the alpha comes out of the
// colour formulas in some loops, so each pair must be reached.
TEST(CompositePixmap, FastLoopsEqualReferenceOverEveryAlphaPair) {
  constexpr uint32_t W = 256 * 4, H = 256;
  PagePixmap source = *PagePixmap::create(W, H), target = *PagePixmap::create(W, H);
  // Kind 3 gives the channels a quarter, a half and three quarters of the alpha: 50, 100 and 150
  // for alpha 200. No kind goes above the alpha.
  auto colour = [](uint32_t a, uint32_t k, uint32_t c) { return uint8_t(k == 0 ? 0 : k == 1 ? a : k == 2 ? a / 2 : (a * (c + 1)) / 4); };
  for (uint32_t y = 0; y < H; ++y)
    for (uint32_t x = 0; x < W; ++x) {
      const uint32_t sa = y, da = x / 4, k = x % 4;
      uint8_t* s = &source.data[(size_t(y) * W + x) * 4];
      uint8_t* d = &target.data[(size_t(y) * W + x) * 4];
      // The target takes the kinds in reverse, so black source meets graded target and the other
      // way round. At x = 402, y = 77 the source has alpha 77 and colour 38, the target alpha 100
      // and colour 100.
      for (uint32_t c = 0; c < 3; ++c) s[c] = colour(sa, k, c), d[c] = colour(da, 3 - k, c);
      s[3] = uint8_t(sa), d[3] = uint8_t(da);
    }
  for (BlendMode mode : ALL_MODES)
    for (double opacity : {1.0, 0.7}) {
      PagePixmap fast = target, slow = target;
      composite_pixmap(fast, source, opacity, mode);
      composite_pixmap_slow(slow, source, opacity, mode);
      EXPECT_TRUE(fast.data == slow.data) << "mode " << int(mode) << " opacity " << opacity;
    }
}

// A box gives the whole composite's bytes inside it and leaves the rest alone, masks shifted
// with it; boxes reaching past the rasters are cut.
TEST(CompositePixmap, InABoxEqualsTheWholeCompositeThere) {
  std::mt19937 rng(11);
  auto random_raster = [&](uint32_t w, uint32_t h) {
    PagePixmap p = *PagePixmap::create(w, h);
    for (size_t i = 0; i < p.data.size(); i += 4) {
      uint8_t a = uint8_t(rng() % 256);
      p.data[i + 3] = a;
      for (int c = 0; c < 3; ++c) p.data[i + c] = uint8_t(rng() % (a + 1));
    }
    return p;
  };
  const uint32_t w = 37, h = 9;
  PagePixmap source = random_raster(w, h), target = random_raster(w, h), base = random_raster(w, h);
  CoverageMask cover = *CoverageMask::create(w, h);
  for (uint8_t& m : cover.data) m = uint8_t(rng() % 256);
  const CompositeMask masks[] = {CompositeMask::of(cover), CompositeMask::alpha_of(base)};
  // In order: the whole raster; an inner box 17 wide, two groups of eight and a tail of one; a
  // single pixel; a box cut to 7 by 5 at the far corner; and one with no columns, which must draw
  // nothing.
  const PixelBox boxes[] = {{0, 0, w, h}, {3, 2, 20, 5}, {9, 0, 10, 1}, {30, 4, 99, 99}, {5, 5, 5, 9}};
  for (const PixelBox& box : boxes)
    for (BlendMode mode : {BlendMode::Normal, BlendMode::Overlay})
      for (const CompositeMask* m : {static_cast<const CompositeMask*>(nullptr), &masks[0], &masks[1]}) {
        PagePixmap whole = target, boxed = target;
        composite_pixmap(whole, source, 0.8, mode, m);
        composite_pixmap_in(boxed, source, 0.8, mode, m, box);
        for (uint32_t y = 0; y < h; ++y)
          for (uint32_t x = 0; x < w; ++x) {
            const bool inside = x >= box.x0 && x < box.x1 && y >= box.y0 && y < box.y1;
            // Pixels outside the box are held to the original target, so a write past its edge
            // fails as well.
            const PagePixmap& expected = inside ? whole : target;
            EXPECT_EQ(boxed.pixel_premultiplied(x, y), expected.pixel_premultiplied(x, y))
                << x << "," << y << " in box " << box.x0 << "," << box.y0;
          }
      }
}

TEST(CompositePixmap, CoversOnlyTheSharedAreaAndTheMask) {
  PagePixmap target = *PagePixmap::create(3, 3);
  PagePixmap source = *PagePixmap::create(2, 3);
  source.fill({255, 0, 0, 255});
  PagePixmap base = *PagePixmap::create(3, 2);  // shorter than the target: row 2 is outside it
  base.fill({0, 0, 0, 255});
  CompositeMask clip = CompositeMask::alpha_of(base);
  // The source limits the columns to 2 and the mask the rows to 2.
  composite_pixmap(target, source, 1, BlendMode::Normal, &clip);
  for (uint32_t y = 0; y < 3; ++y)
    for (uint32_t x = 0; x < 3; ++x)
      EXPECT_EQ(target.pixel_premultiplied(x, y).a, x < 2 && y < 2 ? 255 : 0) << x << "," << y;

  PagePixmap untouched = target;
  // No mask is passed here, so a source that was drawn would reach the still clear row 2 and show
  // there.
  composite_pixmap(target, source, 0, BlendMode::Multiply);  // opacity 0 draws nothing
  EXPECT_EQ(target.data, untouched.data);
}

}  // namespace
}  // namespace vx
