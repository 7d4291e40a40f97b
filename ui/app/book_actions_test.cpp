/*
 * Checks how titles become file names and how saving, opening and starting a book change the app,
 * its settings and the disk. Each BookFiles test queues dialog answers in the fake desktop, calls
 * an action on a real EditorApp, then compares the app's state with the files written. An answer
 * has to be queued before the action that asks for it, since an empty queue means "cancelled".
 */
#include <gtest/gtest.h>

#include "core/model/project_file.h"
#include "ui/app/app_test_support.h"
#include "ui/app/book_files.h"
#include "ui/app/editor_app.h"

namespace vx {
namespace {

// In "Déjà-Vu" the é is two bytes: the first gives "_" and the second, a continuation byte, is
// skipped. The literal with \xFF is split because the b after it would otherwise be read as
// another hex digit.
TEST(SafeFileStem, Table) {
  struct Case {
    std::string title, stem;
  } cases[] = {
      {"Untitled Comic", "Untitled_Comic"},
      {"漫画 作品", "Vexlen"},  // nothing but non-ASCII and spaces
      {"", "Vexlen"},
      {"___", "Vexlen"},
      {"_Hero_", "_Hero_"},  // kept when something is between them
      {"My.Book v2", "My_Book_v2"},
      {"Déjà-Vu", "D_j_-Vu"},  // one "_" per character, not per byte
      {"a\xFF" "b", "a_b"},    // an invalid byte is one character
  };
  for (const auto& c : cases) EXPECT_EQ(safe_file_stem(c.title), c.stem) << c.title;
  // The fallback name belongs to safe_file_stem() alone; here a text of two spaces stays "__".
  EXPECT_EQ(sanitize_file_name("  "), "__");
}

// Member order matters: the settings folder is emptied before the app starts, and the app is
// destroyed before the ImGui context that ui owns.
struct BookFiles : ::testing::Test {
  std::filesystem::path settings = testing::fresh_settings_dir();
  // The parent folder is shared by the tests of one process, so files left by an earlier test are
  // removed first.
  std::filesystem::path dir = [] {
    auto d = testing::test_files_dir() / "book_files";
    std::filesystem::remove_all(d);
    std::filesystem::create_directories(d);
    return d;
  }();
  testing::HeadlessUi ui;
  EditorApp app = ui.make_app();

