#include "core/export/element_renderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/drawing/page_frames.h"
#include "core/drawing/render_cache.h"
#include "core/export/balloon_assets.h"
#include "core/export/glyph_cache.h"
#include "core/export/lettering.h"
#include "core/export/page_renderer.h"

namespace vx {
namespace {

const FontSet& fonts() {
  static const FontSet set = FontSet::load({});
  return set;
}

const FontSet& system_fonts_for_reach() {
  static const FontSet set = FontSet::load();
  return set;
}

PagePixmap make_pixmap(uint32_t w, uint32_t h) { return *PagePixmap::create(w, h); }

// A balloon with no text, so only its shape draws.
ComicElement make_element(ElementKind kind, double x, double y, double w, double h) {
  ComicElement e;
  e.kind = kind;
  e.frame = {{x, y}, {w, h}};
  e.text = "";
  e.fill_hex = "#FF0000";
  e.stroke_hex = "#0000FF";
  e.text_hex = "#00FF00";
  return e;
}

struct Bounds {
  int x0 = INT32_MAX, y0 = INT32_MAX, x1 = -1, y1 = -1;  // inclusive pixel bounds
  bool empty() const { return x1 < 0; }
};

template <class Pred>
Bounds bounds_where(const PagePixmap& pm, Pred pred) {
  Bounds b;
  for (uint32_t y = 0; y < pm.height; ++y)
    for (uint32_t x = 0; x < pm.width; ++x)
      if (pred(pm.pixel_premultiplied(x, y))) {
        b.x0 = std::min(b.x0, int(x)), b.x1 = std::max(b.x1, int(x));
        b.y0 = std::min(b.y0, int(y)), b.y1 = std::max(b.y1, int(y));
      }
  return b;
}
Bounds ink_bounds(const PagePixmap& pm) {
  return bounds_where(pm, [](Rgba8 p) { return p.a != 0; });
}

Rgba8 at(const PagePixmap& pm, double x, double y) {
  return pm.pixel_premultiplied(uint32_t(x), uint32_t(y));
}

TEST(ElementRenderer, SmallFrameGrowsTo16UnitsRightAndDown) {
  PagePixmap pm = make_pixmap(200, 200);
  ComicElement e = make_element(ElementKind::Balloon, 100, 100, 10, 10);
  render_element(pm, e, 1, fonts());
  // The 16 x 16 oval plus the outer half of its 5-unit outline.
  Bounds b = ink_bounds(pm);
  EXPECT_EQ(b.x0, 97);
  EXPECT_EQ(b.y0, 97);
  EXPECT_EQ(b.x1, 118);
  EXPECT_EQ(b.y1, 118);
  EXPECT_EQ(at(pm, 108, 108), (Rgba8{255, 0, 0, 255}));
}

// Points in unit coordinates of a 400 x 400 frame, filled or empty for each shape. Border 0:
// only the fill draws, so each point tests the outline itself.
TEST(ElementRenderer, BalloonShapesFillTheirOutlines) {
  struct Probe {
    double u, v;
    bool inside;
  };
  struct Case {
    BalloonShape shape;
    std::vector<Probe> probes;
  };
  const Case cases[] = {
      {BalloonShape::Oval, {{0.5, 0.5, true}, {0.02, 0.5, true}, {0.06, 0.06, false}}},
      // Corner radius 16 units: 0.005 is inside the corner cut, 0.03 is past it.
      {BalloonShape::Rounded, {{0.005, 0.005, false}, {0.03, 0.03, true}, {0.003, 0.5, true}}},
      // Spike tip at 0.52 of the frame, notch at 0.38; a straight flank at 16.9 degrees.
      {BalloonShape::SpikyBurst,
       {{0.5, 0.5, true}, {1.0, 0.5, true}, {0.06, 0.06, false}, {0.892, 0.619, true},
        {0.5 + 0.44 * 0.9808, 0.5 + 0.44 * 0.1951, false}}},
      // The same tips, but the flank after each notch bows in to 0.34.
      {BalloonShape::CurvyBurst, {{1.0, 0.5, true}, {0.892, 0.619, false}, {0.5, 0.5, true}}},
      // Scallops: between two of them (0 degrees) 0.465 is outside, mid-scallop it is inside.
      {BalloonShape::Wavy,
       {{0.965, 0.5, false}, {0.5 + 0.475 * 0.9848, 0.5 + 0.475 * 0.1736, true}, {0.5, 0.5, true}}},
      // Bar over the left 68% between 0.22 and 0.78, head from 0.68 to the tip at the right.
      {BalloonShape::ArrowCallout,
       {{0.3, 0.5, true}, {0.3, 0.19, false}, {0.3, 0.25, true}, {0.8, 0.25, true},
        {0.8, 0.15, false}, {0.97, 0.5, true}, {0.97, 0.1, false}}},
  };
  for (const Case& c : cases) {
    PagePixmap pm = make_pixmap(500, 500);
    ComicElement e = make_element(ElementKind::Balloon, 50, 50, 400, 400);
    e.balloon_shape = c.shape;
    e.typography = LetterOptions{};
    e.typography->border = 0;
    render_element(pm, e, 1, fonts());
    for (const Probe& p : c.probes) {
      Rgba8 px = at(pm, 50 + p.u * 400, 50 + p.v * 400);
      if (p.inside)
        EXPECT_EQ(px, (Rgba8{255, 0, 0, 255})) << int(c.shape) << " at " << p.u << "," << p.v;
      else
        EXPECT_EQ(px.a, 0) << int(c.shape) << " at " << p.u << "," << p.v;
    }
  }
}

TEST(ElementRenderer, TailOnlyForBalloonsWithVisibleTail) {
  struct Case {
    ElementKind kind;
    bool has_tail, hides_tail, expect_tail;
  };
  const Case cases[] = {
      {ElementKind::Balloon, true, false, true},
      {ElementKind::Balloon, true, true, false},
      {ElementKind::Balloon, false, false, false},
      {ElementKind::Caption, true, false, false},
      {ElementKind::PlainText, true, false, false},
  };
  for (const Case& c : cases) {
    PagePixmap pm = make_pixmap(300, 300);
    ComicElement e = make_element(c.kind, 100, 100, 100, 60);
    if (c.has_tail) e.tail = CanvasPoint{150, 260};
    e.hides_tail = c.hides_tail;
    render_element(pm, e, 1, fonts());
    // Beneath the body, along the tail: the outline colour of the narrow tip.
    EXPECT_EQ(at(pm, 150, 240).a != 0, c.expect_tail) << int(c.kind) << c.hides_tail;
    EXPECT_EQ(ink_bounds(pm).y1 > 200, c.expect_tail);
    if (c.expect_tail) {
      // Filled inside, and over the body's outline where it leaves the body: no seam.
      EXPECT_EQ(at(pm, 150, 175), (Rgba8{255, 0, 0, 255}));
      EXPECT_EQ(at(pm, 150, 161), (Rgba8{255, 0, 0, 255}));
    }
  }
}

TEST(ElementRenderer, TailBaseIsClampedFromFrameWidth) {
  for (auto [width, half_base] : {std::pair{50.0, 5.0f}, {100.0, 7.0f}, {300.0, 13.0f}}) {
    ComicElement e = make_element(ElementKind::Balloon, 0, 0, width, 80);
    e.tail = CanvasPoint{20, 300};
    ElementBox box = ElementBox::of(e);
    auto tail = balloon_tail(e, box);
    ASSERT_TRUE(tail);
    ASSERT_EQ(tail->coords.size(), 6u);
    EXPECT_FLOAT_EQ(box.cx - tail->coords[0], half_base) << width;
    EXPECT_FLOAT_EQ(tail->coords[4] - box.cx, half_base) << width;
    EXPECT_FLOAT_EQ(tail->coords[3], 300);
  }
}

TEST(ElementRenderer, OutlineWidths) {
  // Caption without letter options: a 2.5 line centred on the box edge at x = 20.
  PagePixmap cap = make_pixmap(160, 100);
  ComicElement c = make_element(ElementKind::Caption, 20, 20, 100, 60);
  c.fill_hex = "#00000000";
  render_element(cap, c, 1, fonts());
  EXPECT_EQ(at(cap, 19, 50), (Rgba8{0, 0, 255, 255}));
  EXPECT_EQ(at(cap, 20, 50), (Rgba8{0, 0, 255, 255}));
  EXPECT_EQ(at(cap, 17, 50).a, 0);
  EXPECT_EQ(at(cap, 22, 50).a, 0);
  EXPECT_EQ(at(cap, 70, 50).a, 0);  // transparent fill: an empty outlined box

  // Balloon without letter options: 5 wide, the inner half under the fill.
  PagePixmap bal = make_pixmap(160, 100);
  ComicElement b = make_element(ElementKind::Balloon, 20, 20, 100, 60);
  b.balloon_shape = BalloonShape::Rounded;
  render_element(bal, b, 1, fonts());
  EXPECT_EQ(at(bal, 18, 50), (Rgba8{0, 0, 255, 255}));
  EXPECT_EQ(at(bal, 20, 50), (Rgba8{255, 0, 0, 255}));
  EXPECT_EQ(at(bal, 16, 50).a, 0);

  // With letter options the balloon's line is twice the border, the box's the border itself.
  b.typography = LetterOptions{};
  b.typography->border = 4;
  c.typography = b.typography;
  EXPECT_FLOAT_EQ(balloon_outline_width(b), 8);
  EXPECT_FLOAT_EQ(box_outline_width(c), 4);
  PagePixmap thick = make_pixmap(160, 100);
  render_element(thick, b, 1, fonts());
  EXPECT_EQ(ink_bounds(thick).x0, 16);
}

TEST(ElementRenderer, CaptionWithoutColoursDrawsOnlyItsText) {
  PagePixmap pm = make_pixmap(200, 120);
  ComicElement e = make_element(ElementKind::Caption, 10, 10, 180, 100);
  e.fill_hex = "#00000000";
  e.stroke_hex = "#12345600";
  render_element(pm, e, 1, fonts());
  EXPECT_TRUE(ink_bounds(pm).empty());

  e.text = "Meanwhile";
  render_element(pm, e, 1, fonts());
  Bounds b = ink_bounds(pm);
  ASSERT_FALSE(b.empty());
  EXPECT_GT(b.x0, 10 + 12 - 2);  // the lettering inset, not a box edge
  EXPECT_EQ(bounds_where(pm, [](Rgba8 p) { return p.b > 0 || p.r > 0; }).x1, -1);
}

TEST(ElementRenderer, SoundEffectIsTextWithTwoOutlineCopiesBehind) {
  PagePixmap pm = make_pixmap(400, 200);
  ComicElement e = make_element(ElementKind::SoundEffect, 20, 20, 360, 160);
  e.text = "BOOM";
  e.font_size = 60;
  e.fill_hex = "#FFFFFF";
  e.stroke_hex = "#000000";
  render_element(pm, e, 1, fonts());
  Bounds white = bounds_where(pm, [](Rgba8 p) { return p.a == 255 && p.r == 255; });
  Bounds black = bounds_where(pm, [](Rgba8 p) { return p.a == 255 && p.r == 0; });
  ASSERT_FALSE(white.empty());
  ASSERT_FALSE(black.empty());
  EXPECT_LE(black.x0, white.x0 - 2);  // down-left copy
  EXPECT_GE(black.x1, white.x1 + 2);  // down-right copy
  EXPECT_GE(black.y1, white.y1 + 3);
  EXPECT_EQ(at(pm, 22, 22).a, 0);  // no shape, no box
  EXPECT_EQ(bounds_where(pm, [](Rgba8 p) { return p.g != p.r; }).x1, -1);  // textHex unused
}

TEST(ElementRenderer, BalloonPictureIsDrawnUnturnedInPlaceOfTheShape) {
  ASSERT_NE(find_balloon_asset("speech_2"), nullptr);
  ComicElement e = make_element(ElementKind::Balloon, 40, 30, 220, 116);
  e.tail = CanvasPoint{300, 280};
  e.bubble_asset_id = "speech_2";
  PagePixmap flat = make_pixmap(320, 320), turned = make_pixmap(320, 320);
  render_element(flat, e, 1, fonts());
  e.rotation_degrees = 30;
  render_element(turned, e, 1, fonts());
  EXPECT_EQ(flat.data, turned.data);
  Bounds b = ink_bounds(flat);
  ASSERT_FALSE(b.empty());
  EXPECT_GE(b.x0, 40);
  EXPECT_GE(b.y0, 30);
  EXPECT_LE(b.x1, 260);
  EXPECT_LE(b.y1, 146);  // no tail
  // No fill or outline colour of the element's own.
  EXPECT_EQ(bounds_where(flat, [](Rgba8 p) { return p == Rgba8{255, 0, 0, 255}; }).x1, -1);

  // A name outside the catalogue is ignored: the element draws as its kind.
  e.bubble_asset_id = "speech_9999";
  PagePixmap unknown = make_pixmap(320, 320), shape = make_pixmap(320, 320);
  render_element(unknown, e, 1, fonts());
  e.bubble_asset_id.reset();
  render_element(shape, e, 1, fonts());
  EXPECT_EQ(unknown.data, shape.data);
}

TEST(ElementRenderer, RotationTurnsClockwiseAboveThreshold) {
  auto draw = [](double degrees) {
    PagePixmap pm = make_pixmap(300, 300);
    ComicElement e = make_element(ElementKind::Balloon, 50, 100, 200, 100);
    e.balloon_shape = BalloonShape::ArrowCallout;
    e.rotation_degrees = degrees;
    render_element(pm, e, 1, fonts());
    return pm;
  };
  PagePixmap flat = draw(0);
  EXPECT_EQ(draw(0.01).data, flat.data);
  EXPECT_NE(draw(0.02).data, flat.data);
  // At 90 degrees the head that pointed right points down: the narrow tip moves from
  // (250, 150) to (150, 250), and the wide bar end from (50, 150) to (150, 50).
  PagePixmap down = draw(90);
  EXPECT_EQ(at(flat, 240, 150), (Rgba8{255, 0, 0, 255}));
  EXPECT_EQ(at(down, 240, 150).a, 0);
  EXPECT_EQ(at(down, 150, 240), (Rgba8{255, 0, 0, 255}));
  EXPECT_EQ(at(down, 170, 240).a, 0);
  EXPECT_EQ(at(down, 170, 60), (Rgba8{255, 0, 0, 255}));
}

TEST(ElementRenderer, ScaleAppliesToShapesAndOutlines) {
  PagePixmap pm = make_pixmap(240, 200);
  ComicElement e = make_element(ElementKind::Caption, 10, 10, 40, 30);
  render_element(pm, e, 4, fonts());  // 288 dpi
  Bounds b = ink_bounds(pm);
  EXPECT_EQ(b.x0, 35);   // (10 - 1.25) * 4
  EXPECT_EQ(b.x1, 204);  // (50 + 1.25) * 4, exclusive
  EXPECT_EQ(b.y1, 164);  // (40 + 1.25) * 4, exclusive
}

TEST(ElementRenderer, HostileValuesDrawWithoutFailing) {
  const double inf = std::numeric_limits<double>::infinity(), nan = std::nan("");
  std::vector<ComicElement> elements;
  for (ElementKind kind : {ElementKind::Balloon, ElementKind::Caption, ElementKind::SoundEffect}) {
    for (BalloonShape shape : {BalloonShape::Oval, BalloonShape::SpikyBurst, BalloonShape::Wavy}) {
      for (double v : {nan, inf, -inf, 1e300, -1e12, 0.0}) {
        ComicElement e = make_element(kind, v, 10, 30, v);
        e.balloon_shape = shape;
        e.text = "Hey";
        e.rotation_degrees = v;
        e.font_size = v;
        e.tail = CanvasPoint{v, -v};
        e.typography = LetterOptions{};
        e.typography->border = v;
        elements.push_back(e);
      }
    }
  }
  for (const ComicElement& e : elements) {
    PagePixmap pm = make_pixmap(64, 64);
    render_element(pm, e, 1, fonts());
    for (uint32_t y = 0; y < pm.height; ++y)
      for (uint32_t x = 0; x < pm.width; ++x) {
        Rgba8 p = pm.pixel_premultiplied(x, y);
        ASSERT_TRUE(p.r <= p.a && p.g <= p.a && p.b <= p.a);
      }
  }
}

// Every pixel an element paints lies inside its reach, whatever its kind, shape or turn.
TEST(ElementRenderer, ReachHoldsEveryPaintedPixel) {
  const FontSet& cjk = system_fonts_for_reach();
  auto balloon = [](BalloonShape shape) {
    ComicElement e = ComicElement::create(ElementKind::Balloon, 150, 120);
    e.balloon_shape = shape;
    e.text = "Hey there, over the hills!";
    return e;
  };
  struct Case {
    const char* name;
    ComicElement e;
  } cases[] = {
      {"oval", balloon(BalloonShape::Oval)},
      {"rounded", balloon(BalloonShape::Rounded)},
      {"spiky", balloon(BalloonShape::SpikyBurst)},
      {"curvy", balloon(BalloonShape::CurvyBurst)},
      {"wavy", balloon(BalloonShape::Wavy)},
      {"arrow", balloon(BalloonShape::ArrowCallout)},
      {"caption", ComicElement::create(ElementKind::Caption, 150, 120)},
      {"plain", ComicElement::create(ElementKind::PlainText, 150, 120)},
      {"sound", ComicElement::create(ElementKind::SoundEffect, 150, 120)},
      {"picture", ComicElement::from_balloon_asset("speech_2", 150, 120)},
  };
  cases[0].e.tail = CanvasPoint{20, 230};
  cases[2].e.rotation_degrees = 33;
  cases[2].e.typography->border = 6;
  cases[6].e.rotation_degrees = -70;
  cases[7].e.text = "縦書きの文字";
  cases[7].e.typography->vertical = true;
  cases[8].e.rotation_degrees = 12;
  cases[9].e.rotation_degrees = 45;
  for (const Case& c : cases)
    for (float scale : {1.0f, 0.3f, 2.2f}) {
      const uint32_t w = uint32_t(300 * scale), h = uint32_t(250 * scale);
      PagePixmap pm = make_pixmap(w, h);
      render_element(pm, c.e, scale, cjk);
      std::optional<PixelBox> reach = element_reach(c.e, scale, cjk, w, h);
      ASSERT_TRUE(reach) << c.name;
      Bounds b = ink_bounds(pm);
      ASSERT_FALSE(b.empty()) << c.name;
      EXPECT_GE(b.x0, int(reach->x0)) << c.name << " at " << scale;
      EXPECT_GE(b.y0, int(reach->y0)) << c.name << " at " << scale;
      EXPECT_LT(b.x1, int(reach->x1)) << c.name << " at " << scale;
      EXPECT_LT(b.y1, int(reach->y1)) << c.name << " at " << scale;
    }
}

// The first edit after a crowded page is drawn whole redraws none of the elements it does not
// reach, and still gives the bytes of a render from scratch.
TEST(ElementRenderer, FirstEditOnACrowdedPageRedrawsOnlyWhatItReaches) {
  const FontSet& set = system_fonts_for_reach();
  ComicPage page = ComicPage::create(1);
  for (int i = 0; i < 24; ++i) {
    ComicElement e = ComicElement::create(i % 3 == 0 ? ElementKind::Caption : ElementKind::Balloon,
                                          120.0 + (i % 4) * 170, 120.0 + (i / 4) * 130);
    e.text = "Line " + std::to_string(i) + " of a busy page";
    page.elements.push_back(e);
  }
  auto stroke = [](float y) {
    VectorStroke s;
    s.id = Uuid::create();
    s.size = 4;
    for (int j = 0; j < 8; ++j) s.points.push_back({60.0f + j * 6, y, 0.5f});
    return s;
  };
  page.layers[0].strokes.push_back(stroke(1080));
  set_render_cache_enabled(true);
  clear_page_frames();
  ASSERT_TRUE(render_page(page, 72, set, false));
  page.layers[0].strokes.push_back(stroke(1120));
  const GlyphCacheStats before = glyph_cache_stats();
  Result<PagePixmap> kept = render_page(page, 72, set, false);
  const GlyphCacheStats after = glyph_cache_stats();
  EXPECT_GT(page_frame_stats().partial, 0u);
  EXPECT_EQ(after.hits + after.misses, before.hits + before.misses);  // no glyph drawn again
  set_render_cache_enabled(false);
  Result<PagePixmap> fresh = render_page(page, 72, set, false);
  set_render_cache_enabled(true);
  ASSERT_TRUE(kept && fresh);
  EXPECT_TRUE(kept->data == fresh->data);
}

// A stroke or an undo on a page holding megabytes of text lays none of it out again.
TEST(ElementRenderer, StrokesAndUndoBesideHugeTextLayNothingOut) {
  const FontSet& set = system_fonts_for_reach();
  ComicPage page = ComicPage::create(1);
  ComicElement e = ComicElement::create(ElementKind::Caption, 300, 300);
  while (e.text.size() < (size_t{3} << 20)) e.text += "far more words than a caption holds ";
  page.elements.push_back(e);
  VectorStroke s;
  s.id = Uuid::create();
  s.size = 4;
  for (int j = 0; j < 8; ++j) s.points.push_back({60.0f + j * 6, 1000.0f, 0.5f});
  page.layers[0].strokes.push_back(s);
  for (bool cached : {true, false}) {
    set_render_cache_enabled(cached);
    ASSERT_TRUE(render_page(page, 72, set, false));
    const uint64_t runs = lettering_layout_runs();
    for (int i = 0; i < 3; ++i) {
      s.points[0].y += 10;
      page.layers[0].strokes.push_back(s);  // a stroke
      ASSERT_TRUE(render_page(page, 72, set, false));
      page.layers[0].strokes.pop_back();  // undone
      ASSERT_TRUE(render_page(page, 72, set, false));
    }
    (void)render_page_thumbnail(page, 92, set);
    EXPECT_EQ(lettering_layout_runs(), runs) << cached;
  }
  set_render_cache_enabled(true);
}

}  // namespace
}  // namespace vx
