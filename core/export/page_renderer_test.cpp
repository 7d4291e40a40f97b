/*
 * Renders small pages built in memory and checks single pixels of the result, so each stage of the
 * stacking order shows up as a colour. The helpers give paper, panel fill and panel border
 * different colours, and a wrong pixel then tells which stage painted it. At 72 dpi, the default
 * of the render helper, one page unit is one pixel, so page coordinates serve directly as pixel
 * positions; tests at another dpi scale them by dpi / 72. Apart from one font set loaded on first
 * use, the tests share no state.
 */
#include "core/export/page_renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/model/base64.h"

namespace vx {
namespace {

// The static is built on the first call and reused by later tests. Tests drawing with this set
// leave balloon text empty, so their expected pixels don't depend on glyphs.
const FontSet& fonts() {
  static const FontSet set = FontSet::load({});
  return set;
}

constexpr Rgba8 RED{255, 0, 0, 255}, GREEN{0, 255, 0, 255}, BLUE{0, 0, 255, 255},
    WHITE{255, 255, 255, 255}, CLEAR{0, 0, 0, 0};

// Sizes are stored unchecked, which lets tests pass NaN, infinity or negative sides. The grey
// paper reads back as (128, 128, 128), marking a pixel that no later stage covered.
ComicPage make_page(double w, double h) {
  ComicPage page;
  page.width = w;
  page.height = h;
  page.background_hex = "#808080";
  return page;
}

// Stroke width 0 means no border, so a test that wants the blue border has to set a positive width
// itself.
ComicPanel make_panel(double x, double y, double w, double h, ComicPanelShape shape) {
  ComicPanel p = ComicPanel::create({{x, y}, {w, h}}, std::move(shape));
  p.fill_hex = "#FF0000";
  p.stroke_hex = "#0000FF";
  p.stroke_width = 0;
  return p;
}

// The frame is overwritten after creation, so the position passed to create has no effect.
// Removing the tail and the text leaves just the balloon body to reason about when picking pixels.
ComicElement make_balloon(double x, double y, double w, double h) {
  ComicElement e = ComicElement::create(ElementKind::Balloon, 0, 0);
  e.frame = {{x, y}, {w, h}};
  e.text = "";
  e.tail.reset();
  e.fill_hex = "#FFFFFF";
  e.stroke_hex = "#000000";
  return e;
}

// A solid w x h PNG as base64.
std::string solid_png_b64(uint32_t w, uint32_t h, Rgba8 color) {
  PagePixmap pm = *PagePixmap::create(w, h);
  pm.fill(color);
  auto png = encode_png(pm);
  EXPECT_TRUE(png);
  return base64_encode(*png);
}

// EXPECT is used because GoogleTest's ASSERT macros return without a value and can't be used in a
// function that returns one. After a failure the caller gets a 1 x 1 pixmap.
PagePixmap render(const ComicPage& page, uint32_t dpi = 72, bool transparent = false) {
  auto r = render_page(page, dpi, fonts(), transparent);
  EXPECT_TRUE(r) << r.error();
  return r ? std::move(*r) : *PagePixmap::create(1, 1);
}

// Values are premultiplied. For opaque pixels they equal the straight colour and can be compared
// with the constants above; a translucent pixel has to be converted first.
Rgba8 at(const PagePixmap& pm, uint32_t x, uint32_t y) { return pm.pixel_premultiplied(x, y); }

TEST(PageRenderer, RasterSizeFromPageAndDpi) {
  const double nan = std::nan("");
  struct Case {
    double w, h;
    uint32_t dpi, width, height;
  };
  // At 10 dpi 768 units give 106.67, rounded to 107. At 72 dpi 100.5 rounds up to 101 and 30.49
  // down to 30. Tiny, negative and NaN sides all end at the minimum of 24.
  const Case cases[] = {
      {768, 1152, 72, 768, 1152}, {768, 1152, 300, 3200, 4800}, {768, 1152, 10, 107, 160},
      {10, 10, 72, 24, 24},       {0.5, -40, 600, 24, 24},      {nan, 100, 72, 24, 100},
      {100.5, 30.49, 72, 101, 30},
  };
  for (const Case& c : cases) {
    PageRasterSize size = page_raster_size(make_page(c.w, c.h), c.dpi);
    EXPECT_EQ(size.width, c.width) << c.w << "x" << c.h << "@" << c.dpi;
    EXPECT_EQ(size.height, c.height) << c.w << "x" << c.h << "@" << c.dpi;
  }
}

TEST(PageRenderer, TooLargeRasterIsRefusedBeforeAllocating) {
  const double inf = std::numeric_limits<double>::infinity();
  // The cases fail for different reasons. 14400 units at 600 dpi make sides of 120000 pixels.
  // 30000 x 30000 needs 3.6 billion bytes, which fits in 32 bits but exceeds 1 GiB. 768 units at 4
  // billion dpi give about 42.7 billion pixels, beyond uint32_t, so the size must saturate and not
  // wrap to a small one.
  for (auto [w, h, dpi] : {std::tuple{1e12, 100.0, 72u}, {inf, 100.0, 72u}, {100.0, 1e300, 72u},
                           {14400.0, 14400.0, 600u}, {30000.0, 30000.0, 72u},
                           {768.0, 1152.0, 4'000'000'000u}}) {
    auto r = render_page(make_page(w, h), dpi, fonts(), false);
    ASSERT_FALSE(r) << w << "x" << h << "@" << dpi;
    EXPECT_EQ(r.error(), "Pixmap alloc failed");
  }
  // 16384 x 16384 x 4 is exactly 2^30 bytes, so the limit is inclusive and one more column is
  // refused. The last check needs few bytes and fails on the side limit alone.
  EXPECT_TRUE(page_raster_fits(16384, 16384));
  EXPECT_FALSE(page_raster_fits(16385, 16384));
  EXPECT_FALSE(page_raster_fits(MAX_PIXMAP_SIDE + 1, 1));
}

TEST(PageRenderer, PaperIsOpaqueAndCoversTheWholeRaster) {
  // The page scales to 10 x 10 pixels but the raster minimum is 24 x 24. Pixel (23, 23) therefore
  // lies outside the page and still has to be paper.
  ComicPage page = make_page(10, 10);
  page.background_hex = "#11223300";  // alpha ignored
  page.panels.push_back(make_panel(2, 2, 6, 6, ComicPanelShape::rectangle()));
  PagePixmap pm = render(page);
  ASSERT_EQ(pm.width, 24u);
  ASSERT_EQ(pm.height, 24u);
  EXPECT_EQ(at(pm, 23, 23), (Rgba8{17, 34, 51, 255}));
  EXPECT_EQ(at(pm, 5, 5), RED);  // content only in the top-left corner

  PagePixmap clear = render(page, 72, true);
  EXPECT_EQ(at(clear, 23, 23), CLEAR);
  EXPECT_EQ(at(clear, 0, 0), CLEAR);
  EXPECT_EQ(at(clear, 5, 5), RED);
}

TEST(PageRenderer, PaperGradientCoversThePageRectangleOpaque) {
  ComicPage page = make_page(100, 12);  // raster 100 x 24: the page covers the top 12 rows
  // The first stop is half transparent on purpose: the top row must still have alpha 255 and be
  // nearly pure red, not a blend with the grey paper.
  page.paper_gradient = PaperGradient{"#FF000080", "#0000FF"};
  PagePixmap pm = render(page);
  Rgba8 top = at(pm, 50, 0), bottom = at(pm, 50, 11), below = at(pm, 50, 20);
  EXPECT_EQ(top.a, 255);
  EXPECT_GT(top.r, 230);
  EXPECT_LT(top.b, 25);
  EXPECT_LT(bottom.r, 25);
  EXPECT_GT(bottom.b, 230);
  EXPECT_EQ(below, (Rgba8{128, 128, 128, 255}));
}

TEST(PageRenderer, BackgroundPictureReplacesPanelFillsButNotBorders) {
  ComicPage page = make_page(100, 100);
  {
    // The background picture is held as raw PNG bytes, unlike a placed picture, which keeps base64
    // text. That is why the helper's result is decoded here.
    auto png = base64_decode(solid_png_b64(10, 10, GREEN));
    page.background_image = SharedText(std::string(png->begin(), png->end()));
  }
  ComicPanel panel = make_panel(20, 20, 60, 60, ComicPanelShape::rectangle());
  panel.stroke_width = 4;
  page.panels.push_back(panel);
  PagePixmap pm = render(page);
  EXPECT_EQ(at(pm, 50, 50), GREEN);  // no red fill
  EXPECT_EQ(at(pm, 5, 5), GREEN);    // fitted over the whole page
  // A border is centred on the panel's edge: width 4 at x = 20 covers 18 to 22.
  EXPECT_EQ(at(pm, 20, 50), BLUE);   // the border stays

  // Having background data is enough to suppress the panel fills, even if it can't be decoded. The
  // paper shows at the centre, not the red fill.
  page.background_image = SharedText(std::string("not a picture"));
  EXPECT_EQ(at(render(page), 50, 50), (Rgba8{128, 128, 128, 255}));  // skipped, fills too
}

TEST(PageRenderer, PlacedPictureFillsItsPanelCutToTheOutline) {
  ComicPage page = make_page(200, 200);
  // The panel spans (20, 20) to (180, 120). A square picture fitted inside it would be 100 wide
  // and reach only from x = 50 to 150, so green at x = 22 proves that the picture is scaled to
  // cover the frame.
  ComicPanel panel = make_panel(20, 20, 160, 100, ComicPanelShape::oval());
  panel.fill_hex = "#FFFFFF";
  page.panels.push_back(panel);
  ComicPlacedImage img;
  img.data_b64 = SharedText(solid_png_b64(10, 10, GREEN));
  img.frame = {{0, 150}, {20, 20}};
  img.panel_id = panel.id;
  page.placed_images.push_back(img);
  PagePixmap pm = render(page);
  EXPECT_EQ(at(pm, 100, 70), GREEN);
  EXPECT_EQ(at(pm, 22, 70), GREEN);                           // covers the oval's width
  EXPECT_EQ(at(pm, 23, 23), (Rgba8{128, 128, 128, 255}));     // frame corner: outside the oval
  EXPECT_EQ(at(pm, 10, 160), (Rgba8{128, 128, 128, 255}));    // not in its own frame

  // With its panel gone it is drawn whole in its own frame, without a cut.
  page.panels.clear();
  PagePixmap alone = render(page);
  EXPECT_EQ(at(alone, 10, 160), GREEN);
  EXPECT_EQ(at(alone, 100, 70), (Rgba8{128, 128, 128, 255}));
}

TEST(PageRenderer, PlacedPictureZoomAndOpacityAreBounded) {
  // Returns the whole raster so that two settings can be compared byte for byte: zoom 10 must
  // match 5, and zoom 0 must match 0.2. Opacity outside 0 to 1 acts like the nearer end.
  auto draw = [](double zoom, double opacity) {
    ComicPage page = make_page(100, 100);
    ComicPlacedImage img;
    img.data_b64 = SharedText(solid_png_b64(4, 4, GREEN));
    img.frame = {{40, 40}, {20, 20}};
    img.zoom = zoom;
    img.opacity = opacity;
    page.placed_images.push_back(img);
    return render(page);
  };
  EXPECT_EQ(draw(10, 1).data, draw(5, 1).data);
  EXPECT_EQ(draw(0, 1).data, draw(0.2, 1).data);
  EXPECT_EQ(at(draw(1, 1.5), 50, 50), GREEN);
  EXPECT_EQ(at(draw(1, -1), 50, 50), (Rgba8{128, 128, 128, 255}));

  ComicPage bad = make_page(50, 50);
  ComicPlacedImage img;
  img.data_b64 = SharedText(std::string("@@@@"));
  img.frame = {{0, 0}, {50, 50}};
  bad.placed_images.push_back(img);
  EXPECT_EQ(at(render(bad), 25, 25), (Rgba8{128, 128, 128, 255}));
}

TEST(PageRenderer, LayersAreCompositedAndClippedToPanels) {
  ComicPage page = make_page(100, 100);
  page.panels.push_back(make_panel(0, 0, 50, 100, ComicPanelShape::rectangle()));
  ComicLayer ink = ComicLayer::create("Ink", LayerKind::Ink);
  // The line runs from x = 10 to 90 at y = 50, while the panel ends at x = 50. Pixels 25 and 75
  // thus sample the same stroke inside and outside the panel.
  VectorStroke stroke;
  stroke.tip = BrushTip::Monoline;
  stroke.color_hex = "#00FF00";
  stroke.size = 10;
  stroke.opacity = 1;
  stroke.taper = 0;
  stroke.points = {{10, 50, 1}, {90, 50, 1}};
  ink.strokes.push_back(stroke);
  page.layers.push_back(ink);

  PagePixmap free = render(page);
  EXPECT_EQ(at(free, 25, 50), GREEN);
  EXPECT_EQ(at(free, 75, 50), GREEN);

  page.clips_ink = true;
  PagePixmap clipped = render(page);
  EXPECT_EQ(at(clipped, 25, 50), GREEN);
  EXPECT_EQ(at(clipped, 75, 50), (Rgba8{128, 128, 128, 255}));

  // With the layer hidden, the panel's red fill shows where the stroke was.
  page.layers[0].is_visible = false;
  EXPECT_EQ(at(render(page), 25, 50), RED);
}

TEST(PageRenderer, PanelBorders) {
  ComicPage page = make_page(100, 100);
  ComicPanel single = make_panel(10, 10, 80, 80, ComicPanelShape::rectangle());
  page.panels.push_back(single);
  EXPECT_EQ(at(render(page), 10, 50), RED);  // width 0: no border

  page.panels[0].stroke_width = 3;
  page.panels[0].double_border = true;
  // At 288 dpi the left edge lies at x = 40: outer line 8 units (32 px), white gap 4.8
  // units (19.2 px), inner line 1.8 units (7.2 px), all centred on the edge.
  PagePixmap pm = render(page, 288);
  EXPECT_EQ(at(pm, 23, 200), (Rgba8{128, 128, 128, 255}));
  EXPECT_EQ(at(pm, 25, 200), BLUE);
  EXPECT_EQ(at(pm, 31, 200), WHITE);
  EXPECT_EQ(at(pm, 40, 200), BLUE);
  EXPECT_EQ(at(pm, 48, 200), WHITE);
  EXPECT_EQ(at(pm, 54, 200), BLUE);
  EXPECT_EQ(at(pm, 57, 200), RED);
}

TEST(PageRenderer, JoinedBalloonsAreLinkedByBands) {
  ComicPage page = make_page(400, 200);
  page.background_hex = "#808080";
  Uuid join = Uuid::create();
  // Centres at (50, 100), (200, 100), (350, 100): each band's middle bows 7 units up.
  for (double x : {20.0, 170.0, 320.0}) {
    ComicElement e = make_balloon(x, 80, 60, 40);
    e.join_id = join;
    page.elements.push_back(e);
  }
  PagePixmap pm = render(page);
  // These are the midpoints between neighbouring centres, outside the balloons' own frames, so
  // only a band can colour them. Around y = 93 the fill covers 85.5 to 100.5 and the outline
  // extends it to 83 and 103; y = 80 is beyond it.
  for (uint32_t mx : {125u, 275u}) {
    EXPECT_EQ(at(pm, mx, 93), WHITE) << mx;             // fill, 15 wide
    EXPECT_EQ(at(pm, mx, 84), (Rgba8{0, 0, 0, 255}));   // 2.5 of outline on each side
    EXPECT_EQ(at(pm, mx, 102), (Rgba8{0, 0, 0, 255}));
    EXPECT_EQ(at(pm, mx, 80), (Rgba8{128, 128, 128, 255}));
  }

  // A balloon showing a catalogue picture, or a caption, joins no band.
  page.elements[1].bubble_asset_id = "speech_1";
  // This leaves the first balloon as the sole eligible member of the group, so there is no pair to
  // link.
  page.elements[2].kind = ElementKind::Caption;
  PagePixmap none = render(page);
  EXPECT_EQ(at(none, 125, 93), (Rgba8{128, 128, 128, 255}));
  EXPECT_EQ(at(none, 275, 93), (Rgba8{128, 128, 128, 255}));
  // Neighbours are taken after leaving those out: the first and third would link.
  page.elements[2].kind = ElementKind::Balloon;
  // x = 100 lies beyond the first balloon, which ends at 80, so white here comes from the band
  // that skips the middle balloon.
  EXPECT_EQ(at(render(page), 100, 96), WHITE);
}

TEST(PageRenderer, ElementsAreDrawnLast) {
  ComicPage page = make_page(100, 100);
  ComicPanel panel = make_panel(0, 0, 100, 100, ComicPanelShape::rectangle());
  panel.stroke_width = 6;
  page.panels.push_back(panel);
  ComicElement e = make_balloon(-20, 20, 60, 60);
  e.balloon_shape = BalloonShape::Rounded;
  page.elements.push_back(e);
  // The border covers x = 0 to 3 inside the page, and the balloon, which starts at -20, overlaps
  // it. White at x = 2 therefore depends on elements being painted after borders.
  EXPECT_EQ(at(render(page), 2, 50), WHITE);  // over the border
}

TEST(PageRenderer, Thumbnail) {
  struct Case {
    double w, h;
    uint32_t size, width, height;
  };
  // The dpi is size * 72 / longer side, rounded: 92 * 72 / 1152 gives 6, raised to 10, so the
  // result may exceed the requested size. For 500 units it gives 13, and 500 * 13 / 72 makes 90
  // pixels rather than 92.
  const Case cases[] = {
      {768, 1152, 160, 107, 160}, {768, 1152, 92, 107, 160},  // dpi 6 raised to 10
      {1152, 768, 160, 160, 107}, {500, 500, 92, 90, 90},  // dpi 13
      {1e12, 10, 92, 32, 32},  // cannot render: a blank stand-in
  };
  for (const Case& c : cases) {
    DecodedImage img = render_page_thumbnail(make_page(c.w, c.h), c.size, fonts());
    EXPECT_EQ(img.width, c.width) << c.w << "x" << c.h;
    EXPECT_EQ(img.height, c.height) << c.w << "x" << c.h;
    EXPECT_EQ(img.pixels.size(), size_t(img.width) * img.height * 4);
  }
  DecodedImage grey = render_page_thumbnail(make_page(500, 500), 92, fonts());
  EXPECT_EQ(grey.pixels[0], 128);
  EXPECT_EQ(grey.pixels[3], 255);
  // Alpha 0 tells the blank fallback apart from a real render, whose paper is opaque.
  DecodedImage blank = render_page_thumbnail(make_page(1e12, 10), 92, fonts());
  EXPECT_EQ(blank.pixels[3], 0);
}

TEST(PageRenderer, PanelCrop) {
  ComicPage page = make_page(200, 100);
  page.panels.push_back(make_panel(20, 10, 50, 40, ComicPanelShape::rectangle()));
  page.panels.push_back(make_panel(170, 10, 100, 40, ComicPanelShape::rectangle()));
  page.panels.push_back(make_panel(300, 300, 40, 40, ComicPanelShape::rectangle()));
  page.panels[0].fill_hex = "#FF000080";

  // At 144 dpi the scale is 2, so the panel at (20, 10) sized 50 x 40 becomes a 100 x 80 crop
  // starting at pixel (40, 20). That origin is the offset used in the comparison below.
  auto inside = render_panel_crop(page, page.panels[0].id, 144, fonts(), true);
  ASSERT_TRUE(inside);
  EXPECT_EQ(inside->width, 100u);
  EXPECT_EQ(inside->height, 80u);
  // The page's pixel under the crop's, taken to straight colour and back.
  PagePixmap full = render(page, 144, true);
  for (auto [x, y] : {std::pair{0u, 0u}, {50u, 40u}, {99u, 79u}}) {
    Rgba8 p = at(full, 40 + x, 20 + y);
    Rgba8 straight{unpremultiply_channel(p.r, p.a), unpremultiply_channel(p.g, p.a),
                   unpremultiply_channel(p.b, p.a), p.a};
    EXPECT_EQ(at(*inside, x, y), premultiply(straight)) << x << "," << y;
  }
  EXPECT_EQ(at(*inside, 50, 40).a, 128);

  auto edge = render_panel_crop(page, page.panels[1].id, 72, fonts(), true);
  ASSERT_TRUE(edge);
  EXPECT_EQ(edge->width, 30u);  // cut at the page edge
  EXPECT_EQ(edge->height, 40u);

  // A panel wholly off the page is not an error. The crop keeps its minimum of one pixel, which
  // stays clear even though paper was requested, because no page pixel lies under it.
  auto outside = render_panel_crop(page, page.panels[2].id, 72, fonts(), false);
  ASSERT_TRUE(outside);
  EXPECT_EQ(outside->width, 1u);
  EXPECT_EQ(outside->height, 1u);
  EXPECT_EQ(at(*outside, 0, 0), CLEAR);

  auto missing = render_panel_crop(page, Uuid::create(), 72, fonts(), false);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error(), "Selected panel not found");
  // This page has no panels either, yet the raster error is the one returned: the page is rendered
  // before the panel is looked up.
  auto huge = render_panel_crop(make_page(1e9, 10), page.panels[0].id, 72, fonts(), false);
  ASSERT_FALSE(huge);
  EXPECT_EQ(huge.error(), "Pixmap alloc failed");
}

// A new page with panels, ink, a bucket fill, a placed picture and lettering of every kind.
ComicPage make_sample_like_page() {
  ComicPage page = ComicPage::create(1);
  for (int i = 0; i < 4; ++i) {
    // Columns start at x = 36 and 390, rows at y = 36 and 576, with 12 units between neighbours.
    // Index 2 is the lower left panel and index 3, the rounded one, the lower right.
    ComicPanel p = make_panel(36 + (i % 2) * 354, 36 + (i / 2) * 540, 342, 528,
                              i == 3 ? ComicPanelShape::rounded(20) : ComicPanelShape::rectangle());
    p.fill_hex = "#FFFFFF";
    p.stroke_width = 3;
    page.panels.push_back(p);
  }
  VectorStroke line;
  line.tip = BrushTip::Pen;
  line.color_hex = "#17263C";
  line.size = 4;
  for (int j = 0; j < 20; ++j) line.points.push_back({60.0f + j * 14, 400.0f + (j % 3) * 9, 1});
  // Indexing layers 1 and 2 relies on ComicPage::create supplying at least three layers. The
  // stroke stays in the first panel, clear of the bucket fill.
  page.layers[2].strokes.push_back(line);
  ColorPatch patch;
  // The seed is inside the second panel, at the upper right. The test samples (600, 300), 100
  // units away, so the fill must spread from its seed to pass.
  patch.seed_x = 500;
  patch.seed_y = 300;
  patch.hex = "#9CC5E8";
  page.layers[1].patches.push_back(patch);
  ComicPlacedImage img;
  img.data_b64 = SharedText(solid_png_b64(8, 6, GREEN));
  // The picture's own frame is left unset, since a picture with an existing panel takes that
  // panel's frame.
  img.panel_id = page.panels[2].id;
  page.placed_images.push_back(img);
  ComicElement balloon = ComicElement::create(ElementKind::Balloon, 200, 150);
  balloon.text = "こんにちは、世界！";
  page.elements.push_back(balloon);
  page.elements.push_back(ComicElement::create(ElementKind::Caption, 560, 620));
  page.elements.push_back(ComicElement::create(ElementKind::SoundEffect, 560, 900));
  return page;
}

TEST(PageRenderer, SampleLikePageAtScreenAndPrintResolution) {
  const FontSet all_fonts = FontSet::load();
  const ComicPage page = make_sample_like_page();
  for (auto [dpi, width, height] : {std::tuple{72u, 768u, 1152u}, {300u, 3200u, 4800u}}) {
    auto r = render_page(page, dpi, all_fonts, false);
    ASSERT_TRUE(r) << r.error();
    ASSERT_EQ(r->width, width);
    ASSERT_EQ(r->height, height);
    const float s = float(dpi) / 72;
    // Takes page units and scales them to pixels, so the same checks serve both resolutions: x =
    // 200 is pixel 200 at 72 dpi and 833 at 300 dpi.
    auto px = [&](float x, float y) { return at(*r, uint32_t(x * s), uint32_t(y * s)); };
    EXPECT_EQ(px(200, 100), WHITE) << dpi;                     // balloon, above its text
    EXPECT_EQ(px(10, 10), (Rgba8{0xF3, 0xEC, 0xD9, 255}));     // paper
    EXPECT_EQ(px(600, 300), (Rgba8{0x9C, 0xC5, 0xE8, 255}));   // the bucket fill
    EXPECT_EQ(px(200, 800), GREEN);                            // picture in the third panel
    EXPECT_EQ(px(36, 300), (Rgba8{0, 0, 255, 255}));           // border
  }
}

}  // namespace
}  // namespace vx
