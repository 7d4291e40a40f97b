/*
 * Table-driven checks of the canvas arithmetic: fitting and scrolling the view, the overlay shapes
 * and the lenient base64 reader. The view tests start from a known zoom and pan, call the function
 * that changes them, then map the page back to the screen with page_screen_rect to see where it
 * landed. The cases sit mostly on limits, where a changed clamp or comparison shows first. No
 * toolkit or window is needed, since the inputs are plain values.
 */
#include "ui/canvas/canvas_geometry.h"

#include <gtest/gtest.h>

#include "core/model/base64.h"

namespace vx {
namespace {

ScreenRect rect(float x, float y, float w, float h) { return {{x, y}, {x + w, y + h}}; }

TEST(CanvasFit, ZoomAndPendingFit) {
  struct Case {
    ScreenRect canvas;
    Vec2 page;
    bool fits;
    float zoom;
  } cases[] = {
      {rect(0, 0, 60, 500), {768, 1152}, false, 0.72f},
      {rect(0, 0, 500, 60), {768, 1152}, false, 0.72f},
      {rect(0, 0, 500, 500), {800, 2400}, true, 0.2f},    // not (500 - 48) / 2400
      {rect(0, 0, 1248, 1248), {400, 400}, true, 2.5f},   // not 3
      {rect(100, 50, 938, 826), {768, 1152}, true, (826 - 48) / 1152.f},
  };
  for (const auto& c : cases) {
    // The pan starts away from zero so that the reset to (0, 0) after a successful fit can be
    // seen.
    CanvasViewState view{0.72f, {30, -4}};
    EXPECT_EQ(fit_page(c.canvas, c.page, view), c.fits);
    EXPECT_FLOAT_EQ(view.zoom, c.zoom);
    if (c.fits) {
      EXPECT_EQ(view.pan, (Vec2{0, 0}));
    }
  }
  // Centred after a fit.
  CanvasViewState view;
  ScreenRect canvas = rect(100, 50, 938, 826);
  fit_page(canvas, {768, 1152}, view);
  ScreenRect page = page_screen_rect(canvas, {768, 1152}, view.zoom, view.pan);
  EXPECT_FLOAT_EQ(page.center().x, canvas.center().x);
  // Height is the tighter side here: (826 - 48) / 1152 is about 0.675 against (938 - 48) / 768,
  // about 1.159. The room above the page is therefore exactly 24, while the sides get more.
  EXPECT_FLOAT_EQ(page.min.y - canvas.min.y, 24);
}

TEST(CanvasScroll, CtrlWheelZoomsAboutThePointer) {
  ScreenRect canvas = rect(200, 46, 938, 826);
  Vec2 page{768, 1152};
  struct Case {
    float dy, zoom_before, zoom_after;
  } cases[] = {{200, 1.0f, 1.35f}, {-200, 1.0f, 0.75f}, {50, 1.0f, 1.125f}, {200, 3.5f, 4.0f}, {-200, 0.22f, 0.2f}};
  // A delta of 50 gives a factor of 1.125, but 200 gives only 1.35 and -200 only 0.75, so one
  // frame's factor is bounded as well as the zoom. The last two cases reach the zoom limits: 3.5 *
  // 1.35 would be 4.725 and 0.22 * 0.75 would be 0.165.
  for (const auto& c : cases) {
    CanvasViewState view{c.zoom_before, {13, -27}};
    Vec2 pointer{500, 300};
    ScreenRect before = page_screen_rect(canvas, page, view.zoom, view.pan);
    // Inverse of page_to_screen: q is the page point under the pointer before the zoom, and it
    // must still be there afterwards.
    Vec2 q = (1 / view.zoom) * (pointer - before.min);
    scroll_canvas(canvas, page, pointer, {0, c.dy}, true, view);
    EXPECT_FLOAT_EQ(view.zoom, c.zoom_after) << c.dy;
    ScreenRect after = page_screen_rect(canvas, page, view.zoom, view.pan);
    Vec2 under = page_to_screen(after, view.zoom, q);
    EXPECT_NEAR(under.x, pointer.x, 1e-3) << c.dy;
    EXPECT_NEAR(under.y, pointer.y, 1e-3) << c.dy;
  }
}

TEST(CanvasScroll, PansOnlyOverTheCanvas) {
  ScreenRect canvas = rect(200, 46, 938, 826);
  struct Case {
    std::optional<Vec2> pointer;
    Vec2 delta;
    bool ctrl;
    Vec2 pan;
  } cases[] = {
      {Vec2{500, 300}, {0, 50}, false, {0, 50}},
      {Vec2{500, 300}, {-50, 0}, true, {-50, 0}},  // Ctrl with a sideways scroll pans
      {Vec2{199, 300}, {0, 50}, false, {0, 0}},    // outside
      {Vec2{200, 46}, {0, 50}, false, {0, 50}},    // the edge counts
      {Vec2{500, 300}, {0.3f, 0.1f}, false, {0, 0}},
      {std::nullopt, {0, 50}, false, {0, 0}},      // no pointer: (0, 0), outside
  };
  for (const auto& c : cases) {
    CanvasViewState view{1.0f, {}};
    scroll_canvas(canvas, {768, 1152}, c.pointer, c.delta, c.ctrl, view);
    EXPECT_EQ(view.pan, c.pan);
    EXPECT_FLOAT_EQ(view.zoom, 1.0f);
  }
}

TEST(CanvasOverlays, ReferencePictureRectangleAndAlpha) {
  ScreenRect page = rect(100, 100, 400, 600);
  EXPECT_EQ(reference_rect(page, GuideCorner::TopLeft, 0.5), rect(100, 100, 200, 300));
  EXPECT_EQ(reference_rect(page, GuideCorner::TopRight, 0.5), rect(300, 100, 200, 300));
  EXPECT_EQ(reference_rect(page, GuideCorner::BottomLeft, 0.5), rect(100, 400, 200, 300));
  // The scale is raised to 0.2, giving 80 by 120, and the rectangle is set back from the far
  // corner (500, 700) to (420, 580).
  EXPECT_EQ(reference_rect(page, GuideCorner::BottomRight, 0.05), rect(420, 580, 80, 120));  // 0.2 at least
  EXPECT_EQ(reference_rect(page, GuideCorner::FullPage, 0.3), page);
  // The product is cut, not rounded: 0.95 * 255 = 242.25 gives 242, and 0.5 * 255 = 127.5 gives
  // 127.
  EXPECT_EQ(reference_alpha(1.0), 242);
  EXPECT_EQ(reference_alpha(0.0), 25);
  EXPECT_EQ(reference_alpha(0.5), 127);
}

TEST(CanvasOverlays, GridLinesAndRays) {
  EXPECT_EQ(grid_positions(0, 96, 32), (std::vector<float>{32, 64}));  // none on the page edge
  EXPECT_EQ(grid_positions(10, 75, 32), (std::vector<float>{42, 74}));
  EXPECT_TRUE(grid_positions(0, 100, 0).empty());
  EXPECT_EQ(vanishing_ray_count(5), 12u);
  EXPECT_EQ(vanishing_ray_count(24), 24u);
  EXPECT_EQ(vanishing_ray_count(100), 36u);
}

TEST(CanvasOverlays, LenientBase64) {
  std::vector<uint8_t> bytes = {0x89, 'P', 'N', 'G', 0, 1, 2, 254, 255};
  std::string text = base64_encode(bytes);
  EXPECT_EQ(decode_base64_lenient(text), bytes);
  std::string noisy;
  for (char c : text) noisy += std::string(1, c) + " \n-";
  EXPECT_EQ(decode_base64_lenient(noisy), bytes);
  EXPECT_EQ(decode_base64_lenient("TWFu=TWFu"), (std::vector<uint8_t>{'M', 'a', 'n'}));  // stops at '='
  // Three characters carry 18 bits: two whole bytes, with the last two bits dropped.
  EXPECT_EQ(decode_base64_lenient("TWE"), (std::vector<uint8_t>{'M', 'a'}));
  EXPECT_TRUE(decode_base64_lenient("").empty());
}

}  // namespace
}  // namespace vx
