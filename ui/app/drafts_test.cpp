#include "ui/app/drafts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "core/model/project_file.h"
#include "ui/app/app_test_support.h"
#include "ui/app/workers.h"

namespace vx {
namespace {

using testing::HeadlessUi;

std::optional<std::string> title_of(const std::filesystem::path& path) {
  auto book = load_project(path);
  return book ? std::optional(book->title) : std::nullopt;
}

void write_book(const std::filesystem::path& path, const std::string& title) {
  ASSERT_TRUE(save_project(ComicProject::create(title), path).has_value()) << path;
}

void set_age(const std::filesystem::path& path, int minutes_ago) {
  std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() -
                                             std::chrono::minutes(minutes_ago));
}

struct Drafts : ::testing::Test {
  void edit(EditorApp& app, const std::string& title) {
    app.push_undo();
    app.project.title = title;
    app.mark_changed();
  }
  // One autosave of the app, waited for, without drawing a frame.
  void autosave(EditorApp& app) {
    app.last_autosave = app.now() - std::chrono::seconds(15);
    ViewportCommands commands;
    maybe_start_autosave(app, commands);
    ASSERT_TRUE(app.autosave_running);
    ASSERT_TRUE(app.autosave_rx);
    app.autosave_rx->future.wait_for(std::chrono::seconds(20));
    poll_autosave(app);
    ASSERT_FALSE(app.autosave_running);
  }

