// The render caches (decoded pictures, page parts, glyph coverage) against renders made afresh:
// after every kind of edit the kept parts must give the very same bytes.
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <string>
#include <vector>

#include "core/drawing/page_frames.h"
#include "core/drawing/render_cache.h"
#include "core/drawing/render_layer.h"
#include "core/export/glyph_cache.h"
#include "core/export/page_renderer.h"
#include "core/export/picture_cache.h"
#include "core/model/base64.h"
#include "core/model/sample_books.h"

namespace vx {
namespace {

// The set loads on the first call and is then shared by the tests, so kept and fresh renders draw
// with the very same fonts.
const FontSet& fonts() {
  static const FontSet set = FontSet::load();
  return set;
}

// The three caches are switched together: a render counts as fresh here when none of them can hand
// it a kept part.
void set_caches(bool on) {
  set_render_cache_enabled(on);
  set_picture_cache_enabled(on);
  set_glyph_cache_enabled(on);
}

// The channels stay below 256 at the sizes used here: the widest picture reaches red 200 at x = 5,
// the tallest green 240 at y = 8. Alpha runs from 120 upwards, so the pictures are part
// transparent and what lies beneath them shows in the bytes.
std::string png_b64(uint32_t w, uint32_t h) {
  PagePixmap pm = *PagePixmap::create(w, h);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x)
      pm.set_pixel_straight(x, y, {uint8_t(x * 40), uint8_t(y * 30), 90, uint8_t(120 + x * 10)});
  return base64_encode(*encode_png(pm));
}

// A stroke of 16 points that runs 135 to the right and zigzags within 21 downwards: wave(120, 420,
// ...) spans x 120 to 255 and y 420 to 441. The edits choose their start points by this extent, to
// land on or away from other parts. Each call makes a new id, even for equal arguments.
VectorStroke wave(float x, float y, BrushTip tip, float size) {
  VectorStroke s;
  s.id = Uuid::create();
  s.tip = tip;
  s.color_hex = "#A03020";
  s.size = size;
  s.opacity = 0.8f;
  s.taper = 0.4f;
  for (int j = 0; j < 16; ++j) s.points.push_back({x + j * 9.0f, y + (j % 4) * 7.0f, 0.5f + j * 0.03f});
  return s;
}

// Every part the caches keep: paper gradient, halftone and rounded panels, a placed and a
// layer picture, fills, a clipped layer, an empty one, lettering on and off the page edge.
ComicPage make_page() {
  ComicPage page = ComicPage::create(1);
  page.paper_gradient = PaperGradient{"#F3ECD9", "#E4D8BC"};
  page.clips_ink = true;
  const ComicPanelShape shapes[] = {ComicPanelShape::rounded(18), ComicPanelShape::rectangle(),
                                    ComicPanelShape::oval()};
  // The panels start at x = 36, 266 and 496 and are 220 wide, which leaves gaps of 10 between
  // them.
  for (int i = 0; i < 3; ++i) {
    ComicPanel p = ComicPanel::create({{36.0 + i * 230, 40}, {220, 500}}, shapes[i]);
    p.pattern_fill = i == 0 ? PanelPattern::Halftone : PanelPattern::Gradient;
    p.double_border = i == 1;
    page.panels.push_back(p);
  }
  ComicPlacedImage img;
  img.id = Uuid::create();
  img.data_b64 = SharedText(png_b64(6, 5));
  img.panel_id = page.panels[1].id;
  img.opacity = 0.7;
  page.placed_images.push_back(img);
  // The edits reach layers by index, so the order of the pushes below matters: with 0 to 2 there
  // from the start, Empty is 3, Clipped 4 and Masked 5.
  page.layers[0].drawing_png_b64 = SharedText(png_b64(4, 7));
  ColorPatch patch;
  patch.id = Uuid::create();
  // The seed (100, 300) lies in the first panel, which spans x 36 to 256 and y 40 to 540. The edit
  // "fill moved" takes it to x = 500, within the third panel's frame.
  patch.seed_x = 100;
  patch.seed_y = 300;
  patch.hex = "#9CC5E8";
  page.layers[1].patches.push_back(patch);
  for (int k = 0; k < 6; ++k) page.layers[2].strokes.push_back(wave(50 + k * 100, 200 + k * 60, BrushTip::Pen, 5));
  page.layers.push_back(ComicLayer::create("Empty", LayerKind::Ink));
  ComicLayer clipped = ComicLayer::create("Clipped", LayerKind::Color);
  // This layer directly follows the empty one. Its stroke from (80, 600) overlaps the one that a
  // later edit draws on the empty layer from (90, 610), so that edit changes what this layer is
  // clipped to.
  clipped.clip_to_below = true;
  clipped.blend_mode = BlendMode::Multiply;
  clipped.strokes.push_back(wave(80, 600, BrushTip::Marker, 30));
  page.layers.push_back(clipped);
  ComicLayer masked = ComicLayer::create("Masked", LayerKind::Ink);
  masked.strokes.push_back(wave(300, 700, BrushTip::Pencil, 12));
  // The mask follows the same path as the stroke at half its size, 6 against 12, so it covers part
  // of the stroke's width.
  masked.mask_strokes.push_back(wave(300, 700, BrushTip::Pen, 6));
  page.layers.push_back(masked);
  const char* texts[] = {"今日はいい天気ですね！", "Off the edge, wrapping twice over", "바다로 가자"};
  for (int i = 0; i < 3; ++i) {
    ComicElement e = ComicElement::create(ElementKind::Balloon, 150.0 + i * 300, 900);
    e.text = texts[i];
    page.elements.push_back(e);
  }
  page.elements[1].frame.origin.x = 700;  // lettering cut at the right edge
  return page;
}

// The name labels a failed check; apply changes the page in place.
struct Edit {
  const char* name;
  std::function<void(ComicPage&)> apply;
};

TEST(RenderCaches, KeptPartsGiveTheBytesOfAFreshRender) {
  // The order is part of the test, since each edit works on the page the earlier ones left.
  // "undone" pops the stroke pushed just before it, and "layer shown, faded" needs the layer that
  // was hidden. One element is added and one erased, so a pass ends with three again and the
  // indices hold for the second pass.
  const Edit edits[] = {
      {"unchanged", [](ComicPage&) {}},
      {"stroke drawn", [](ComicPage& p) { p.layers[2].strokes.push_back(wave(120, 420, BrushTip::Fountain, 6)); }},
      {"another stroke", [](ComicPage& p) { p.layers[2].strokes.push_back(wave(140, 460, BrushTip::Crayon, 9)); }},
      {"undone", [](ComicPage& p) { p.layers[2].strokes.pop_back(); }},
      {"four strokes at once, far apart", [](ComicPage& p) {
         // The strokes start at (40, 150), (40, 1000), (600, 150) and (600, 1000), so a single box
         // around the change would span most of the area between them.
         for (float x : {40.0f, 600.0f})
           for (float y : {150.0f, 1000.0f}) p.layers[2].strokes.push_back(wave(x, y, BrushTip::Pencil, 4));
       }},
      {"eraser", [](ComicPage& p) { p.layers[2].strokes.push_back(wave(60, 210, BrushTip::Eraser, 14)); }},
      {"stroke under a mask", [](ComicPage& p) { p.layers[5].strokes.push_back(wave(310, 720, BrushTip::Pen, 8)); }},
      {"top stroke far from the fill", [](ComicPage& p) { p.layers[5].strokes.push_back(wave(520, 120, BrushTip::Pen, 4)); }},
      {"top stroke beside the fill", [](ComicPage& p) { p.layers[5].strokes.push_back(wave(560, 300, BrushTip::Pencil, 3)); }},
      {"top stroke into the fill", [](ComicPage& p) { p.layers[5].strokes.push_back(wave(60, 280, BrushTip::Pen, 6)); }},
      {"stroke far from the fill, lower down", [](ComicPage& p) { p.layers[0].strokes.push_back(wave(540, 640, BrushTip::Pen, 5)); }},
      {"stroke on the empty layer", [](ComicPage& p) { p.layers[3].strokes.push_back(wave(90, 610, BrushTip::Pen, 8)); }},
      {"stroke recoloured", [](ComicPage& p) { p.layers[2].strokes[0].color_hex = "#2040C0"; }},
      {"fill moved", [](ComicPage& p) { p.layers[1].patches[0].seed_x = 500; }},
      {"layer hidden", [](ComicPage& p) { p.layers[2].is_visible = false; }},
      {"layer shown, faded", [](ComicPage& p) { p.layers[2].is_visible = true, p.layers[2].opacity = 0.5; }},
      {"element moved", [](ComicPage& p) { p.elements[0].frame.origin.y += 7.5; }},
      {"text changed", [](ComicPage& p) { p.elements[2].text = "Wait — 待って！"; }},
      {"element added over a stroke", [](ComicPage& p) {
         p.elements.push_back(ComicElement::create(ElementKind::Caption, 60, 190));
         p.elements.back().text = "Over the inks";
       }},
      {"stroke under lettering", [](ComicPage& p) { p.layers[2].strokes.push_back(wave(150, 905, BrushTip::Pen, 7)); }},
      {"elements reordered", [](ComicPage& p) { std::swap(p.elements[0], p.elements[1]); }},
      {"element turned", [](ComicPage& p) { p.elements[0].rotation_degrees = 21; }},
      {"balloons joined", [](ComicPage& p) { p.elements[0].join_id = p.elements[2].join_id = Uuid::create(); }},
      {"joined balloon moved", [](ComicPage& p) { p.elements[2].frame.origin.x -= 40; }},
      {"element removed", [](ComicPage& p) { p.elements.erase(p.elements.begin()); }},
      {"panel recoloured", [](ComicPage& p) { p.panels[0].fill_hex = "#D0E0F0"; }},
      {"picture replaced", [](ComicPage& p) { p.placed_images[0].data_b64 = SharedText(png_b64(3, 9)); }},
      {"layer picture replaced", [](ComicPage& p) { p.layers[0].drawing_png_b64 = SharedText(png_b64(5, 2)); }},
      {"paper", [](ComicPage& p) { p.paper_gradient.reset(); }},
  };
  // The page is made once, outside the dpi loop: the second pass starts from the edited page and
  // applies the edits again.
  ComicPage page = make_page();
  for (uint32_t dpi : {72u, 101u}) {
    // Each resolution starts without kept render parts, so its first render has to build them.
    clear_render_cache();
    for (const Edit& edit : edits) {
      edit.apply(page);
      // The kept render comes first and may reuse parts from the previous edit's render. There is
      // no clearing between edits, as stale parts are what the comparison is meant to catch.
      set_caches(true);
      Result<PagePixmap> kept = render_page(page, dpi, fonts(), false);
      set_caches(false);
      Result<PagePixmap> fresh = render_page(page, dpi, fonts(), false);
      // Switched back on before the checks, because a failing ASSERT leaves the function at once
      // and would leave the caches off for later tests.
      set_caches(true);
      ASSERT_TRUE(kept && fresh) << edit.name;
      // Comparing inside EXPECT_TRUE keeps the pixel bytes out of the failure message, and the
      // loop goes on to the next edit.
      EXPECT_TRUE(kept->data == fresh->data) << edit.name << " at " << dpi << " dpi";
    }
  }
  // Equal bytes would also come from caches that never served anything; these counts show that
  // kept parts and partial frames were really used.
  EXPECT_GT(render_cache_stats().hits, 0u);
  EXPECT_GT(glyph_cache_stats().hits, 0u);
  EXPECT_GT(page_frame_stats().partial, 0u);
}

TEST(RenderCaches, SamplePageKeptAndFresh) {
  // A copy of the page, as the sample it comes from is gone after this statement.
  const ComicPage page = build_aerolark_sample().pages[0];
  set_caches(true);
  (void)render_page(page, 72, fonts(), true);
  // The render before this one fills the caches and its result is dropped; this one can draw from
  // what it left.
  Result<PagePixmap> kept = render_page(page, 72, fonts(), true);
  set_caches(false);
  Result<PagePixmap> fresh = render_page(page, 72, fonts(), true);
  set_caches(true);
  ASSERT_TRUE(kept && fresh);
  EXPECT_TRUE(kept->data == fresh->data);
}

// Panel-clip masks are kept for screen renders, but not at print size: an export would hold
// them beside every page it makes.
TEST(RenderCaches, PrintSizeMasksAreNotKept) {
  set_caches(true);
  clear_render_cache();
  // At 300 dpi the page is about 2479 by 3508 pixels; at scale 2 it is 1190 by 1684.
  const RasterSize a4_print = layer_raster_size(595, 842, 300.0f / 72), a4_screen = layer_raster_size(595, 842, 2);
  const Digest print_key{1, 2}, screen_key{3, 4};
  // The mask comes back to the caller even when it is not kept, so a print render can still draw
  // with it.
  auto print = keep_cached_mask(print_key, *CoverageMask::create(a4_print.width, a4_print.height), {});
  auto screen = keep_cached_mask(screen_key, *CoverageMask::create(a4_screen.width, a4_screen.height), {});
  ASSERT_TRUE(print && screen);
  EXPECT_EQ(print->width, a4_print.width);
  EXPECT_EQ(find_cached_mask(print_key), nullptr);
  EXPECT_EQ(find_cached_mask(screen_key), screen);
  clear_render_cache();
}

TEST(PictureCache, BuffersAreKnownByIdentityNotAddress) {
  clear_picture_cache();
  std::shared_ptr<const PagePixmap> first;
  {
    // The block ends the life of both texts before the next buffer is made, so the new one may get
    // the old address. The decoded picture lives on through `first`.
    SharedText a(png_b64(3, 3));
    first = cached_picture(a, PictureText::Base64);
    ASSERT_TRUE(first);
    EXPECT_EQ(cached_picture(a, PictureText::Base64), first);  // the same buffer: kept
    SharedText copy = a;
    EXPECT_EQ(cached_picture(copy, PictureText::Base64), first);
  }
  // A new buffer, whatever address it gets, is decoded for itself.
  SharedText b(png_b64(5, 4));
  std::shared_ptr<const PagePixmap> second = cached_picture(b, PictureText::Base64);
  ASSERT_TRUE(second);
  // The first picture was 3 wide, so a width of 5 shows that the old one was not handed out.
  EXPECT_EQ(second->width, 5u);
  EXPECT_FALSE(cached_picture(SharedText("not a picture"), PictureText::Base64));
  // Another opacity is another raster.
  EXPECT_NE(cached_picture(b, PictureText::Base64, 0.5f), second);
}

}  // namespace
}  // namespace vx