  void edit() {
    app.push_undo();
    app.project.title += "!";
    app.mark_changed();
  }
  // EXPECT, not ASSERT: a fatal assertion returns void, which a function with a result cannot do.
  std::filesystem::path make_draft() {
    auto draft = recovery_file_path();
    EXPECT_TRUE(save_project(ComicProject::create("Draft"), draft).has_value());
    return draft;
  }
};

TEST_F(BookFiles, FirstSaveAsksForAPathTheSecondDoesNot) {
  app.new_blank_comic();
  edit();
  // Written after the app was created, so start-up did not find it and the save may delete it.
  auto draft = make_draft();
  auto target = dir / "one.orrincomic";
  ui.desktop.save_answers.push_back(target);
  app.save();
  ASSERT_EQ(ui.desktop.save_requests.size(), 1u);
  const FileDialogRequest& asked = ui.desktop.save_requests[0];
  // The edited title is "Untitled Comic!"; the space and the "!" each become "_".
  EXPECT_EQ(asked.default_name, "Untitled_Comic_.orrincomic");
  ASSERT_EQ(asked.filters.size(), 1u);
  EXPECT_EQ(asked.filters[0].name, "Vexlen Project");
  EXPECT_EQ(asked.filters[0].extensions, std::vector<std::string>{"orrincomic"});

  EXPECT_EQ(app.current_path, target);
  EXPECT_FALSE(app.dirty);
  ASSERT_TRUE(app.status);
  EXPECT_EQ(app.status->text, "Saved .orrincomic project");
  auto loaded = load_project(target);
  ASSERT_TRUE(loaded.has_value()) << loaded.error();
  EXPECT_EQ(*loaded, app.project);
  EXPECT_TRUE(load_project(books_dir() / (app.project.id.to_string() + ".orrincomic")).has_value());
  EXPECT_FALSE(std::filesystem::exists(draft));
  EXPECT_EQ(load_prefs().recent_files.front(), target);
  app.refresh_bookshelf();
  // The one entry is the copy save() put in books_dir() under the book's id.
  ASSERT_EQ(app.bookshelf_entries.size(), 1u);
  EXPECT_EQ(app.bookshelf_entries[0].project.id, app.project.id);

  edit();
  app.save();
  EXPECT_EQ(ui.desktop.save_requests.size(), 1u);  // no second dialog
  EXPECT_EQ(load_project(target)->title, app.project.title);
  EXPECT_FALSE(app.undo_stack.empty());  // a save keeps the history
}

TEST_F(BookFiles, CancelledDialogChangesNothing) {
  edit();
  app.status.reset();
  app.save();  // the fake's empty queue answers "cancelled"
  EXPECT_EQ(ui.desktop.save_requests.size(), 1u);
  EXPECT_TRUE(app.dirty);
  EXPECT_FALSE(app.current_path);
  EXPECT_FALSE(app.status);
}

TEST_F(BookFiles, FailedSaveShowsTheWritersTextAndKeepsTheDraft) {
  edit();
  auto draft = make_draft();
  testing::write_file(dir / "plain", "a regular file");
  // The parent is a regular file, so creating the folder fails whatever the user's permissions
  // are.
  auto target = dir / "plain" / "book.orrincomic";  // its folder cannot be made
  ui.desktop.save_answers.push_back(target);
  app.save();
  ASSERT_TRUE(app.status);
  // The same failing write is repeated to get its error, so the wording is not fixed here.
  EXPECT_EQ(app.status->text, save_project(app.project, target).error());
  EXPECT_TRUE(app.dirty);
  EXPECT_FALSE(app.current_path);
  EXPECT_TRUE(std::filesystem::exists(draft));
  EXPECT_TRUE(load_prefs().recent_files.empty());
}

TEST_F(BookFiles, SaveKeepsADraftThatIsTheSavedFileOrNotYetAnswered) {
  auto draft = make_draft();
  app.recovery_found = true;  // found at start, waiting for Restore or Dismiss
  app.recovery.offered = {draft};
  ui.desktop.save_answers.push_back(dir / "kept.orrincomic");
  app.save();
  EXPECT_EQ(app.current_path, dir / "kept.orrincomic");
  EXPECT_TRUE(std::filesystem::exists(draft));

  // With nothing offered any more, only the rule that the file just written is kept protects the
  // draft.
  app.recovery_found = false;
  app.recovery.offered.clear();
  app.current_path = draft;  // the draft itself, saved under its own name
  edit();
  app.save();
  EXPECT_FALSE(app.dirty);
  auto loaded = load_project(draft);
  ASSERT_TRUE(loaded.has_value());
  EXPECT_EQ(loaded->title, app.project.title);
}

TEST_F(BookFiles, ALongTitleStillSavesUnderTheDefaultName) {
  app.project.title = std::string(300, 'x') + " " + std::string(300, 'y');
  std::string stem = safe_file_stem(app.project.title);
  // The cut falls inside the run of x, which holds as long as the limit is at most 300.
  EXPECT_EQ(stem, std::string(MAX_FILE_STEM_BYTES, 'x'));
  ui.desktop.save_answers.push_back(dir / (stem + ".orrincomic"));
  app.save();
  EXPECT_EQ(app.status->text, "Saved .orrincomic project");
  EXPECT_TRUE(std::filesystem::exists(dir / (stem + ".orrincomic")));
}

TEST_F(BookFiles, OpenDialog) {
  auto story = dir / "story.orrincomic";
  ASSERT_TRUE(save_project(ComicProject::create("Story"), story).has_value());
  auto broken = dir / "broken.orrincomic";
  testing::write_file(broken, "{}");
  edit();
  std::string title = app.project.title;

  app.open_dialog();  // cancelled
  ASSERT_EQ(ui.desktop.open_requests.size(), 1u);
  EXPECT_EQ(ui.desktop.open_requests[0].filters[0].name, "Vexlen");
  EXPECT_EQ(ui.desktop.open_requests[0].filters[0].extensions, std::vector<std::string>{"orrincomic"});
  EXPECT_EQ(app.project.title, title);

  ui.desktop.open_answers.push_back(broken);
  app.open_dialog();
  // A failed load leaves the edited book, its dirty mark and its single undo step in place.
  EXPECT_EQ(app.project.title, title);
  EXPECT_TRUE(app.dirty);
  EXPECT_EQ(app.undo_stack.size(), 1u);
  EXPECT_EQ(app.status->text, load_project(broken).error());

  ui.desktop.open_answers.push_back(story);
  app.open_dialog();
  EXPECT_EQ(app.project.title, "Story");
  EXPECT_EQ(app.current_path, story);
  EXPECT_EQ(app.current_layer, 2u);  // the top of the first page's three layers
  EXPECT_EQ(load_prefs().recent_files.front(), story);
}

TEST_F(BookFiles, NewBlankComic) {
  app.project.protected_from_changes = true;
  std::string title = app.project.title;
  app.new_blank_comic();
  EXPECT_EQ(app.project.title, title);
  EXPECT_EQ(app.status->text, PROTECTED_BOOK_EN);

  app.project.protected_from_changes = false;
  app.current_path = dir / "old.orrincomic";
  edit();
  // Clears the protection message, so that the last check shows a successful new book sets no
  // status.
  app.status.reset();
  app.new_blank_comic();
  EXPECT_EQ(app.project.title, "Untitled Comic");
  EXPECT_FALSE(app.current_path);
  EXPECT_FALSE(app.dirty);
  EXPECT_TRUE(app.undo_stack.empty());
  EXPECT_FALSE(app.status);
}

}  // namespace
}  // namespace vx
