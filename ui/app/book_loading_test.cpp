#include "ui/app/book_loading.h"

#include <future>

#include <gtest/gtest.h>

#include "core/model/project_file.h"
#include "ui/app/app_test_support.h"
#include "ui/app/chrome.h"
#include "ui/app/editor_app.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

// A reader held until the test lets it go: a book that takes as long as the test likes.
struct HeldReader {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  BookLoader loader() {
    auto wait = released;
    return [wait](const fs::path& path) {
      wait.wait();
      return load_project(path);
    };
  }
};

struct BookLoading : ::testing::Test {
  fs::path settings = testing::fresh_settings_dir();
  fs::path dir = [] {
    auto d = testing::test_files_dir() / "book_loading";
    fs::remove_all(d);
    fs::create_directories(d);
    return d;
  }();
  testing::HeadlessUi ui;
  EditorApp app = ui.make_app();
  HeldReader reader;

  void SetUp() override { app.book_loader = reader.loader(); }
  // Frames until the jobs have reported; the reader runs on a real thread.
  void frames_until_read() {
    for (int i = 0; i < 2000 && (app.book_load || app.shelf_scan); ++i) {
      ui.frame(app);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(app.book_load || app.shelf_scan);
  }
  std::string status() { return app.status ? app.status->text : ""; }
};

// While a book is read the window keeps drawing frames, says what it reads, and can be
// closed; once read, the book opens as before.
TEST_F(BookLoading, OpenReadsOnAWorkerWhileTheWindowAnswers) {
  auto story = dir / "story.orrincomic";
  ASSERT_TRUE(save_project(ComicProject::create("Story"), story));
  std::string before = app.project.title;
  app.open_project(story);
  EXPECT_EQ(status(), "Opening story.orrincomic…");
  for (int i = 0; i < 3; ++i) ui.frame(app);
  EXPECT_EQ(app.project.title, before);
  ui.clock.advance(10);  // longer than a message stays: this one stays while the book is read
  ui.frame(app);
  EXPECT_EQ(status(), "Opening story.orrincomic…");
  ShellFrame closing;
  closing.close_requested = true;
  ShellFrame answered = ui.frame(app, std::move(closing));
  EXPECT_TRUE(close_outcome(true, answered.commands).end_now);  // nothing unsaved: it may close

  reader.release.set_value();
  frames_until_read();
  EXPECT_EQ(app.project.title, "Story");
  EXPECT_EQ(app.current_path, story);
  EXPECT_EQ(status(), "Opened comic book");
  EXPECT_EQ(load_prefs().recent_files.front(), story);
}

// A heavy book named on the command line: the window comes up on the sample and answers,
// and the book replaces it once read.
TEST(BookLoadingAtStart, TheStartupBookIsReadWhileTheWindowAnswers) {
  testing::fresh_settings_dir();
  auto story = testing::test_files_dir() / "startup_story.orrincomic";
  ASSERT_TRUE(save_project(ComicProject::create("Story"), story));
  HeldReader reader;
  testing::HeadlessUi ui;
  AppStart start;
  start.startup_file = story;
  start.book_loader = reader.loader();
  EditorApp app = ui.make_app(start);
  EXPECT_EQ(app.project.title, "Aerolark");
  ASSERT_TRUE(app.status);
  EXPECT_EQ(app.status->text, "Opening startup_story.orrincomic…");
  for (int i = 0; i < 3; ++i) ui.frame(app);
  reader.release.set_value();
  for (int i = 0; i < 2000 && app.book_load; ++i) {
    ui.frame(app);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(app.project.title, "Story");
  EXPECT_EQ(app.current_path, story);
  EXPECT_FALSE(app.status);  // a start-up book opens without a word, as before
  EXPECT_EQ(load_prefs().recent_files.front(), story);
}

// Changes made while the book was read are not thrown away without the question.
TEST_F(BookLoading, ChangesMadeMeanwhileAreAskedAbout) {
  auto story = dir / "story.orrincomic";
  ASSERT_TRUE(save_project(ComicProject::create("Story"), story));
  app.open_project(story);
  app.add_page();
  std::string title = app.project.title;
  reader.release.set_value();
  frames_until_read();
  EXPECT_EQ(app.project.title, title);
  EXPECT_EQ(app.pending_action, PendingAction::Open);
  ASSERT_TRUE(app.pending_book);
  EXPECT_EQ(app.pending_book->project.title, "Story");
}

// A slow Library scan: the window answers meanwhile and says nothing of an empty shelf.
TEST_F(BookLoading, TheLibraryIsReadOnAWorker) {
  std::promise<void> release;
  auto released = release.get_future().share();
  app.shelf_scanner = [released](const fs::path& folder) {
    released.wait();
    return scan_bookshelf_folder(folder);
  };
  ASSERT_TRUE(save_project(ComicProject::create("Shelved"), books_dir() / "a.orrincomic"));
  app.refresh_bookshelf();
  app.show_bookshelf = true;
  for (int i = 0; i < 3; ++i) ui.frame(app);
  EXPECT_EQ(status(), "Reading the books of the Library…");
  EXPECT_NE(ui.probe.find("+ Blank Comic"), nullptr);  // the window is drawn, and answers
  EXPECT_EQ(ui.probe.find("empty shelf hint"), nullptr);
  release.set_value();
  frames_until_read();
  ASSERT_EQ(app.bookshelf_entries.size(), 1u);
  EXPECT_EQ(app.bookshelf_entries[0].project.title, "Shelved");
}

// The Library keeps what its cards show; opening a card reads the whole book again.
TEST_F(BookLoading, TheLibraryHoldsWhatItShowsAndOpensTheWholeBook) {
  ComicProject book = ComicProject::create("Heavy");
  VectorStroke stroke;
  stroke.points = {{1, 2, 0.5}, {3, 4, 0.5}};
  book.pages[0].layers[0].strokes.push_back(stroke);
  auto shelved = books_dir() / (book.id.to_string() + ".orrincomic");
  ASSERT_TRUE(save_project(book, shelved));
  app.refresh_bookshelf();
  frames_until_read();
  ASSERT_EQ(app.bookshelf_entries.size(), 1u);
  EXPECT_EQ(app.bookshelf_entries[0].project.title, "Heavy");
  EXPECT_TRUE(app.bookshelf_entries[0].project.pages[0].layers[0].strokes.empty());

  reader.release.set_value();
  app.show_bookshelf = true;
  ui.frame(app);
  ASSERT_TRUE(ui.click(app, "Open##shelf0"));
  frames_until_read();
  EXPECT_EQ(app.project.id, book.id);
  EXPECT_EQ(app.project.pages[0].layers[0].strokes.size(), 1u);
  EXPECT_EQ(app.current_path, shelved);
  EXPECT_FALSE(app.show_bookshelf);

  // With unsaved changes the question comes first, and the whole book waits behind it.
  app.add_page();
  app.show_bookshelf = true;
  ui.frame(app);
  ASSERT_TRUE(ui.click(app, "Open##shelf0"));
  frames_until_read();
  EXPECT_EQ(app.project.pages.size(), book.pages.size() + 1);
  EXPECT_EQ(app.pending_action, PendingAction::Open);
  ASSERT_TRUE(app.pending_book);
  EXPECT_EQ(app.pending_book->project.pages[0].layers[0].strokes.size(), 1u);
}

// A heavy recovery draft: the window answers while it is read, then the draft lands as
// Restore installs it.
struct DraftRestoring : ::testing::Test {
  fs::path draft = testing::fresh_settings_dir() / "recovery.orrincomic";
  bool saved = save_project(ComicProject::create("Night Shift"), draft).has_value();
  testing::HeadlessUi ui;
  HeldReader reader;
  EditorApp app = ui.make_app([this] {
    AppStart start;
    start.book_loader = reader.loader();
    return start;
  }());

  void frames_until_read() {
    for (int i = 0; i < 2000 && app.book_load; ++i) {
      ui.frame(app);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_FALSE(app.book_load);
  }
};

TEST_F(DraftRestoring, TheDraftIsReadOnAWorkerWhileTheWindowAnswers) {
  ASSERT_TRUE(saved);
  ASSERT_TRUE(app.recovery_found);
  ASSERT_TRUE(ui.click(app, "Restore Draft"));
  for (int i = 0; i < 3; ++i) ui.frame(app);
  EXPECT_EQ(app.project.title, "Aerolark");
  EXPECT_EQ(ui.probe.find("Restore Draft"), nullptr);
  ASSERT_TRUE(app.status);
  EXPECT_EQ(app.status->text, "Opening recovery.orrincomic…");
  ShellFrame closing;
  closing.close_requested = true;
  EXPECT_TRUE(close_outcome(true, ui.frame(app, std::move(closing)).commands).end_now);

  reader.release.set_value();
  frames_until_read();
  EXPECT_EQ(app.project.title, "Night Shift");
  EXPECT_FALSE(app.current_path);
  EXPECT_TRUE(app.dirty);
  ASSERT_TRUE(app.recovery.restored);
  EXPECT_EQ(app.recovery.restored->file, draft);  // a save removes it
  EXPECT_FALSE(app.status);
}

// Changes made while the draft was read bring the question back; the draft read waits
// behind it and is not read again.
TEST_F(DraftRestoring, ChangesMadeMeanwhileAreAskedAbout) {
  ASSERT_TRUE(saved);
  ASSERT_TRUE(ui.click(app, "Restore Draft"));
  app.add_page();
  reader.release.set_value();
  frames_until_read();
  EXPECT_EQ(app.project.title, "Aerolark");
  EXPECT_EQ(app.pending_action, PendingAction::RestoreDraft);
  fs::remove(draft);
  app.pending_action.reset();  // what the prompt's "Don't Save" does before carrying it out
  restore_recovery_draft(app);
  EXPECT_EQ(app.project.title, "Night Shift");
  EXPECT_TRUE(app.dirty);
  ASSERT_TRUE(app.recovery.restored);
  EXPECT_EQ(app.recovery.restored->file, draft);
}

}  // namespace
}  // namespace vx
