#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "core/model/project_file.h"
#include "ui/app/app_test_support.h"
#include "ui/app/workers.h"

namespace vx {
namespace {

using testing::HeadlessUi;

struct Autosave : ::testing::Test {
  void edit_title(const std::string& title) {
    app.push_undo();
    app.project.title = title;
    app.mark_changed();
  }
  // Frames until the running autosave has reported; the job runs on a real thread.
  void finish_autosave() {
    for (int i = 0; i < 4000 && app.autosave_running; ++i) {
      ui.frame(app);
      if (app.autosave_running) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_FALSE(app.autosave_running);
  }
  std::optional<std::string> draft_title(const std::filesystem::path& path = recovery_file_path()) {
    auto book = load_project(path);
    return book ? std::optional(book->title) : std::nullopt;
  }

  std::filesystem::path settings = testing::fresh_settings_dir();
  HeadlessUi ui;
  EditorApp app = ui.make_app();
};

TEST_F(Autosave, StartsOnlyWhenDueAndAsksForAFrameThen) {
  struct Case {
    const char* name;
    bool dirty, tour, running, banner;
    double seconds;
    bool starts;
  } cases[] = {
      {"clean", false, false, false, false, 600, false},
      {"too soon", true, false, false, false, 14.9, false},
      {"due", true, false, false, false, 15, true},
      {"tour", true, true, false, false, 600, false},
      {"one running", true, false, true, false, 600, false},
      {"banner offers a draft", true, false, false, true, 600, true},  // kept apart first
  };
  for (const auto& c : cases) {
    app.dirty = c.dirty;
    app.tour = c.tour ? std::optional(ScreenshotTour{}) : std::nullopt;
    app.recovery_found = c.banner;
    app.autosave_running = c.running;
    std::optional<OneShotSender<JobDone>> held;  // keeps the pretend job "running"
    if (c.running) {
      auto [tx, rx] = one_shot_channel<JobDone>();
      held.emplace(std::move(tx));
      app.autosave_rx = std::move(rx);
    }
    app.last_autosave = app.now();
    ui.clock.advance(c.seconds);
    ViewportCommands commands;
    maybe_start_autosave(app, commands);
    EXPECT_EQ(app.autosave_running && !c.running, c.starts) << c.name;
    if (c.seconds < 15 && c.dirty) {
      ASSERT_TRUE(commands.repaint_after) << c.name;  // an idle window still autosaves
      EXPECT_NEAR(*commands.repaint_after, 15 - c.seconds, 0.1) << c.name;
    }
    if (c.starts) {
      EXPECT_EQ(app.last_autosave, app.now()) << c.name;
      finish_autosave();
    }
    app.autosave_running = false;
    app.autosave_rx.reset();
  }
  app.tour.reset();
}

TEST_F(Autosave, DraftEqualsTheBookAndStartsAreFifteenSecondsApart) {
  for (int i = 0; i < 40; ++i) {  // 20 s of frames on a book without changes
    ui.clock.advance(0.5);
    ui.frame(app);
  }
  EXPECT_FALSE(std::filesystem::exists(recovery_file_path()));

  edit_title("Harbor Night");
  app.last_autosave = app.now();
  ui.clock.advance(14);
  ui.frame(app);
  EXPECT_FALSE(app.autosave_running);
  ui.clock.advance(1);
  ui.frame(app);
  EXPECT_TRUE(app.autosave_running);
  edit_title("Later");  // after the copy was taken
  finish_autosave();
  // Byte for byte what the project writer makes of the book as it was when the job started.
  auto expected_path = testing::test_files_dir() / "expected.orrincomic";
  ASSERT_TRUE(save_project(app.undo_stack.back(), expected_path));
  auto draft = read_project_bytes(recovery_file_path());
  ASSERT_TRUE(draft) << draft.error();
  EXPECT_EQ(*draft, *read_project_bytes(expected_path));
  EXPECT_EQ(draft_title(), "Harbor Night");

  // The next start comes 15 s after the last start, however long the job took.
  ui.clock.advance(14);
  ui.frame(app);
  EXPECT_FALSE(app.autosave_running);
  ui.clock.advance(1);
  ui.frame(app);
  EXPECT_TRUE(app.autosave_running);
  finish_autosave();
  EXPECT_EQ(draft_title(), "Later");
}

TEST_F(Autosave, AnAutosaveThatLandsAfterASaveLeavesNoStaleDraft) {
  edit_title("Before saving");
  ui.clock.advance(15);
  ui.frame(app);
  ASSERT_TRUE(app.autosave_running);
  // The job's report is held back, so that its draft lands after the save below.
  auto [tx, rx] = one_shot_channel<JobDone>();
  app.autosave_rx = std::move(rx);
  for (int i = 0; i < 4000 && !std::filesystem::exists(recovery_file_path()); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  // What the save action does: the book saved, the draft deleted. Then the job's write lands.
  app.dirty = false;
  auto late = *read_project_bytes(recovery_file_path());
  std::filesystem::remove(recovery_file_path());
  ui.frame(app);
  testing::write_file(recovery_file_path(), late);
  tx.send(JobDone{});
  ui.frame(app);
  EXPECT_FALSE(app.autosave_running);
  EXPECT_FALSE(std::filesystem::exists(recovery_file_path()));
}

TEST_F(Autosave, AJobThatEndsWithoutAWordCountsAsFinished) {
  app.autosave_running = true;
  app.autosave_rx = one_shot_channel<JobDone>().second;  // the sender is gone at once
  ui.frame(app);
  EXPECT_FALSE(app.autosave_running);
  EXPECT_FALSE(app.autosave_rx);
}

// A draft from an earlier run, then an app started as the program would be.
struct DraftAtStart : ::testing::Test {
  void SetUp() override {
    auto draft = ComicProject::create("Draft");
    ASSERT_TRUE(save_project(draft, recovery_file_path()));
  }
  void edits(EditorApp& app, int seconds = 20) {
    for (int i = 0; i < 2 * seconds; ++i) {
      app.push_undo();
      app.project.title = "Edit " + std::to_string(i);
      app.mark_changed();
      ui.clock.advance(0.5);
      ui.frame(app);
    }
    for (int i = 0; i < 4000 && app.autosave_running; ++i) {
      ui.frame(app);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  static std::optional<std::string> title_of(const std::filesystem::path& path) {
    auto book = load_project(path);
    return book ? std::optional(book->title) : std::nullopt;
  }

  std::filesystem::path settings = testing::fresh_settings_dir();
  HeadlessUi ui;
};

TEST_F(DraftAtStart, UnderTheBannerEditsAreAutosavedAndTheFoundDraftStillRestores) {
  EditorApp app = ui.make_app();
  ASSERT_TRUE(app.recovery_found);
  edits(app, 60);
  auto autosaved = title_of(recovery_file_path());
  ASSERT_TRUE(autosaved);
  EXPECT_TRUE(autosaved->starts_with("Edit ")) << *autosaved;
  EXPECT_EQ(title_of(settings / "recovery-kept.orrincomic"), "Draft");  // out of the autosave's way
  ASSERT_TRUE(app.recovery_found);
  ASSERT_TRUE(ui.click(app, "Restore Draft"));  // over unsaved edits: the prompt asks first
  ui.frame(app);
  ui.frame(app);
  ASSERT_TRUE(ui.click(app, "Don't Save##unsaved_discard"));
  EXPECT_EQ(app.project.title, "Draft");
  EXPECT_TRUE(app.dirty);
  EXPECT_FALSE(app.recovery_found);
}

TEST_F(DraftAtStart, NotOfferedBecauseABookWasOpenedIsKeptApart) {
  auto book_path = testing::test_files_dir() / "opened.orrincomic";
  ASSERT_TRUE(save_project(ComicProject::create("Opened"), book_path));
  AppStart start;
  start.startup_file = book_path;
  std::optional<std::string> autosaved;
  {
    EditorApp app = ui.make_app(start);
    EXPECT_FALSE(app.recovery_found);
    edits(app);
    EXPECT_EQ(title_of(settings / "recovery-kept.orrincomic"), "Draft");
    autosaved = title_of(recovery_file_path());  // autosave goes on as usual
    ASSERT_TRUE(autosaved);
    EXPECT_TRUE(autosaved->starts_with("Edit ")) << *autosaved;
  }
  {
    // A second such start moves nothing while the book is unchanged, then keeps the next
    // draft beside the first.
    EditorApp again = ui.make_app(start);
    ui.clock.advance(60);
    ui.frame(again);
    EXPECT_EQ(title_of(recovery_file_path()), autosaved);
    EXPECT_FALSE(std::filesystem::exists(settings / "recovery-kept-2.orrincomic"));
    edits(again);
    EXPECT_EQ(title_of(settings / "recovery-kept.orrincomic"), "Draft");
    EXPECT_EQ(title_of(settings / "recovery-kept-2.orrincomic"), autosaved);
  }
  // A start without a book offers every one of them.
  EditorApp plain = ui.make_app();
  EXPECT_TRUE(plain.recovery_found);
  std::vector<std::filesystem::path> offered = plain.recovery.offered;
  std::sort(offered.begin(), offered.end());
  EXPECT_EQ(offered, (std::vector<std::filesystem::path>{settings / "recovery-kept-2.orrincomic",
                                                         settings / "recovery-kept.orrincomic",
                                                         recovery_file_path()}));
}

}  // namespace
}  // namespace vx
