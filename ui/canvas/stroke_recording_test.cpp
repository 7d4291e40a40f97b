#include "ui/canvas/stroke_recording.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace vx
