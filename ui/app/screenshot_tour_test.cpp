#include "ui/app/screenshot_tour.h"

#include <gtest/gtest.h>

#include "core/export/decode_image.h"
#include "core/model/file_read.h"
#include "core/model/project_file.h"
#include "ui/app/app_test_support.h"

namespace vx {
namespace {

using testing::HeadlessUi;

// What the tour's app showed when each screenshot was asked for.
struct View {
  std::string title;
  bool tools_on_right, layouts, balloons, bookshelf, exporting;
};

struct TourRun {
  std::vector<View> views;
  std::vector<size_t> request_frames;  // frame numbers of the screenshot commands
  bool closed = false;
  size_t frames = 0;
};

// Drives frames as the shell would: an image follows each screenshot command one frame later
// (when `deliver`), and the run ends at the close command.
TourRun run_tour(HeadlessUi& ui, EditorApp& app, bool deliver, std::vector<uint8_t> pixels = std::vector<uint8_t>(4 * 3 * 4, 200)) {
  TourRun run;
  ShellFrame next;
  for (; run.frames < 2000 && !run.closed; ++run.frames) {
    ShellFrame done = ui.frame(app, std::move(next));
    next = ShellFrame{};
    if (done.commands.screenshot) {
      run.request_frames.push_back(run.frames);
      run.views.push_back({app.project.title, app.tools_on_right, app.show_layouts, app.show_balloons,
                           app.show_bookshelf, app.show_export});
      if (deliver) next.screenshot = ShellImage{4, 3, pixels};
    }
    EXPECT_TRUE(done.commands.repaint_after || done.commands.close) << "an idle shell would stop the tour";
    // A change made in the last view must not hold the close up behind the prompt.
    if (run.request_frames.size() == 6) app.dirty = true;
    run.closed = done.commands.close;
  }
  if (run.closed) {  // the close command comes back as the next frame's close request
    ShellFrame close;
    close.close_requested = true;
    run.closed = !ui.frame(app, std::move(close)).commands.cancel_close;
  }
  return run;
}

struct Tour : ::testing::Test {
  EditorApp make(std::filesystem::path folder, std::optional<std::filesystem::path> startup = {}) {
    AppStart start;
    start.screenshot_dir = folder;
    start.startup_file = startup;
    return ui.make_app(start);
  }
  std::filesystem::path folder(const char* name) {
    auto dir = testing::test_files_dir() / name;
    std::filesystem::remove_all(dir);
    return dir;
  }
  std::filesystem::path settings = testing::fresh_settings_dir();
  HeadlessUi ui;
};

TEST_F(Tour, SixViewsSixFilesThenItClosesWithoutWritingPreferences) {
  // A start-up file once made the tour overwrite the user's preferences.
  auto book = testing::test_files_dir() / "start.orrincomic";
  ASSERT_TRUE(save_project(ComicProject::create("Start"), book));
  auto dir = folder("shots");
  EditorApp app = make(dir, book);

  TourRun run = run_tour(ui, app, true);
  ASSERT_TRUE(run.closed);
  EXPECT_FALSE(app.tour.has_value());
  EXPECT_FALSE(app.pending_action.has_value()) << "no unsaved-changes prompt";
  ASSERT_EQ(run.views.size(), 6u);
  EXPECT_EQ(run.request_frames[0], 4u) << "four frames of waiting first";
  for (size_t i = 1; i < 6; ++i) EXPECT_EQ(run.request_frames[i] - run.request_frames[i - 1], 7u);

  EXPECT_EQ(run.views[0].title, "Start");
  EXPECT_EQ(run.views[1].title, "The Last Delivery");
  EXPECT_TRUE(run.views[1].tools_on_right);
  EXPECT_FALSE(run.views[2].tools_on_right);
  EXPECT_EQ(run.views[2].title, "Aerolark");
  EXPECT_TRUE(run.views[2].layouts);
  EXPECT_TRUE(run.views[3].balloons && !run.views[3].layouts);
  EXPECT_TRUE(run.views[4].bookshelf && !run.views[4].balloons);
  EXPECT_TRUE(run.views[5].exporting && !run.views[5].bookshelf);

  for (const char* name : SMOKE_SCREENSHOT_FILES) {
    auto bytes = read_regular_file(dir / name, 1 << 20);
    ASSERT_TRUE(bytes.has_value()) << name;
    auto img = decode_image_bytes(std::span(reinterpret_cast<const uint8_t*>(bytes->data()), bytes->size()));
    ASSERT_TRUE(img.has_value()) << name;
    EXPECT_EQ(img->width, 4u);
    EXPECT_EQ(img->height, 3u);
  }
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 6);
  EXPECT_FALSE(std::filesystem::exists(settings / "prefs.json"));
  EXPECT_FALSE(std::filesystem::exists(settings / "recovery.orrincomic"));
}

TEST_F(Tour, ScreenshotsThatNeverComeOrCannotBeWrittenDoNotStopIt) {
  auto dir = folder("never");
  EditorApp app = make(dir);
  TourRun run = run_tour(ui, app, false);
  EXPECT_TRUE(run.closed) << "waits are bounded";
  EXPECT_EQ(run.views.size(), 6u);
  EXPECT_TRUE(std::filesystem::is_empty(dir));

  // Too little pixel data, and a folder that cannot exist: no files, the tour still ends.
  EditorApp short_data = make(dir);
  EXPECT_TRUE(run_tour(ui, short_data, true, std::vector<uint8_t>(7, 0)).closed);
  EXPECT_TRUE(std::filesystem::is_empty(dir));
  auto blocked = testing::test_files_dir() / "a_file";
  testing::write_file(blocked, "x");
  EditorApp unwritable = make(blocked / "shots");
  EXPECT_TRUE(run_tour(ui, unwritable, true).closed);
}

}  // namespace
}  // namespace vx
