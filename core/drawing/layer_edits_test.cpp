/*
 * Runs the layer edits on small hand-built layers, rasters and pages whose results can be worked
 * out on paper. The merge tests decode the stored picture back to pixels, so they cover the base64
 * and PNG steps as well as the compositing. Tests of refused edits compare the whole layer or page
 * with a copy taken before the call.
 */
#include "core/drawing/layer_edits.h"

#include <gtest/gtest.h>

#include "core/drawing/render_layer.h"
#include "core/export/place_image.h"
#include "core/model/base64.h"

namespace vx {
namespace {

VectorStroke stroke_through(std::vector<StrokePoint> points, std::string hex = "#000000",
                            float size = 2) {
  VectorStroke s;
  s.id = Uuid::create();
  s.tip = BrushTip::Pen;
  s.color_hex = std::move(hex);
  s.size = size;
  s.points = std::move(points);
  return s;
}

// The lasso looks at the seed alone, so these two coordinates decide whether a fill is removed.
ColorPatch seed_at(uint32_t x, uint32_t y, std::string hex = "#FF0000",
                   FillSource source = FillSource::Current) {
  ColorPatch p;
  p.id = Uuid::create();
  p.seed_x = x;
  p.seed_y = y;
  p.hex = std::move(hex);
  p.threshold = 0.16f;
  p.fill_source = source;
  return p;
}

// The corners run from 0 to 10 on both axes, with the last edge left for the code to close.
const std::vector<CanvasPoint> SQUARE = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};

TEST(PointInPolygon, EvenOddCrossings) {
  // The vertex (5, 5) cuts a V into the square. At y = 7 its sides lie at x = 3 and x = 7, so (5,
  // 7) has crossings at 7 and 10 to its right and is outside. The point (1, 9) lies exactly on the
  // left side of the V: the small term in the divisor puts that crossing just above 1, giving
  // three crossings and inside.
  const std::vector<CanvasPoint> notch = {{0, 0}, {10, 0}, {10, 10}, {5, 5}, {0, 10}};
  struct Case {
    double x, y;
    bool inside;
  } cases[] = {{5, 2, true}, {5, 7, false}, {1, 9, true}, {-1, 5, false}, {11, 5, false},
               {5, -0.1, false}, {9.9, 9.8, true}};
  for (auto c : cases) EXPECT_EQ(point_in_polygon(c.x, c.y, notch), c.inside) << c.x << "," << c.y;
  EXPECT_FALSE(point_in_polygon(5, 5, {}));
}

TEST(LassoDelete, RemovesStrokesTouchingTheLassoAndFillsSeededInIt) {
  ComicLayer layer = ComicLayer::create("Ink", LayerKind::Ink);
  VectorStroke inside = stroke_through({{2, 2, 1}, {3, 3, 1}});
  VectorStroke one_point_in = stroke_through({{-50, 5, 1}, {5, 5, 1}, {50, 5, 1}});
  VectorStroke outside = stroke_through({{20, 20, 1}, {30, 30, 1}});
  VectorStroke no_points = stroke_through({});
  layer.strokes = {inside, outside, one_point_in, no_points};
  ColorPatch seeded_in = seed_at(4, 4), seeded_out = seed_at(40, 4);
  layer.patches = {seeded_out, seeded_in};
  // A copy of a stroke that the lasso catches, placed in the mask list to show that this list is
  // not searched.
  layer.mask_strokes = {inside};

  // The three are inside, one_point_in, which has just its middle point in the square, and
  // seeded_in. A stroke without points has nothing to test, so it stays.
  EXPECT_EQ(lasso_delete(layer, SQUARE), 3u);
  EXPECT_EQ(layer.strokes, (std::vector<VectorStroke>{outside, no_points}));
  EXPECT_EQ(layer.patches, std::vector<ColorPatch>{seeded_out});
  EXPECT_EQ(layer.mask_strokes.size(), 1u);
}

TEST(LassoDelete, ShortLassoOrLockedLayerChangesNothing) {
  ComicLayer layer = ComicLayer::create("Ink", LayerKind::Ink);
  layer.strokes = {stroke_through({{2, 2, 1}})};
  layer.patches = {seed_at(4, 4)};
  ComicLayer before = layer;
  // The layer is still unlocked here and the later call uses a full square, so each of the two
  // guards is tested alone.
  EXPECT_EQ(lasso_delete(layer, std::vector<CanvasPoint>{{0, 0}, {10, 10}}), 0u);
  layer.is_locked = true;
  // The copy is locked too, so that the final comparison shows only what lasso_delete changed.
  before.is_locked = true;
  EXPECT_EQ(lasso_delete(layer, SQUARE), 0u);
  EXPECT_EQ(layer, before);
}

TEST(PickColor, MapsThroughTheRasterSizeAndUnpremultiplies) {
  PagePixmap raster = *PagePixmap::create(24, 24);  // a 10 x 10 page raised to 24 pixels
  // Page position 5 lands on pixel 24 * 5 / 10 = 12. Green 50 and blue 10 come back as 75 and 15,
  // the 4B and 0F expected below.
  raster.set_pixel_premultiplied(12, 12, {100, 50, 10, 170});
  raster.set_pixel_premultiplied(0, 0, {200, 0, 0, 100});  // colour above alpha: capped at 255
  raster.set_pixel_premultiplied(23, 23, {9, 9, 9, 255});
  struct Case {
    double x, y, w, h;
    std::optional<std::string> want;
  } cases[] = {
      {5, 5, 10, 10, "#964B0F"},        // (12, 12): 100 / (170 / 255) = 150
      {0, 0, 10, 10, "#FF0000"},
      {9.6, 9.6, 10, 10, "#090909"},    // 23.04 rounds to 23
      {3, 3, 10, 10, "#FFFFFF"},        // clear pixel
      {10, 5, 10, 10, std::nullopt},    // x at the page width: one past the last column
      {-0.1, 5, 10, 10, "#FFFFFF"},     // -0.24 rounds to column 0
      {-1, 5, 10, 10, std::nullopt},
      {5, 5, 0, 10, std::nullopt},
      {5, 5, 10, -1, std::nullopt},
  };
  for (auto& c : cases) EXPECT_EQ(pick_color(raster, c.x, c.y, c.w, c.h), c.want) << c.x << "," << c.y;
}

// The merged picture of the page's lower layer, decoded.
PagePixmap merged_picture(const ComicPage& page, size_t index) {
  Result<std::vector<uint8_t>> bytes = base64_decode(page.layers[index].drawing_png_b64->view());
  EXPECT_TRUE(bytes);
  std::optional<PagePixmap> p = picture_pixmap(*bytes);
  EXPECT_TRUE(p);
  // EXPECT_TRUE does not stop the function, so a picture that could not be read comes back as a
  // default pixmap.
  return p ? *p : PagePixmap{};
}

// Resizing and then assigning both places replaces any layers the new page came with, so index 0
// is the lower layer and index 1 the upper.
ComicPage two_layer_page(double w, double h) {
  ComicPage page = ComicPage::create(1);
  page.width = w;
  page.height = h;
  page.layers.resize(2);
  page.layers[0] = ComicLayer::create("Sketch", LayerKind::Sketch);
  page.layers[1] = ComicLayer::create("Ink", LayerKind::Ink);
  return page;
}

TEST(MergeLayerDown, FlattensBothLayersWithTheirOpacitiesIntoTheLower) {
  ComicPage page = two_layer_page(40, 30);
  page.layers.push_back(ComicLayer::create("Top", LayerKind::Color));
  // Taken after push_back, which may move the layers and leave earlier references dangling.
  ComicLayer& lower = page.layers[0];
  lower.opacity = 0.5;
  lower.blend_mode = BlendMode::Multiply;
  lower.strokes = {stroke_through({{20, -5, 1}, {20, 35, 1}}, "#0000FF", 4)};  // wall at x 18..22
  lower.mask_strokes = {stroke_through({{35, 25, 1}}, "#000000", 2)};
  ComicLayer& upper = page.layers[1];
  upper.is_visible = false;  // merged all the same
  // An opacity above 1 has to act as 1: the fill is expected at alpha 255 below.
  upper.opacity = 1.7;
  upper.patches = {seed_at(5, 5)};  // bounded by the lower layer's wall
  // Read before the merge, since erasing layer 1 moves the top layer into the place that upper
  // refers to.
  const Uuid lower_id = lower.id, top_id = page.layers[2].id;

  ASSERT_TRUE(merge_layer_down(page, 1));
  ASSERT_EQ(page.layers.size(), 2u);
  const ComicLayer& merged = page.layers[0];
  EXPECT_EQ(merged.id, lower_id);
  EXPECT_EQ(page.layers[1].id, top_id);
  EXPECT_EQ(merged.opacity, 1.0);
  EXPECT_EQ(merged.blend_mode, BlendMode::Multiply);
  EXPECT_TRUE(merged.strokes.empty() && merged.patches.empty() && merged.mask_strokes.empty());

  PagePixmap p = merged_picture(page, 0);
  ASSERT_EQ(p.width, 40u);
  ASSERT_EQ(p.height, 30u);
  EXPECT_EQ(p.pixel_premultiplied(5, 5), (Rgba8{255, 0, 0, 255}));   // the upper fill, opaque
  // 255 * 0.5 = 127.5 is stored as 128, and blue equals alpha because the pixel is premultiplied.
  // Pure blue also shows that the lower layer's Multiply mode was left out of the picture.
  EXPECT_EQ(p.pixel_premultiplied(20, 5), (Rgba8{0, 0, 128, 128}));  // the wall at half opacity
  EXPECT_EQ(p.pixel_premultiplied(30, 5), (Rgba8{0, 0, 0, 0}));     // the fill stopped at it

  // The merged layer renders as its picture.
  std::optional<PagePixmap> again = render_layer(merged, 40, 30, 1, nullptr);
  // Equal bytes mean that neither leftover strokes nor a second use of the opacity altered the
  // picture.
  EXPECT_EQ(again->data, p.data);
}

// The width 10.9 truncates to 10 and is raised to 16, while 20.99 becomes 20, not 21. Both layers
// are empty, and a picture is stored all the same.
TEST(MergeLayerDown, TruncatesThePageSizeWithSixteenPixelMinimum) {
  ComicPage page = two_layer_page(10.9, 20.99);
  ASSERT_TRUE(merge_layer_down(page, 1));
  PagePixmap p = merged_picture(page, 0);
  EXPECT_EQ(p.width, 16u);
  EXPECT_EQ(p.height, 20u);
}

// Index 2 equals the layer count, so it is the first one past the end. The last case passes the
// index and lock checks, and its side of 1e9 still fits in 32 bits, so the refusal comes from
// creating the raster: 1e9 * 30 pixels of 4 bytes are 120 GB.
TEST(MergeLayerDown, FailuresLeaveThePageAsItWas) {
  struct Case {
    const char* error;
    size_t index;
    bool lock_lower, lock_upper;
    double width;
  } cases[] = {
      {"Select a layer above the bottom layer to merge down.", 0, false, false, 40},
      {"Select a layer above the bottom layer to merge down.", 2, false, false, 40},
      {"Unlock both layers before merging down.", 1, true, false, 40},
      {"Unlock both layers before merging down.", 1, false, true, 40},
      {"Pixmap alloc failed", 1, false, false, 1e9},
  };
  for (const Case& c : cases) {
    ComicPage page = two_layer_page(c.width, 30);
    // Gives the lower layer something to lose, so clearing it before a failure would show in the
    // comparison.
    page.layers[0].strokes = {stroke_through({{1, 1, 1}})};
    page.layers[0].is_locked = c.lock_lower;
    page.layers[1].is_locked = c.lock_upper;
    // Copied after the locks are set, so they do not count as a difference.
    ComicPage before = page;
    Status s = merge_layer_down(page, c.index);
    ASSERT_FALSE(s) << c.error;
    EXPECT_EQ(s.error(), c.error);
    EXPECT_EQ(page, before) << c.error;
  }
  EXPECT_EQ(png_encode_error("out of memory"), "PNG encode failed: out of memory");
}

}  // namespace
}  // namespace vx
