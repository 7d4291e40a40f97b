#include "core/drawing/render_layer.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/drawing/brush.h"
#include "core/drawing/panel_paths.h"
#include "core/drawing/render_cache.h"
#include "core/model/base64.h"

namespace vx {
namespace {

VectorStroke line(BrushTip tip, std::string hex, float size, std::vector<StrokePoint> points) {
  VectorStroke s;
  s.id = Uuid::create();
  s.tip = tip;
  s.color_hex = std::move(hex);
  s.size = size;
  s.points = std::move(points);
  return s;
}

ColorPatch bucket(uint32_t x, uint32_t y, std::string hex, float threshold = 0.16f,
                  FillSource source = FillSource::AllVisible) {
  ColorPatch p;
  p.id = Uuid::create();
  p.seed_x = x;
  p.seed_y = y;
  p.hex = std::move(hex);
  p.threshold = threshold;
  p.fill_source = source;
  return p;
}

// A layer wholly covered by one colour: a fill of everything on an otherwise empty layer.
ComicLayer flat_layer(std::string hex) {
  ComicLayer l = ComicLayer::create("Flat", LayerKind::Color);
  l.patches.push_back(bucket(0, 0, std::move(hex), 1, FillSource::Current));
  return l;
}

std::string png_b64_of(const std::vector<Rgba8>& straight, uint32_t w, uint32_t h) {
  PagePixmap p = *PagePixmap::create(w, h);
  for (uint32_t i = 0; i < w * h; ++i) p.set_pixel_straight(i % w, i / w, straight[i]);
  return base64_encode(*encode_png(p));
}

PagePixmap render(const ComicLayer& layer, double w = 16, double h = 16, float scale = 1,
                  const PagePixmap* source = nullptr) {
  std::optional<PagePixmap> out = render_layer(layer, w, h, scale, source);
  EXPECT_TRUE(out);
  return out ? *out : PagePixmap{};
}

constexpr Rgba8 CLEAR{0, 0, 0, 0}, RED{255, 0, 0, 255}, BLUE{0, 0, 255, 255};

TEST(LayerRasterSize, RoundsHalvesUpWithSixteenPixelMinimum) {
  struct Case {
    double w, h;
    float scale;
    uint32_t rw, rh;
  } cases[] = {{768, 1152, 1, 768, 1152}, {768, 1152, 300.f / 72, 3200, 4800},
               {20.5, 17.49, 1, 21, 17}, {5, -3, 1, 16, 16}, {NAN, 1e30, 1, 16, 4294967295u}};
  for (auto c : cases) {
    RasterSize s = layer_raster_size(c.w, c.h, c.scale);
    EXPECT_EQ(s.width, c.rw) << c.w;
    EXPECT_EQ(s.height, c.rh) << c.h;
  }
}

TEST(RenderLayer, EmptyLayerIsClearAndAtLeastSixteenPixels) {
  PagePixmap p = render(ComicLayer::create("Empty", LayerKind::Ink), 5, 40);
  EXPECT_EQ(p.width, 16u);
  EXPECT_EQ(p.height, 40u);
  EXPECT_EQ(p.data, std::vector<uint8_t>(p.data.size(), 0));
  EXPECT_FALSE(render_layer(ComicLayer::create("Huge", LayerKind::Ink), 1e9, 1e9, 1, nullptr));
}

TEST(RenderLayer, FillsAreBoundedByOwnStrokesAndLieUnderThem) {
  // A square ring of pen strokes around (8, 8), and a fill seeded inside it.
  ComicLayer l = ComicLayer::create("Ink", LayerKind::Ink);
  l.strokes.push_back(line(BrushTip::Pen, "#0000FF", 2,
                           {{3, 3, 1}, {13, 3, 1}, {13, 13, 1}, {3, 13, 1}, {3, 3, 1}}));
  l.patches.push_back(bucket(8, 8, "#FF0000", 0.16f, FillSource::Current));
  PagePixmap p = render(l);
  EXPECT_EQ(p.pixel_premultiplied(8, 8), RED);
  EXPECT_EQ(p.pixel_premultiplied(5, 10), RED);
  EXPECT_EQ(p.pixel_premultiplied(1, 1), CLEAR);      // outside the ring
  // The line's inner edge lies over the fill's rim: opaque, mostly blue, no clear seam.
  Rgba8 edge = p.pixel_premultiplied(12, 8);
  EXPECT_EQ(edge.a, 255);
  EXPECT_GT(edge.b, 235);
  EXPECT_GT(edge.r, 0);
  EXPECT_LT(p.pixel_premultiplied(13, 8).a, 255);  // outer half: the line alone
  EXPECT_EQ(p.pixel_premultiplied(13, 8).r, 0);
  EXPECT_EQ(p.pixel_premultiplied(15, 15), CLEAR);

  // With no strokes the same fill floods the whole raster.
  l.strokes.clear();
  PagePixmap all = render(l);
  EXPECT_EQ(all.pixel_premultiplied(0, 0), RED);
  EXPECT_EQ(all.pixel_premultiplied(15, 15), RED);
}

TEST(RenderLayer, FillSourceBoundsFillsTogetherWithOwnStrokes) {
  // A source with a wall at x 8..9: the fill stays left of it although the layer is empty.
  PagePixmap source = *PagePixmap::create(16, 16);
  for (uint32_t y = 0; y < 16; ++y)
    for (uint32_t x = 8; x < 10; ++x) source.set_pixel_premultiplied(x, y, {0, 0, 0, 255});
  ComicLayer l = ComicLayer::create("Color", LayerKind::Color);
  l.patches.push_back(bucket(2, 2, "#FF0000"));
  PagePixmap p = render(l, 16, 16, 1, &source);
  EXPECT_EQ(p.pixel_premultiplied(7, 5), RED);
  EXPECT_EQ(p.pixel_premultiplied(8, 5), RED);   // rim
  EXPECT_EQ(p.pixel_premultiplied(9, 5), CLEAR);
  EXPECT_EQ(p.pixel_premultiplied(12, 5), CLEAR);
  EXPECT_EQ(source.pixel_premultiplied(2, 2), CLEAR);  // the given source is not changed

  // A source larger than the layer (small pages) is cut to the layer's size.
  PagePixmap big = *PagePixmap::create(24, 24);
  EXPECT_EQ(render(l, 10, 10, 1, &big).pixel_premultiplied(15, 15), RED);
}

TEST(RenderLayer, StoredPictureIsStretchedWithoutSmoothingAndErasable) {
  ComicLayer l = ComicLayer::create("Merged", LayerKind::Ink);
  l.drawing_png_b64 = SharedText(png_b64_of({RED, BLUE}, 2, 1));
  l.strokes.push_back(line(BrushTip::Eraser, "#000000", 4, {{2, 12, 1}, {14, 12, 1}}));
  PagePixmap p = render(l);
  EXPECT_EQ(p.pixel_premultiplied(7, 0), RED);
  EXPECT_EQ(p.pixel_premultiplied(8, 0), BLUE);
  EXPECT_EQ(p.pixel_premultiplied(8, 5), BLUE);
  EXPECT_EQ(p.pixel_premultiplied(8, 12), CLEAR);  // under the eraser

  // Text that is not base64, or base64 of no picture, leaves the picture out and draws the rest.
  for (const char* bad : {"not base64!", "aGVsbG8="}) {
    ComicLayer b = flat_layer("#FF0000");
    b.drawing_png_b64 = SharedText(bad);
    EXPECT_EQ(render(b).pixel_premultiplied(3, 3), RED) << bad;
  }
}

TEST(RenderLayer, StrokesAndMaskStrokesKeepTheirSeeds) {
  // A pencil stroke at position 1 is drawn with seed 18, a mask stroke at position 0 with 99.
  VectorStroke pencil = line(BrushTip::Pencil, "#000000", 6, {{2, 2, 1}, {14, 10, 1.2f}});
  ComicLayer l = ComicLayer::create("Sketch", LayerKind::Sketch);
  l.strokes = {line(BrushTip::Pen, "#000000", 1, {}), pencil};
  PagePixmap expected = *PagePixmap::create(16, 16);
  draw_stroke(expected, pencil, 1, 18);
  EXPECT_EQ(render(l).data, expected.data);
}

// The mask, pixel by pixel: F = 1 - mask alpha / 255 (or the alpha itself, inverted); F within
// 0.001 of 0 clears the pixel, within 0.001 of 1 keeps it, else scales each byte, rounded.
TEST(RenderLayer, MaskStrokesHideOrRevealByTheirCoverage) {
  VectorStroke mask_stroke = line(BrushTip::Crayon, "#000000", 5, {{3, 3, 1}, {12, 9, 1}});
  PagePixmap mask = *PagePixmap::create(16, 16);
  draw_stroke(mask, mask_stroke, 1, 99);
  PagePixmap plain = render(flat_layer("#4080C0C0"));

  for (bool inverted : {false, true}) {
    ComicLayer l = flat_layer("#4080C0C0");
    l.mask_strokes = {mask_stroke};
    l.mask_inverted = inverted;
    PagePixmap p = render(l);
    int partial = 0;
    for (uint32_t i = 0; i < 16 * 16; ++i) {
      float f = mask.data[4 * i + 3] / 255.0f;
      if (!inverted) f = 1 - f;
      partial += f > 0.001f && f < 0.999f;
      for (int c = 0; c < 4; ++c) {
        uint8_t b = plain.data[4 * i + c];
        uint8_t want = f <= 0.001f ? 0 : f >= 0.999f ? b : uint8_t(std::round(b * f));
        ASSERT_EQ(p.data[4 * i + c], want) << "pixel " << i << " inverted " << inverted;
      }
    }
    EXPECT_GT(partial, 0);  // the stroke's anti-aliased edge was exercised
  }

  ComicLayer disabled = flat_layer("#4080C0C0");
  disabled.mask_strokes = {mask_stroke};
  disabled.mask_disabled = true;
  EXPECT_EQ(render(disabled).data, plain.data);
  ComicLayer no_strokes = flat_layer("#4080C0C0");
  no_strokes.mask_inverted = true;
  EXPECT_EQ(render(no_strokes).data, plain.data);
}

ComicPage page_of(std::vector<ComicLayer> layers, double w = 16, double h = 16) {
  ComicPage page = ComicPage::create(1);
  page.width = w;
  page.height = h;
  page.layers = std::move(layers);
  return page;
}

bool has_paint(const PagePixmap& p, uint32_t x, uint32_t y) { return p.pixel_premultiplied(x, y).a > 200; }

TEST(RenderFillSource, PanelBordersAndTheStrokesTheSourceNames) {
  // Three layers, each with one horizontal line at its own height, plus a hidden fourth.
  auto layer_with_line = [](LayerKind kind, float y, bool visible = true) {
    ComicLayer l = ComicLayer::create("L", kind);
    l.strokes.push_back(line(BrushTip::Pen, "#FF0000", 2, {{0, y, 1}, {40, y, 1}}));
    l.strokes.push_back(line(BrushTip::Eraser, "#000000", 6, {{30, 0, 1}, {30, 40, 1}}));
    l.is_visible = visible;
    return l;
  };
  ComicPage page = page_of({layer_with_line(LayerKind::Sketch, 5), layer_with_line(LayerKind::Ink, 10),
                            layer_with_line(LayerKind::Color, 15), layer_with_line(LayerKind::Ink, 20, false)},
                           40, 40);
  page.panels.push_back(ComicPanel::create({{24, 24}, {10, 10}}, ComicPanelShape::rectangle()));
  page.panels.back().stroke_width = 0;  // still outlined, 2.5 units wide

  struct Case {
    FillSource source;
    size_t layer;
    bool y5, y10, y15;
  } cases[] = {{FillSource::AllVisible, 1, true, true, true},
               {FillSource::InksOnly, 0, false, true, false},
               {FillSource::CurrentAndAbove, 1, false, true, true},
               {FillSource::CurrentAndAbove, 2, false, false, true}};
  for (auto c : cases) {
    std::optional<PagePixmap> p = render_fill_source(page, c.layer, c.source, 40, 40, 1);
    ASSERT_TRUE(p);
    EXPECT_EQ(has_paint(*p, 10, 5), c.y5) << int(c.source) << " " << c.layer;
    EXPECT_EQ(has_paint(*p, 10, 10), c.y10) << int(c.source) << " " << c.layer;
    EXPECT_EQ(has_paint(*p, 10, 15), c.y15) << int(c.source) << " " << c.layer;
    EXPECT_FALSE(has_paint(*p, 10, 20));  // hidden
    EXPECT_TRUE(has_paint(*p, 30, 10) == c.y10) << "erasers are left out";
    EXPECT_EQ(p->pixel_premultiplied(24, 29), (Rgba8{0, 0, 0, 255}));  // panel border
    EXPECT_EQ(p->pixel_premultiplied(29, 29).a, 0);
  }
  EXPECT_FALSE(render_fill_source(page, 0, FillSource::Current, 40, 40, 1));
}

TEST(RenderLayer, SharedStrokeCoveragesChangeNoPixel) {
  // Strokes meet twice: on the fill source and again on their layer (with its fill's source).
  ComicLayer ink = ComicLayer::create("Ink", LayerKind::Ink);
  ink.strokes.push_back(line(BrushTip::Pencil, "#203040", 3, {{2, 20, 1}, {38, 22, 0.5f}}));
  ComicLayer colour = ComicLayer::create("Colour", LayerKind::Color);
  colour.strokes.push_back(line(BrushTip::Marker, "#C04010", 5, {{20, 2, 1}, {22, 38, 1}}));
  colour.strokes.push_back(line(BrushTip::Eraser, "#000000", 4, {{2, 30, 1}, {38, 30, 1}}));
  colour.patches.push_back(bucket(5, 5, "#80C0F0"));
  const ComicPage page = page_of({ink, colour}, 40, 40);
  StrokeCoverageCache cache;
  for (int round = 0; round < 2; ++round) {
    std::optional<PagePixmap> source = render_fill_source(page, 1, FillSource::AllVisible, 40, 40, 1);
    std::optional<PagePixmap> kept =
        render_fill_source(page, 1, FillSource::AllVisible, 40, 40, 1, &cache);
    ASSERT_TRUE(source && kept);
    EXPECT_EQ(kept->data, source->data);
    std::optional<PagePixmap> plain = render_layer(page.layers[1], 40, 40, 1, &*source);
    std::optional<PagePixmap> shared = render_layer(page.layers[1], 40, 40, 1, &*source, &cache);
    ASSERT_TRUE(plain && shared);
    EXPECT_EQ(shared->data, plain->data);
  }
}

// Compositing of a page's layers: left stripe layer (x < 6 painted), then layers over it.
TEST(DrawPageLayers, ClippingBaseOpacityAndPanelClip) {
  auto stripe = [] {
    ComicLayer l = ComicLayer::create("Stripe", LayerKind::Ink);
    l.strokes.push_back(line(BrushTip::Pen, "#0000FF", 8, {{2, -4, 1}, {2, 20, 1}}));
    return l;
  };
  auto clipped = [](std::string hex) {
    ComicLayer l = flat_layer(std::move(hex));
    l.clip_to_below = true;
    return l;
  };
  ComicLayer hidden = flat_layer("#00FF00");
  hidden.is_visible = false;
  ComicLayer faint = flat_layer("#FF0000");
  faint.opacity = -0.5;  // composites as 0
  ComicLayer multiply = flat_layer("#808080");
  multiply.blend_mode = BlendMode::Multiply;
  multiply.opacity = 1.7;
  ComicLayer in_panels = flat_layer("#FF0000");
  in_panels.panel_clip = true;

  ComicPanel panel = ComicPanel::create({{8, 0}, {8, 16}}, ComicPanelShape::rectangle());
  struct Case {
    const char* what;
    std::vector<ComicLayer> layers;
    bool panels, clips_ink;
    Rgba8 left, right;  // at (1, 8) and (12, 8)
  } cases[] = {
      {"clipped to the stripe", {stripe(), clipped("#FF0000")}, false, false, RED, CLEAR},
      {"two clipped layers share the base", {stripe(), clipped("#FF0000"), clipped("#00FF00")},
       false, false, {0, 255, 0, 255}, CLEAR},
      {"a hidden layer ends the base", {stripe(), hidden, clipped("#FF0000")}, false, false, RED, RED},
      {"with a base the panel clip is not applied", {stripe(), clipped("#FF0000")}, true, true, RED, CLEAR},
      {"opacity below 0 draws nothing", {stripe(), faint}, false, false, BLUE, CLEAR},
      {"multiply at opacity above 1", {flat_layer("#FFFFFF"), multiply}, false, false,
       {128, 128, 128, 255}, {128, 128, 128, 255}},
      {"panelClip keeps the layer inside the panels", {in_panels}, true, false, CLEAR, RED},
      {"clipsInk clips every layer", {flat_layer("#FF0000")}, true, true, CLEAR, RED},
      {"panelClip without panels draws unclipped", {in_panels}, false, false, RED, RED},
  };
  for (const Case& c : cases) {
    ComicPage page = page_of(c.layers);
    page.clips_ink = c.clips_ink;
    if (c.panels) page.panels = {panel};
    std::optional<CoverageMask> clip = panels_clip_mask(page.panels, 16, 16, 1);
    PagePixmap target = *PagePixmap::create(16, 16);
    draw_page_layers(target, page, 1, clip ? &*clip : nullptr);
    EXPECT_EQ(target.pixel_premultiplied(1, 8), c.left) << c.what;
    EXPECT_EQ(target.pixel_premultiplied(12, 8), c.right) << c.what;
  }
}

TEST(DrawPageLayers, FillsSeeThePageThroughTheirFirstPatchSource) {
  // The ink layer's wall bounds the colour layer's fill ("allVisible"), but not with "current".
  ComicLayer ink = ComicLayer::create("Ink", LayerKind::Ink);
  ink.strokes.push_back(line(BrushTip::Pen, "#000000", 2, {{8, -2, 1}, {8, 18, 1}}));
  for (FillSource source : {FillSource::AllVisible, FillSource::Current}) {
    ComicLayer colour = ComicLayer::create("Color", LayerKind::Color);
    colour.patches.push_back(bucket(2, 2, "#FF0000", 0.16f, source));
    colour.patches.push_back(bucket(14, 2, "#0000FF", 0.16f, FillSource::Current));  // not consulted
    ComicPage page = page_of({colour, ink});
    PagePixmap target = *PagePixmap::create(16, 16);
    draw_page_layers(target, page, 1, nullptr);
    // Unbounded, the second fill floods the whole layer after the first.
    bool bounded = source == FillSource::AllVisible;
    EXPECT_EQ(target.pixel_premultiplied(2, 8), bounded ? RED : BLUE) << int(source);
    EXPECT_EQ(target.pixel_premultiplied(13, 8), BLUE) << int(source);
  }
}

TEST(DrawPageLayers, EveryLayerFillingAgainstOneSharedSourceSeesIt) {
  ComicLayer ink = ComicLayer::create("Ink", LayerKind::Ink);
  ink.strokes.push_back(line(BrushTip::Pen, "#000000", 2, {{8, -2, 1}, {8, 18, 1}}));
  ComicLayer red = ComicLayer::create("Red", LayerKind::Color), blue = red;
  red.patches.push_back(bucket(2, 2, "#FF0000"));
  blue.patches.push_back(bucket(2, 2, "#0000FF"));
  ComicPage page = page_of({red, blue, ink});
  PagePixmap target = *PagePixmap::create(16, 16);
  draw_page_layers(target, page, 1, nullptr);
  EXPECT_EQ(target.pixel_premultiplied(2, 8), BLUE);
  EXPECT_EQ(target.pixel_premultiplied(13, 8).a, 0);  // both fills stop at the wall
}

// Strokes drawn one by one, closer and closer to a fill bounded by a wall on another layer and
// then into it: each render with the kept layers gives the bytes of one made afresh.
TEST(DrawPageLayers, KeptFillsGiveFreshBytesAsStrokesComeNear) {
  ComicLayer colour = ComicLayer::create("Color", LayerKind::Color);
  colour.patches.push_back(bucket(4, 20, "#FF0000"));
  ComicLayer ink = ComicLayer::create("Ink", LayerKind::Ink);
  ink.strokes.push_back(line(BrushTip::Pen, "#000000", 2, {{32, -2, 1}, {32, 42, 1}}));
  ComicPage page = page_of({colour, ink}, 64, 40);
  clear_render_cache();
  for (float x : {50.0f, 40.0f, 36.0f, 35.0f, 34.5f, 34.0f, 33.5f, 33.0f, 31.0f, 29.5f, 12.0f, 45.0f}) {
    page.layers[1].strokes.push_back(line(BrushTip::Pen, "#000000", 1, {{x, 14, 1}, {x, 26, 1}}));
    PagePixmap kept = *PagePixmap::create(64, 40), fresh = kept;
    draw_page_layers(kept, page, 1, nullptr);
    set_render_cache_enabled(false);
    draw_page_layers(fresh, page, 1, nullptr);
    set_render_cache_enabled(true);
    EXPECT_EQ(kept.data, fresh.data) << "stroke at x " << x;
  }
}

// A mirrored stroke commits four strokes at once: the layer's kept raster grows by all four
// instead of being drawn again, and gives the bytes of a fresh render.
TEST(DrawPageLayers, SeveralNewStrokesGrowTheKeptRaster) {
  ComicLayer ink = ComicLayer::create("Ink", LayerKind::Ink);
  ink.strokes.push_back(line(BrushTip::Pen, "#000000", 3, {{4, 4, 1}, {60, 36, 1}}));
  ComicPage page = page_of({ink}, 64, 40);
  clear_render_cache();
  for (size_t added : {1u, 4u, 8u}) {
    PagePixmap first = *PagePixmap::create(64, 40);
    draw_page_layers(first, page, 1, nullptr);
    for (size_t k = 0; k < added; ++k)
      page.layers[0].strokes.push_back(line(BrushTip::Pencil, "#2040C0", 2, {{4.0f + 7 * k, 30, 1}, {60, 2.0f + 4 * k, 1}}));
    const LayerRasterStats before = layer_raster_stats();
    PagePixmap kept = *PagePixmap::create(64, 40), fresh = kept;
    draw_page_layers(kept, page, 1, nullptr);
    EXPECT_EQ(layer_raster_stats().drawn, before.drawn) << added << " strokes";
    EXPECT_EQ(layer_raster_stats().grown, before.grown + 1) << added << " strokes";
    set_render_cache_enabled(false);
    draw_page_layers(fresh, page, 1, nullptr);
    set_render_cache_enabled(true);
    EXPECT_EQ(kept.data, fresh.data) << added << " strokes";
  }
}

}  // namespace
}  // namespace vx
