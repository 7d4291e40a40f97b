/*
 * Drives the app's import, save, open and folder dialogs through a headless desktop and checks the
 * start folder each request carried. The fixture supplies real folders on disk, since a start
 * folder is used only if it exists. Together the cases cover the order of choice: the open book's
 * folder, then the last answer for the same kind, then an empty path.
 */
#include "ui/app/dialog_folders.h"

#include <gtest/gtest.h>

#include "ui/app/app_test_support.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

struct DialogFoldersTest : ::testing::Test {
  fs::path folder(const std::string& name) {
    fs::path p = testing::test_files_dir() / "dialog_folders" / name;
    fs::create_directories(p);
    return p;
  }
  fs::path script_in(const fs::path& dir) {
    fs::path p = dir / "lines.txt";
    testing::write_file(p, "Mira: Hello\n");
    return p;
  }
  fs::path last_open_start() const { return ui.desktop.open_requests.back().start_folder; }

  // Members are built in this order: the settings folder is set up before the app is made, and ui,
  // which makes the app, outlives it.
  fs::path settings = testing::fresh_settings_dir();
  testing::HeadlessUi ui;
  EditorApp app = ui.make_app();
};

TEST_F(DialogFoldersTest, ABookWithoutAFolderStartsWhereThatKindOfFileWasLastChosen) {
  fs::path scripts = folder("scripts"), books = folder("books");
  app.import_script_dialog();  // nothing known yet: the desktop's home
  EXPECT_EQ(last_open_start(), fs::path());

  // The start folder is computed before the dialog is answered, so the first import only records
  // the scripts folder and the second one shows it.
  ui.desktop.open_answers = {script_in(scripts)};
  app.import_script_dialog();
  app.import_script_dialog();
  EXPECT_EQ(last_open_start(), scripts);
  app.import_art_dialog(std::nullopt);  // another kind of file
  EXPECT_EQ(last_open_start(), fs::path());

  ui.desktop.save_answers = {books / "Mine.orrincomic"};
  app.current_path.reset();
  app.save();
  EXPECT_EQ(ui.desktop.save_requests.back().start_folder, fs::path());
  app.current_path.reset();  // as a new book: the save dialog again
  app.save();
  EXPECT_EQ(ui.desktop.save_requests.back().start_folder, books);
  app.open_dialog();
  EXPECT_EQ(last_open_start(), books);  // opening and saving books are one kind
}

TEST_F(DialogFoldersTest, EveryDialogStartsInTheOpenBooksFolderWhileItHasOne) {
  fs::path scripts = folder("scripts"), home = folder("book_home"), gone = folder("gone");
  ui.desktop.open_answers = {script_in(scripts)};
  app.import_script_dialog();

  app.install_project(ComicProject::create("Kept"), home / "Kept.orrincomic");
  app.import_script_dialog();
  EXPECT_EQ(last_open_start(), home);
  app.import_art_dialog(std::nullopt);
  EXPECT_EQ(last_open_start(), home);
  app.open_dialog();
  EXPECT_EQ(last_open_start(), home);
  // No folder answer was given, so the pick returns nothing, yet its request was still recorded
  // with a start folder.
  EXPECT_EQ(app.ask_folder(), std::nullopt);
  EXPECT_EQ(ui.desktop.folder_starts.back(), home);

  // A book of the bookshelf, in the program's own folder: as a book without one.
  fs::create_directories(books_dir());
  // The folder made above must exist: otherwise the comparison with books_dir() fails, and the
  // test would pass through the fallback for a vanished folder instead.
  app.install_project(ComicProject::create("Shelved"), books_dir() / "Shelved.orrincomic");
  app.import_script_dialog();
  EXPECT_EQ(last_open_start(), scripts);

  // A book whose folder has gone: as a book without one.
  app.install_project(ComicProject::create("Moved"), gone / "Moved.orrincomic");
  // Removed only after the book is installed, so current_path still names a folder that
  // is_folder() now rejects.
  fs::remove_all(gone);
  app.import_script_dialog();
  EXPECT_EQ(last_open_start(), scripts);
}

TEST(DialogKind, TheOfferedExtensionsMakeTheKind) {
  FileDialogRequest book{{{"Vexlen", {"orrincomic"}}}, ""};
  FileDialogRequest project{{{"Vexlen Project", {"orrincomic"}}}, "Untitled.orrincomic"};
  FileDialogRequest pictures{{{"PNG", {"png"}}, {"JPEG", {"jpg", "jpeg"}}}, ""};
  // Only extensions enter the key, not labels or the suggested name: both book requests give
  // "orrincomic,", the pictures give "png,jpg,jpeg,", and a request without filters gives "/".
  EXPECT_EQ(dialog_kind(book), dialog_kind(project));
  EXPECT_NE(dialog_kind(book), dialog_kind(pictures));
  EXPECT_NE(dialog_kind(pictures), dialog_kind(FileDialogRequest{}));
}

}  // namespace
}  // namespace vx