  std::filesystem::path settings = testing::fresh_settings_dir();
  HeadlessUi ui;
};

TEST(DraftNames, SlotsAndKeptDraftsOnly) {
  EXPECT_EQ(draft_slot_name(1), "recovery.orrincomic");
  EXPECT_EQ(draft_slot_name(3), "recovery-3.orrincomic");
  EXPECT_EQ(kept_draft_name(1), "recovery-kept.orrincomic");
  EXPECT_EQ(kept_draft_name(2), "recovery-kept-2.orrincomic");
  for (const char* yes : {"recovery.orrincomic", "recovery-12.orrincomic", "recovery-kept.orrincomic",
                          "recovery-kept-2.orrincomic"})
    EXPECT_TRUE(is_draft_name(yes)) << yes;
  for (const char* no : {"recovery.orrincomic.lock", "recovery-.orrincomic", "recovery-x.orrincomic",
                         "recovery-kept-.orrincomic", "recovery.json", "prefs.json", "Recovery.orrincomic"})
    EXPECT_FALSE(is_draft_name(no)) << no;
}

TEST_F(Drafts, AKeptDraftIsOfferedAtTheNextStartNewestFirstAndDismissRemovesOnlyIt) {
  write_book(settings / "recovery-kept.orrincomic", "Older");
  write_book(settings / "recovery-kept-2.orrincomic", "Newer");
  set_age(settings / "recovery-kept.orrincomic", 30);
  set_age(settings / "recovery-kept-2.orrincomic", 10);
  EditorApp app = ui.make_app();
  ASSERT_TRUE(app.recovery_found);
  EXPECT_EQ(app.recovery.offered, (std::vector<std::filesystem::path>{settings / "recovery-kept-2.orrincomic",
                                                                      settings / "recovery-kept.orrincomic"}));
  ASSERT_TRUE(ui.click(app, "Dismiss"));
  EXPECT_FALSE(std::filesystem::exists(settings / "recovery-kept-2.orrincomic"));
  EXPECT_TRUE(std::filesystem::exists(settings / "recovery-kept.orrincomic"));
  ASSERT_TRUE(app.recovery_found);  // the next one

  ui.frame(app);
  ASSERT_TRUE(ui.click(app, "Restore Draft"));
  EXPECT_EQ(app.project.title, "Older");
  EXPECT_FALSE(app.recovery_found);
  EXPECT_TRUE(std::filesystem::exists(settings / "recovery-kept.orrincomic"));  // until it is saved

  auto saved = testing::test_files_dir() / "older.orrincomic";
  ui.desktop.save_answers.push_back(saved);
  app.save();
  EXPECT_EQ(title_of(saved), "Older");
  EXPECT_FALSE(std::filesystem::exists(settings / "recovery-kept.orrincomic"));
}

// A draft restored and autosaved again unchanged, run after run, is kept once.
TEST_F(Drafts, ADraftRestoredAndLeftUnchangedIsNotKeptTwice) {
  const auto kept = settings / "recovery-kept.orrincomic";
  write_book(kept, "Night Shift");
  {
    EditorApp first = ui.make_app();
    restore_offered_draft(first);
    ASSERT_EQ(first.project.title, "Night Shift");
    autosave(first);  // the restored book, as it was
  }
  EditorApp second = ui.make_app();
  EXPECT_EQ(second.recovery.offered.size(), 2u);
  edit(second, "Other Work");
  autosave(second);
  EXPECT_EQ(title_of(recovery_file_path()), "Other Work");
  EXPECT_EQ(title_of(kept), "Night Shift");
  EXPECT_FALSE(std::filesystem::exists(settings / "recovery-kept-2.orrincomic"));
  EXPECT_EQ(second.recovery.offered, std::vector<std::filesystem::path>{kept});
}

TEST_F(Drafts, TheDraftOpenedAsABookStaysAndIsNeverAutosavedOver) {
  write_book(recovery_file_path(), "The Draft Itself");
  AppStart start;
  start.startup_file = recovery_file_path();
  EditorApp app = ui.make_app(start);
  EXPECT_EQ(app.project.title, "The Draft Itself");
  edit(app, "Edited");
  autosave(app);
  EXPECT_EQ(title_of(recovery_file_path()), "The Draft Itself");  // the book's file, untouched
  EXPECT_EQ(title_of(settings / "recovery-2.orrincomic"), "Edited");
  EXPECT_FALSE(std::filesystem::exists(settings / "recovery-kept.orrincomic"));

  // Saving it writes the book's own file and leaves it there.
  app.save();
  EXPECT_EQ(title_of(recovery_file_path()), "Edited");
  EXPECT_FALSE(std::filesystem::exists(settings / "recovery-2.orrincomic"));
}

TEST_F(Drafts, TwoRunningCopiesKeepTwoDraftsAndALaterStartOffersThoseNoCopyHolds) {
  {
    EditorApp a = ui.make_app();
    EditorApp b = ui.make_app();
    edit(a, "Copy A");
    edit(b, "Copy B");
    autosave(a);
    autosave(b);
    edit(a, "Copy A again");
    autosave(a);
    EXPECT_EQ(title_of(recovery_file_path()), "Copy A again");
    EXPECT_EQ(title_of(settings / "recovery-2.orrincomic"), "Copy B");

    EditorApp while_they_run = ui.make_app();
    EXPECT_FALSE(while_they_run.recovery_found);  // both drafts are held
  }
  EditorApp later = ui.make_app();
  std::vector<std::filesystem::path> offered = later.recovery.offered;
  std::sort(offered.begin(), offered.end());
  EXPECT_EQ(offered,
            (std::vector<std::filesystem::path>{settings / "recovery-2.orrincomic", recovery_file_path()}));
}

// The settings folder emptied under a running copy: its lock went with it, and a copy started
// since has the first name.
TEST_F(Drafts, ACopyWhoseLockWasRemovedTakesAnotherName) {
  EditorApp a = ui.make_app();
  std::filesystem::remove_all(settings);
  EditorApp b = ui.make_app();
  edit(b, "Copy B");
  autosave(b);
  edit(a, "Copy A");
  autosave(a);
  EXPECT_EQ(title_of(recovery_file_path()), "Copy B");
  EXPECT_EQ(title_of(settings / "recovery-2.orrincomic"), "Copy A");
}

TEST_F(Drafts, ASignalWritesTheDraftOfAnUnsavedBookThenCloses) {
  struct Case {
    bool unsaved, prompt_up;
  } cases[] = {{true, false}, {true, true}, {false, false}};
  for (const auto& c : cases) {
    std::filesystem::remove(recovery_file_path());
    EditorApp app = ui.make_app();
    if (c.unsaved) edit(app, "Unsaved");
    if (c.prompt_up) app.pending_action = PendingAction::Close;
    ShellFrame frame;
    end_by_signal(app, frame.commands);
    EXPECT_TRUE(frame.commands.close);
    EXPECT_TRUE(app.close_confirmed);
    EXPECT_FALSE(app.pending_action);
    auto draft = load_project(recovery_file_path());
    EXPECT_EQ(draft.has_value(), c.unsaved);
    if (draft) {
      EXPECT_EQ(*draft, app.project);
    }
    ShellFrame close;
    close.close_requested = true;
    EXPECT_FALSE(ui.frame(app, close).commands.cancel_close) << "the close it asked for passes";
  }
}

}  // namespace
}  // namespace vx
