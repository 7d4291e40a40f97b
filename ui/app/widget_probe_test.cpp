/*
 * Checks the test tools themselves: a probed window drawn inside the app's frame is clicked by
 * label, and the fake desktop's dialogs are answered from a list.
 */
#include "ui/app/widget_probe.h"

#include <gtest/gtest.h>

#include "ui/app/app_test_support.h"

namespace vx {
namespace {

using testing::HeadlessUi;

TEST(WidgetProbe, ClickPressesTheWidgetOfThatLabelOnceAndSkipsDisabledOnes) {
  HeadlessUi ui;
  EditorApp app = ui.make_app();
  int pressed = 0, disabled_pressed = 0;
  ui.after_update = [&] {
    ImGui::SetNextWindowPos({400, 300});
    ImGui::Begin("probe test");
    if (probed_button("Press me##a")) ++pressed;
    ImGui::BeginDisabled();
    if (probed_button("Not me")) ++disabled_pressed;
    ImGui::EndDisabled();
    ImGui::End();
  };
  // One frame has to be drawn first, so that the probe holds the widgets looked up below.
  ui.frame(app);
  ASSERT_NE(ui.probe.find("Press me"), nullptr);
  EXPECT_FALSE(ui.probe.find("Press me##a")->disabled);
  EXPECT_TRUE(ui.probe.find("Not me")->disabled);
  EXPECT_TRUE(ui.click(app, "Press me"));
  EXPECT_EQ(pressed, 1);
  EXPECT_FALSE(ui.click(app, "Not me"));
  // A label that was not drawn gives false, the same answer as a disabled widget.
  EXPECT_FALSE(ui.click(app, "Nowhere"));
  EXPECT_EQ(disabled_pressed, 0);
}

TEST(FakeDesktop, AnswersDialogsInOrderThenCancels) {
  testing::FakeDesktop fake;
  fake.open_answers = {std::filesystem::path("/a.orrincomic")};
  Desktop d = fake.desktop();
  EXPECT_EQ(d.open_file({}), std::filesystem::path("/a.orrincomic"));
  EXPECT_EQ(d.open_file({}), std::nullopt);
  // The cancelled request is recorded too.
  EXPECT_EQ(fake.open_requests.size(), 2u);
}

}  // namespace
}  // namespace vx
