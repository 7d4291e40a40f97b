/*
 * Drives the bookshelf window through a headless UI, clicking buttons by their labels and then
 * checking the app's state and the labels the probe recorded. The fixture gives each test a fresh
 * settings folder and an app with the shelf already open. Books are written as real files and
 * reach the lists either through the window's own folder scan or by assigning a scan's result to
 * the app. Frames are drawn by hand, so a change made directly to the app shows in the probe only
 * after another frame.
 */
#include "ui/windows/bookshelf.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "core/model/bookshelf.h"
#include "core/model/project_file.h"
#include "ui/app/app_test_support.h"

namespace vx {
namespace {

using testing::HeadlessUi;

struct Bookshelf : ::testing::Test {
  void SetUp() override {
    app.show_bookshelf = true;
    // Draws the window once, so that the probe already knows its widgets when a test begins.
    ui.frame(app);
  }
  // Clicks, then draws one more frame so the probe shows the result.
  bool click(std::string_view label) {
    bool ok = ui.click(app, label);
    ui.frame(app);
    return ok;
  }
  std::filesystem::path folder(const char* name) {
    auto dir = testing::test_files_dir() / name;
    // Emptied first, because files left by an earlier run would be scanned as extra books.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
  }
  static ComicProject book(const char* title, size_t pages = 1) {
    ComicProject b = ComicProject::create(title);
    // Can only shrink the new book: asking for more pages than it has leaves it as created, and 0
    // gives a book without pages.
    b.pages.resize(std::min(pages, b.pages.size()));
    return b;
  }

  // The shelf cards' Open buttons (the top bar has an Open of its own).
  size_t shelf_open_buttons() const {
    return std::ranges::count_if(ui.probe.widgets,
                                 [](const ProbedWidget& w) { return w.label.starts_with("Open##shelf"); });
  }

