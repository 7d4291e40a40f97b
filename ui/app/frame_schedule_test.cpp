#include "ui/app/frame_schedule.h"

#include <gtest/gtest.h>

#include "core/model/sample_books.h"
#include "imgui.h"
#include "ui/app/app_test_support.h"

namespace vx {
namespace {

using Clock = FrameSchedule::Clock;
using std::chrono::milliseconds;

TEST(FrameSchedule, InputAtOnceThenDisplayRateUntilTwoFramesMatch) {
  FrameSchedule s(milliseconds(16));
  const Clock::time_point t0 = Clock::time_point{} + std::chrono::hours(1);
  EXPECT_TRUE(s.due(t0));  // the first frame
  s.frame_drawn(t0, 1, false);
  EXPECT_EQ(s.next_frame(), t0 + milliseconds(16));  // nothing to compare with yet
  EXPECT_FALSE(s.due(t0 + milliseconds(15)));
  s.frame_drawn(t0 + milliseconds(16), 2, false);  // changed: one more
  EXPECT_EQ(s.next_frame(), t0 + milliseconds(32));
  s.frame_drawn(t0 + milliseconds(32), 2, false);  // the same twice: asleep
  EXPECT_FALSE(s.next_frame());
  s.draw_at_once();  // an event
  EXPECT_TRUE(s.due(t0 + milliseconds(33)));
  s.frame_drawn(t0 + milliseconds(33), 2, true);  // the same, but a button is held
  EXPECT_EQ(s.next_frame(), t0 + milliseconds(49));
  s.frame_drawn(t0 + milliseconds(49), 2, false);
  EXPECT_FALSE(s.next_frame());
}

// A menu item takes its click on the release and its change shows in the frame after, so the
// frame drawn for the release must not count as the second of two alike.
TEST(FrameSchedule, AFrameDrawnForInputIsNeverTheSecondOfTwoAlike) {
  FrameSchedule s(milliseconds(16));
  const Clock::time_point t0 = Clock::time_point{} + std::chrono::hours(1);
  s.frame_drawn(t0, 5, false);
  s.frame_drawn(t0 + milliseconds(16), 5, false);
  ASSERT_FALSE(s.next_frame());  // asleep
  s.draw_at_once();              // the release
  s.frame_drawn(t0 + milliseconds(500), 5, false);
  EXPECT_EQ(s.next_frame(), t0 + milliseconds(516));  // one more, to show what the input did
  s.frame_drawn(t0 + milliseconds(516), 6, false);
  s.frame_drawn(t0 + milliseconds(532), 6, false);
  EXPECT_FALSE(s.next_frame());
}

TEST(FrameSchedule, TimersWakeASleepingLoopAndLastOneFrame) {
  FrameSchedule s(milliseconds(16));
  const Clock::time_point t0 = Clock::time_point{} + std::chrono::hours(1);
  s.frame_drawn(t0, 7, false);
  s.frame_drawn(t0 + milliseconds(16), 7, false);
  s.wake_at(t0 + milliseconds(4000));
  s.wake_at(t0 + milliseconds(900));  // the earlier one counts
  EXPECT_EQ(s.next_frame(), t0 + milliseconds(900));
  s.frame_drawn(t0 + milliseconds(900), 7, false);
  EXPECT_FALSE(s.next_frame());  // each frame asks again for what it still wants
  s.wake_at(t0 + milliseconds(990));
  s.frame_drawn(t0 + milliseconds(950), 8, false);  // a changed picture: the display's rate
  EXPECT_EQ(s.next_frame(), t0 + milliseconds(966));
}

TEST(FrameSchedule, RefreshRateSetsThePeriod) {
  FrameSchedule s;
  for (auto [hz, us] : {std::pair{144, 6944}, {60, 16666}, {0, 16666}, {-5, 16666}}) {
    s.set_refresh_rate(hz);
    EXPECT_EQ(std::chrono::duration_cast<std::chrono::microseconds>(s.period()).count(), us) << hz;
  }
}

TEST(PictureFingerprint, FollowsWhatIsDrawnAndTheSalt) {
  ImGui::CreateContext();
  ImGuiIO& io = ImGui::GetIO();
  io.IniFilename = nullptr;
  io.DisplaySize = ImVec2(200, 100);
  io.DeltaTime = 1.0f / 60.0f;
  unsigned char* pixels;
  int w, h;
  io.Fonts->GetTexDataAsAlpha8(&pixels, &w, &h);
  auto draw = [](float x, const char* text) {
    ImGui::NewFrame();
    ImGui::GetForegroundDrawList()->AddRectFilled({x, 10}, {x + 20, 30}, IM_COL32(255, 0, 0, 255));
    ImGui::GetForegroundDrawList()->AddText({5, 50}, IM_COL32_WHITE, text);
    ImGui::Render();
    return picture_fingerprint(ImGui::GetDrawData());
  };
  const uint64_t a = draw(10, "ab");
  EXPECT_EQ(draw(10, "ab"), a);
  EXPECT_NE(draw(11, "ab"), a);
  EXPECT_NE(draw(10, "ac"), a);
  draw(10, "ab");
  EXPECT_NE(picture_fingerprint(ImGui::GetDrawData(), 1), a);
  ImGui::DestroyContext();
}

// The editor on the sample book, with the menu of a right click open, falls asleep after a
// few frames: nothing in it keeps the loop drawing.
TEST(FrameLoop, TheEditorFallsAsleep) {
  testing::fresh_settings_dir();
  testing::HeadlessUi ui;
  EditorApp app = ui.make_app();
  app.install_project(build_aerolark_sample(), std::nullopt);
  EXPECT_LT(ui.frames_until_asleep(app), 20);
  ImGuiIO& io = ImGui::GetIO();
  io.MousePos = {600, 400};
  io.MouseDown[1] = true;
  EXPECT_LT(ui.frames_until_asleep(app, 120, [&](int frame) { io.MouseDown[1] = frame == 0; }), 20);
  EXPECT_TRUE(ui.probe.find("+ Speech Balloon"));
}

// While a job runs or the in-place field waits for the keyboard, the loop keeps drawing at the
// display's rate; with none of them it may sleep.
TEST(FrameLoop, RunningJobsAndAPendingFocusKeepItDrawing) {
  testing::fresh_settings_dir();
  testing::HeadlessUi ui;
  EditorApp app = ui.make_app();
  ui.frame(app);
  EXPECT_FALSE(ui.frame(app).commands.in_motion);
  auto [to_export, from_export] = one_shot_channel<ExportOutcome>();
  app.export_rx.emplace(std::move(from_export));
  app.export_running = true;
  EXPECT_TRUE(ui.frame(app).commands.in_motion);
  auto [to_autosave, from_autosave] = one_shot_channel<JobDone>();
  app.autosave_rx.emplace(std::move(from_autosave));
  app.autosave_running = true;
  to_export.send(ExportOutcome{});
  EXPECT_TRUE(ui.frame(app).commands.in_motion);
  to_autosave.send(JobDone{});
  EXPECT_FALSE(ui.frame(app).commands.in_motion);  // both jobs done
  app.inline_edit.frames_to_focus = 2;
  EXPECT_TRUE(ui.frame(app).commands.in_motion);
}

}  // namespace
}  // namespace vx
