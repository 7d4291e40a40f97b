#include "ui/canvas/stroke_recording.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "core/export/page_renderer.h"
#include "ui/app/frame_schedule.h"
#include "ui/canvas/canvas_test_support.h"

namespace vx {
namespace {

TEST(PressureModel, FiguresOfTheModel) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float previous;
    double distance, dt;
    std::optional<float> force;
    double setting;
    float expected;
  };
  for (const Case& c : {
           Case{1, 0, 0.016, std::nullopt, 1, 0.55f + 0.45f * 1.25f},  // still pointer: 1.1125
           Case{1, 0, 0.0, std::nullopt, 1, 1.1125f},                  // no time at all: the 4 ms floor
           Case{1, 0, 0.016, 0.0f, 1, 0.55f + 0.45f * 0.3f},           // no force: s held at 0.3
           Case{1, 0, 0.016, 1.0f, 1, 1.0f},
           Case{1, 0, 0.016, 0.5f, 2, 0.55f + 0.45f * 0.3f},
           Case{1, 40, 0.016, std::nullopt, 0, 1.0f},                  // setting 0: always 1
           Case{1, 0, 0.016, 0.2f, 0, 1.0f},
           Case{1, 100, 0.016, std::nullopt, 2, 0.55f + 0.45f * 0.3f},  // fast with setting 2
           Case{0.5f, 16, 0.016, std::nullopt, 1, 0.275f + 0.45f * 0.94f},  // 1 unit/ms: t = 0.94
           Case{1, 0, 0.016, std::nullopt, nan, 1.1125f},                 // a damaged setting acts as 1
       }) {
    EXPECT_NEAR(next_stroke_pressure(c.previous, c.distance, c.dt, c.force, c.setting), c.expected, 1e-5)
        << c.distance << " " << c.setting;
  }
}

TEST(PressureModel, PenForcesThatAreNotFiniteAreIgnoredOthersHeldTo01) {
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_FALSE(usable_pen_force(std::numeric_limits<float>::quiet_NaN()));
  EXPECT_FALSE(usable_pen_force(inf));
  EXPECT_FALSE(usable_pen_force(-inf));
  EXPECT_FALSE(usable_pen_force(std::nullopt));
  EXPECT_EQ(usable_pen_force(2.0f), 1.0f);
  EXPECT_EQ(usable_pen_force(-0.5f), 0.0f);
  EXPECT_EQ(usable_pen_force(0.25f), 0.25f);
}

struct StrokeRecording : testing::CanvasFixture {};

TEST_F(StrokeRecording, APenForceDrivesThePressureAndANanOneFallsBackToSpeed) {
  app.current_tool = Tool::InkPen;
  start_stroke(app, page(), {100, 100});
  auto& s = std::get<DragStroke>(app.drag);
  app.latest_touch_force = 0.0f;
  sample_stroke(app, s, page(), {100, 100});
  EXPECT_FLOAT_EQ(s.points.back().pressure, 0.55f + 0.45f * 0.3f);
  app.latest_touch_force = std::numeric_limits<float>::quiet_NaN();
  sample_stroke(app, s, page(), {100, 100});  // still: the speed model's 1.25
  EXPECT_FLOAT_EQ(s.points.back().pressure, 0.55f * (0.55f + 0.45f * 0.3f) + 0.45f * 1.25f);
  for (const auto& p : s.points) EXPECT_TRUE(std::isfinite(p.pressure));
}

TEST_F(StrokeRecording, TheToolAtReleaseDecidesAndALockMadeMidStrokeDoesNotStopIt) {
  app.current_tool = Tool::InkPen;
  start_stroke(app, page(), {100, 100});
  auto s = std::get<DragStroke>(app.drag);
  sample_stroke(app, s, page(), {150, 120});
  layer().is_locked = true;
  app.current_tool = Tool::MaskBrush;
  commit_stroke(app, s);
  EXPECT_EQ(layer().mask_strokes.size(), 1u);
  EXPECT_TRUE(layer().strokes.empty());
  EXPECT_EQ(app.undo_stack.size(), 1u);
}

// A straight drag at an even speed, its pointer events 8 ms apart (a 125 Hz mouse), drawn as
// the shell's loop draws frames: input at once, the display's rate while the button is held.
// Each frame then sees the pointer move: the recorded pressure is smooth, without the
// sample-to-sample swing of frames that see no motion, and the ink's edges at 300 dpi are
// straight. The default brush: Pressure 1, the speed model.
TEST_F(StrokeRecording, AnEvenDragHasSmoothPressureAndStraightEdgesAt300Dpi) {
  page().width = 400;
  page().height = 120;
  app.fit_requested = true;
  settle();
  app.current_tool = Tool::InkPen;
  app.brush = BrushProfile{};
  ImGuiIO& io = ImGui::GetIO();
  const Vec2 from = screen({40, 60}), to = screen({360, 60});
  constexpr int MOVES = 80;
  const auto gap = std::chrono::milliseconds(8);
  FrameSchedule loop;
  move_to(from);
  auto next_event = ui.clock.t;
  std::vector<StrokePoint> recorded;
  for (int event = 0, guard = 0; (event <= MOVES + 1 || loop.next_frame()) && guard < 1000; ++guard) {
    auto due = loop.next_frame();
    if (event <= MOVES + 1 && (!due || next_event <= *due)) {
      ui.clock.t = next_event;
      if (event == 0) io.MouseDown[0] = true;
      else if (event <= MOVES) move_to(from + (float(event) / MOVES) * (to - from));
      else io.MouseDown[0] = false;
      ++event;
      next_event += gap;
      loop.draw_at_once();
    } else {
      ui.clock.t = std::max(ui.clock.t, *due);
    }
    if (!loop.due(ui.clock.t)) continue;
    ShellFrame f = step();
    if (auto* s = std::get_if<DragStroke>(&app.drag)) recorded = s->points;
    loop.frame_drawn(ui.clock.t, picture_fingerprint(ImGui::GetDrawData(), ui.textures.uploads.size()),
                     f.commands.in_motion || ImGui::IsAnyMouseDown() || toolkit_settling());
  }
  ASSERT_GT(recorded.size(), size_t(MOVES / 2));
  ASSERT_EQ(layer().strokes.size(), 1u);
  for (size_t i = 8; i + 1 < recorded.size(); ++i)
    EXPECT_NEAR(recorded[i + 1].pressure, recorded[i].pressure, 0.01) << i;

  auto pixmap = render_page(page(), 300, app.font_set, true);
  ASSERT_TRUE(pixmap);
  // The ink's thickness in each column of the stroke's middle half, from its coverage.
  std::vector<double> thickness;
  for (uint32_t x = pixmap->width * 3 / 10; x < pixmap->width * 7 / 10; ++x) {
    double ink = 0;
    for (uint32_t y = 0; y < pixmap->height; ++y) ink += pixmap->pixel_premultiplied(x, y).a / 255.0;
    thickness.push_back(ink);
  }
  auto [thinnest, thickest] = std::minmax_element(thickness.begin(), thickness.end());
  EXPECT_GT(*thinnest, 10.0);
  EXPECT_LT(*thickest - *thinnest, 0.5) << *thinnest << " .. " << *thickest;
}

}  // namespace
}  // namespace vx