  // Members are initialised in the order they are declared, so the settings folder is fresh before
  // the app is made, and ui exists before make_app is called on it.
  std::filesystem::path settings = testing::fresh_settings_dir();
  HeadlessUi ui;
  EditorApp app = ui.make_app();
};

TEST_F(Bookshelf, BackupScanListsRepeatsOnceFlagsSharedIdsAndRestoresCopies) {
  auto dir = folder("backup");
  ComicProject harbor = book("Harbor");
  ASSERT_TRUE(save_project(harbor, dir / "a.orrincomic"));
  std::filesystem::copy_file(dir / "a.orrincomic", dir / "b.orrincomic");  // byte-identical
  // JSON cut off in the middle, which cannot be parsed.
  testing::write_file(dir / "c.orrincomic", "{\"schemaVersion\": 1, \"id\":");
  ComicProject twin = harbor;  // same id, other content
  twin.title = "Harbor II";
  ASSERT_TRUE(save_project(twin, dir / "d.orrincomic"));

  // The answer is queued before the click, since the click is what opens the folder picker.
  ui.desktop.folder_answers.push_back(dir);
  ASSERT_TRUE(click("Restore Backup Folder..."));
  // Four files, two rows: a and d are listed, b is skipped as a repeat of a, and c as unreadable.
  ASSERT_EQ(app.backup_entries.size(), 2u);
  // Both books that share the id carry the flag, not just the second one found.
  EXPECT_NE(ui.probe.find("Harbor (1 pages) [Conflict ID]"), nullptr);
  EXPECT_NE(ui.probe.find("Harbor II (1 pages) [Conflict ID]"), nullptr);
  EXPECT_NE(ui.probe.find("Skipped duplicate/corrupt: b.orrincomic, c.orrincomic"), nullptr);

  ASSERT_TRUE(click("Restore Copy##backup0"));
  EXPECT_EQ(app.project.title, "Harbor (Restored)");
  // The copy gets an id of its own and no path, so it is tied neither to the original book nor to
  // the backup file.
  EXPECT_NE(app.project.id, harbor.id);
  EXPECT_FALSE(app.current_path.has_value());
  EXPECT_FALSE(app.dirty);
  EXPECT_FALSE(app.show_bookshelf);

  // Cancelling the folder picker keeps the last scan.
  app.show_bookshelf = true;
  // Restoring closed the shelf, so it must be drawn again before its button can be clicked.
  ui.frame(app);
  ASSERT_TRUE(click("Restore Backup Folder..."));
  EXPECT_EQ(app.backup_entries.size(), 2u);
}

TEST_F(Bookshelf, ShelfCardsSearchAndTheEmptyShelf) {
  EXPECT_NE(ui.probe.find("empty shelf hint"), nullptr);
  auto dir = folder("shelf");
  ASSERT_TRUE(save_project(book("Harbor"), dir / "1.orrincomic"));
  std::filesystem::copy_file(dir / "1.orrincomic", dir / "2.orrincomic");
  ASSERT_TRUE(save_project(book("Empty", 0), dir / "3.orrincomic"));
  // Sets the list directly, without going through the app's own shelf scan.
  app.bookshelf_entries = scan_bookshelf_folder(dir).entries;
  ui.frame(app);
  EXPECT_EQ(shelf_open_buttons(), 2u) << "byte-identical files are one book";
  EXPECT_EQ(ui.probe.count("+ Copy Page 1 into Current"), 1u) << "a book without pages has only Open";
  EXPECT_EQ(ui.probe.find("empty shelf hint"), nullptr);

  // Surrounding spaces and letter case do not count: this still finds "Harbor" and leaves out
  // "Empty".
  app.bookshelf_search = "  HARB ";
  ui.frame(app);
  ui.frame(app);
  EXPECT_EQ(shelf_open_buttons(), 1u);
  app.bookshelf_search = "nothing like it";
  ui.frame(app);
  ui.frame(app);
  EXPECT_EQ(shelf_open_buttons(), 0u);
  EXPECT_EQ(ui.probe.find("empty shelf hint"), nullptr);

  app.bookshelf_search.clear();
  ui.frame(app);
  ASSERT_TRUE(click("Open##shelf0"));
  EXPECT_EQ(app.project.title, "Harbor");
  // Entry 0 comes from the first of the two identical files. Unlike a restored copy, an opened
  // book keeps the path of its file.
  EXPECT_EQ(app.current_path, dir / "1.orrincomic");
}

TEST_F(Bookshelf, UnsavedWorkIsReplacedOnlyThroughThePrompt) {
  app.project.title = "Work";
  app.mark_changed();
  // The click itself succeeds, but the unsaved book stays and the blank one waits behind the
  // prompt.
  ASSERT_TRUE(click("+ Blank Comic"));
  EXPECT_EQ(app.project.title, "Work");
  EXPECT_EQ(app.pending_action, PendingAction::Open);
  ASSERT_TRUE(app.pending_book.has_value());
  EXPECT_EQ(app.pending_book->project.title, "New Comic");

  // What the prompt's Open does (its answer ends the prompt first).
  app.pending_action.reset();
  EXPECT_TRUE(take_pending_book(app));
  EXPECT_EQ(app.project.title, "New Comic");
  EXPECT_FALSE(app.dirty);
  EXPECT_FALSE(app.show_bookshelf);
  EXPECT_FALSE(take_pending_book(app)) << "nothing waits any more: the prompt falls back to its dialog";

  // A prompt that went away (cancelled) takes the waiting book with it.
  app.mark_changed();
  app.show_bookshelf = true;
  ASSERT_TRUE(click("Sample: Aerolark"));
  ASSERT_TRUE(app.pending_book.has_value());
  app.pending_action.reset();
  // With no action pending any more, the frame update drops the waiting book.
  ui.frame(app);
  EXPECT_FALSE(app.pending_book.has_value());

  // A later request to replace the book drops the one that waited.
  ASSERT_TRUE(click("Sample: Aerolark"));
  ASSERT_TRUE(app.pending_book.has_value());
  // The book is still dirty from mark_changed above, so the request is refused, and asking is
  // enough to drop the waiting book.
  EXPECT_FALSE(app.may_replace_book(PendingAction::NewBlankComic));
  EXPECT_FALSE(app.pending_book.has_value());
}

TEST_F(Bookshelf, SaveToShelfAndItsFailure) {
  app.project.title = "Shelved";
  ASSERT_TRUE(click("Save Current to Bookshelf"));
  auto file = books_dir() / (app.project.id.to_string() + ".orrincomic");
  ASSERT_TRUE(std::filesystem::exists(file));
  EXPECT_EQ(load_project(file)->title, "Shelved");
  EXPECT_EQ(app.status->text, "Saved to My Comics bookshelf");
  EXPECT_EQ(app.current_path, std::nullopt) << "the open book keeps its own path";

  // A folder that cannot be made: the save's own error is shown, not silence.
  std::filesystem::remove_all(settings / "Books");
  // A plain file now has the folder's name, so the folder cannot be created and the save must
  // fail.
  testing::write_file(settings / "Books", "a file where the folder should be");
  // Cleared so that the message of the earlier successful save cannot be mistaken for this one's.
  app.status.reset();
  ASSERT_TRUE(click("Save Current to Bookshelf"));
  ASSERT_TRUE(app.status.has_value());
  EXPECT_NE(app.status->text, "Saved to My Comics bookshelf");
  EXPECT_FALSE(app.status->text.empty());
  std::filesystem::remove(settings / "Books");
}

TEST_F(Bookshelf, ProtectionAndCopyingAPage) {
  auto dir = folder("copy");
  ComicProject source = book("Source");
  source.pages[0].name = "From afar";
  ASSERT_TRUE(save_project(source, dir / "s.orrincomic"));
  app.bookshelf_entries = scan_bookshelf_folder(dir).entries;
  const size_t pages = app.project.pages.size();

  ASSERT_TRUE(click("Protect Current Book from Changes"));
  EXPECT_TRUE(app.project.protected_from_changes);
  EXPECT_TRUE(app.dirty);
  // Protection leaves no undo step, which the undo at the end of this test depends on.
  EXPECT_TRUE(app.undo_stack.empty());
  ASSERT_TRUE(click("+ Copy Page 1 into Current##shelf0"));
  EXPECT_EQ(app.project.pages.size(), pages);
  EXPECT_EQ(app.status->text, "Book is protected from accidental changes (unlock in Library).");
  // A refused copy leaves the shelf open, while the successful one below closes it.
  EXPECT_TRUE(app.show_bookshelf);

  ASSERT_TRUE(click("Protect Current Book from Changes"));
  ASSERT_TRUE(click("+ Copy Page 1 into Current##shelf0"));
  ASSERT_EQ(app.project.pages.size(), pages + 1);
  // Finding the text at position 0 makes this a prefix test, so the copied page's name may have
  // more after it.
  EXPECT_EQ(app.project.pages.back().name.rfind("From afar", 0), 0u);
  // The page is added at the end, and the view stays on the page that was open.
  EXPECT_EQ(app.current_page, 0u);
  EXPECT_FALSE(app.show_bookshelf);
  EXPECT_EQ(app.status->text, "Appended page from other book");

  // Protecting, then undo: the copy goes, the protection stays.
  app.show_bookshelf = true;
  ui.frame(app);
  ASSERT_TRUE(click("Protect Current Book from Changes"));
  // The page copy is the newest undo step, as protecting added none. Undo removes it even though
  // the book is now protected, and does not bring back the unprotected state the copy was made in.
  ui.frame(app, HeadlessUi::keys({testing::key(SDL_SCANCODE_Z, true)}));
  EXPECT_EQ(app.project.pages.size(), pages);
  EXPECT_TRUE(app.project.protected_from_changes);
}

}  // namespace
}  // namespace vx
