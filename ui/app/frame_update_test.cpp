/*
 * Drives EditorApp::update one headless frame at a time and checks what the frame did to the app
 * and which commands it handed back. A test sets app state directly or through edit_title, feeds
 * in key presses, dropped files or a close request, then reads the app or the returned ShellFrame.
 * State carries over between frames of a test, so later steps rest on what earlier ones left.
 * Several expectations depend on the order of steps inside update, such as shortcuts before tool
 * keys and drops before the title.
 */
#include <gtest/gtest.h>

#include "core/model/project_file.h"
#include "ui/app/app_test_support.h"
#include "ui/app/editor_app.h"

namespace vx {
namespace {

using testing::HeadlessUi;
using testing::key;

// Members are built in the order declared and destroyed in reverse, so the settings directory is
// fresh before make_app runs, and app is destroyed before the ui that made it.
struct FrameUpdate : ::testing::Test {
  ShellFrame press(std::vector<KeyPress> keys) { return ui.frame(app, HeadlessUi::keys(std::move(keys))); }
  // The snapshot must be pushed before the title changes, so that one undo returns to the previous
  // title.
  void edit_title(const std::string& title) {
    app.push_undo();
    app.project.title = title;
    app.mark_changed();
  }
  ComicElement& element(size_t i) { return app.project.pages[0].elements[i]; }

  std::filesystem::path settings = testing::fresh_settings_dir();  // before the app reads it
  HeadlessUi ui;
  EditorApp app = ui.make_app();
};

TEST_F(FrameUpdate, ShortcutsAndToolKeys) {
  struct Case {
    std::vector<KeyPress> keys;
    Tool tool;
    bool export_shown;
  } cases[] = {
      {{key(SDL_SCANCODE_E, true)}, Tool::InkPen, true},  // Ctrl+E takes the E
      {{key(SDL_SCANCODE_E)}, Tool::Eraser, false},
      {{key(SDL_SCANCODE_B, false, true)}, Tool::InkPen, false},
      {{key(SDL_SCANCODE_V, true)}, Tool::InkPen, false},  // paste, not Select
      {{key(SDL_SCANCODE_V), key(SDL_SCANCODE_K)}, Tool::MaskBrush, false},
      {{key(SDL_SCANCODE_K), key(SDL_SCANCODE_V)}, Tool::MaskBrush, false},  // table order wins
      {{key(SDL_SCANCODE_E, true), key(SDL_SCANCODE_E)}, Tool::Eraser, true},
      {{key(SDL_SCANCODE_U)}, Tool::Shape, false},
  };
  // The cases share one app, so both fields are reset each time: Ctrl+E only ever sets
  // show_export, and a tool picked by one case would carry into the next.
  for (const auto& c : cases) {
    app.current_tool = Tool::InkPen;
    app.show_export = false;
    press(c.keys);
    EXPECT_EQ(app.current_tool, c.tool) << int(c.tool);
    EXPECT_EQ(app.show_export, c.export_shown) << int(c.tool);
  }
  // No shortcut takes Ctrl+B, so the press is still there for the tool keys, which ignore
  // modifiers. Starting from Select makes the switch to InkPen visible.
  app.current_tool = Tool::Select;
  press({key(SDL_SCANCODE_B, true)});
  EXPECT_EQ(app.current_tool, Tool::InkPen);
}

TEST_F(FrameUpdate, CtrlZUndoesAndCtrlShiftZOrCtrlYRedoOncePerFrame) {
  edit_title("One");
  edit_title("Two");
  edit_title("Three");
  press({key(SDL_SCANCODE_Z, true)});
  EXPECT_EQ(app.project.title, "Two");
  KeyPress repeat = key(SDL_SCANCODE_Z, true);
  repeat.repeat = true;
  // One take_with_ctrl call takes all three presses, so the title goes back one step, from Two to
  // One, and not on to Aerolark.
  press({key(SDL_SCANCODE_Z, true), repeat, repeat});
  EXPECT_EQ(app.project.title, "One");
  press({key(SDL_SCANCODE_Y, true)});
  EXPECT_EQ(app.project.title, "Two");
  KeyPress redo_repeat = key(SDL_SCANCODE_Z, true, true);
  redo_repeat.repeat = true;
  press({key(SDL_SCANCODE_Z, true, true), redo_repeat});
  EXPECT_EQ(app.project.title, "Three");
  press({key(SDL_SCANCODE_Z, true, true)});  // nothing left to redo
  EXPECT_EQ(app.project.title, "Three");
  press({key(SDL_SCANCODE_Z, true, true), key(SDL_SCANCODE_Y, true)});  // one redo a frame
  EXPECT_EQ(app.project.title, "Three");
  // Two separate presses, not repeats, also count once: Three goes back to Two, not to One.
  press({key(SDL_SCANCODE_Z, true), key(SDL_SCANCODE_Z, true)});
  EXPECT_EQ(app.project.title, "Two");
  press({key(SDL_SCANCODE_Z, true, true), key(SDL_SCANCODE_Y, true)});
  EXPECT_EQ(app.project.title, "Three");
}

TEST_F(FrameUpdate, TypingKeepsKeysFromTheShortcuts) {
  edit_title("One");
  // With an element selected, Backspace has something to delete, so the element count below shows
  // that the key was held back.
  app.selected_element = element(0).id;
  std::vector<KeyPress> keys = {key(SDL_SCANCODE_Z, true), key(SDL_SCANCODE_E), key(SDL_SCANCODE_BACKSPACE)};
  // A text field with the keyboard focus.
  char text[32] = "";
  int frames = 0;
  ui.after_update = [&] {
    ImGui::Begin("field");
    if (frames++ == 0) ImGui::SetKeyboardFocusHere();
    ImGui::InputText("##f", text, sizeof text);
    ImGui::End();
  };
  // ImGui needs more than the frame of the focus request before WantTextInput is reported, so a
  // few frames run first.
  for (int i = 0; i < 3; ++i) ui.frame(app);
  ASSERT_TRUE(ImGui::GetIO().WantTextInput);
  press(keys);
  EXPECT_EQ(app.project.title, "One");
  EXPECT_EQ(app.current_tool, Tool::InkPen);
  EXPECT_EQ(app.project.pages[0].elements.size(), 3u);
  // On-canvas text editing holds the keys the same way.
  ui.after_update = nullptr;
  // The field is no longer submitted, so ImGui lets go of the keyboard; from here only
  // inline_edit.active can hold the keys back.
  for (int i = 0; i < 3; ++i) ui.frame(app);
  ASSERT_FALSE(ImGui::GetIO().WantTextInput);
  app.inline_edit.active = true;
  press(keys);
  EXPECT_EQ(app.project.title, "One");
  EXPECT_EQ(app.current_tool, Tool::InkPen);
  app.inline_edit.active = false;
  press(keys);
  EXPECT_EQ(app.current_tool, Tool::Eraser);
  EXPECT_EQ(app.project.title, "Aerolark");
}

TEST_F(FrameUpdate, DeleteKey) {
  press({key(SDL_SCANCODE_DELETE)});  // nothing selected
  EXPECT_EQ(app.project.pages[0].elements.size(), 3u);
  EXPECT_FALSE(app.dirty);

  // The id is copied because the delete invalidates references into the element list; it also
  // finds the element again after the undo.
  Uuid id = element(1).id;
  app.selected_element = id;
  press({key(SDL_SCANCODE_DELETE)});
  ASSERT_EQ(app.project.pages[0].elements.size(), 2u);
  EXPECT_EQ(app.undo_stack.size(), 1u);
  EXPECT_FALSE(app.selected_element);
  EXPECT_TRUE(app.dirty);

  app.undo();  // the element comes back, and there is something to redo
  ASSERT_EQ(app.redo_stack.size(), 1u);
  element(1).is_locked = true;
  app.selected_element = id;
  // Ctrl does not matter to the delete key. The handler pushes a snapshot before the lock is
  // looked at, and settle_undo, later in the same frame with no button down and no text being
  // typed, takes it back.
  press({key(SDL_SCANCODE_BACKSPACE, true)});
  EXPECT_EQ(app.project.pages[0].elements.size(), 3u);  // locked: stays
  EXPECT_FALSE(app.selected_element);
  // Nothing changed, so nothing to undo was added and redo still works.
  EXPECT_TRUE(app.undo_stack.empty());
  EXPECT_EQ(app.redo_stack.size(), 1u);

  element(1).is_locked = false;
  app.project.protected_from_changes = true;
  app.selected_element = id;
  // can_edit refuses before the snapshot and before the selection is cleared, so unlike the locked
  // case the selection stays.
  press({key(SDL_SCANCODE_DELETE)});
  EXPECT_EQ(app.project.pages[0].elements.size(), 3u);
  EXPECT_EQ(app.selected_element, id);
  EXPECT_TRUE(app.undo_stack.empty());
  ASSERT_TRUE(app.status);
  EXPECT_EQ(app.status->text, PROTECTED_BOOK_EN);
}

TEST_F(FrameUpdate, WindowTitleIsSentWhenItChanges) {
  ShellFrame f = ui.frame(app);
  ASSERT_TRUE(f.commands.set_title);
  EXPECT_EQ(*f.commands.set_title, "Vexlen — Aerolark");
  EXPECT_FALSE(ui.frame(app).commands.set_title);
  edit_title("Aerolark");  // the same title, as a real change of the page
  app.project.pages[0].name = "Renamed";
  f = ui.frame(app);
  ASSERT_TRUE(f.commands.set_title);
  EXPECT_EQ(*f.commands.set_title, "Vexlen — Aerolark *");
}

TEST_F(FrameUpdate, ATitleTypedInPlaceMakesTheBookUnsaved) {
  ui.frame(app);
  app.project.title = "Skyward";  // as a text field bound to the title does it
  // The title step runs before watch_for_unmarked_changes, so the star is looked for one frame
  // after the change is noticed.
  ui.frame(app);
  EXPECT_TRUE(app.dirty);
  ShellFrame f = ui.frame(app);
  ASSERT_TRUE(f.commands.set_title);
  EXPECT_EQ(*f.commands.set_title, "Vexlen — Skyward *");
  EXPECT_TRUE(app.undo_stack.empty());
}

TEST_F(FrameUpdate, AnUnmarkedChangeOfAnotherPageRedrawsIt) {
  ui.frame(app);
  Uuid other = app.project.pages[1].id;
  app.project.pages[1].background_hex = "#000000";
  app.project.pages[0].perspective.symmetry = SymmetryMode::Quadrant;  // over the page only
  ui.frame(app);
  EXPECT_TRUE(app.dirty);
  EXPECT_EQ(app.page_revisions[other], 1u);
  // Symmetry makes the book unsaved but leaves the page's picture alone, so page 0 gets no
  // revision.
  EXPECT_FALSE(app.page_revisions.contains(app.project.pages[0].id));
}

TEST_F(FrameUpdate, CloseRequest) {
  ShellFrame close;
  close.close_requested = true;
  EXPECT_FALSE(ui.frame(app, close).commands.cancel_close);  // nothing unsaved: it closes

  edit_title("Unsaved");
  // A close request replaces whatever the prompt was waiting for, so Open must become Close.
  app.pending_action = PendingAction::Open;  // the prompt was already waiting
  ShellFrame f = ui.frame(app, close);
  EXPECT_TRUE(f.commands.cancel_close);
  EXPECT_EQ(app.pending_action, PendingAction::Close);

  app.close_confirmed = true;
  EXPECT_FALSE(ui.frame(app, close).commands.cancel_close);
}

TEST_F(FrameUpdate, DroppedBooksOpenOnlyWithoutUnsavedChanges) {
  // The upper-case extension checks that lower_extension folds it before the comparison.
  auto story = testing::test_files_dir() / "drops" / "Story.ORRINCOMIC";
  std::filesystem::create_directories(story.parent_path());
  ASSERT_TRUE(save_project(ComicProject::create("Story"), story).has_value());
  auto broken = story.parent_path() / "broken.orrincomic";
  testing::write_file(broken, "[]");

  edit_title("Unsaved");
  ShellFrame drop;
  drop.dropped_files = {story};
  ui.frame(app, drop);
  EXPECT_EQ(app.project.title, "Unsaved");
  EXPECT_EQ(app.pending_action, PendingAction::Open);
  EXPECT_EQ(app.pending_open_path, story);

  // Both are cleared, since unsaved changes or a waiting prompt would keep the next drop from
  // opening.
  app.dirty = false;
  app.pending_action.reset();
  // The broken book's failure does not end the loop: Story still opens, and its status is the one
  // left showing.
  drop.dropped_files = {broken, story};  // one after the other, in order
  ShellFrame f = ui.frame(app, drop);
  EXPECT_EQ(app.project.title, "Story");
  EXPECT_EQ(app.current_path, story);
  ASSERT_TRUE(app.status);
  EXPECT_EQ(app.status->text, "Opened comic book");
  // The title step runs after the drops, in the same frame.
  ASSERT_TRUE(f.commands.set_title);
  EXPECT_EQ(*f.commands.set_title, "Vexlen — Story");
  EXPECT_EQ(load_prefs().recent_files, std::vector<std::filesystem::path>{story});

  drop.dropped_files = {broken};
  ui.frame(app, drop);
  EXPECT_EQ(app.project.title, "Story");
  EXPECT_EQ(app.status->text, load_project(broken).error());
}

TEST_F(FrameUpdate, ReaderPagingAndEscape) {
  while (app.project.pages.size() < 5) app.project.pages.push_back(ComicPage::create(app.project.pages.size() + 1));
  app.reader_mode = true;
  app.reader_two_up = true;
  app.current_page = 3;
  press({key(SDL_SCANCODE_RIGHT)});
  EXPECT_EQ(app.current_page, 3u);  // 3 + 2 is not below 5
  press({key(SDL_SCANCODE_LEFT)});
  EXPECT_EQ(app.current_page, 1u);
  // Page 1 is not above the step of 2, so paging back stops at 0 instead of wrapping the unsigned
  // index.
  press({key(SDL_SCANCODE_LEFT)});
  EXPECT_EQ(app.current_page, 0u);

  app.reader_two_up = false;
  app.project.rtl_manga = true;
  press({key(SDL_SCANCODE_LEFT)});  // forward in right-to-left order
  EXPECT_EQ(app.current_page, 1u);

  press({key(SDL_SCANCODE_E, true)});  // shortcuts work in the reader too
  EXPECT_TRUE(app.show_export);

  // Escape clears reader_mode after update has already chosen the reader branch, so the editor is
  // first drawn in the following frame.
  press({key(SDL_SCANCODE_ESCAPE)});
  EXPECT_FALSE(app.reader_mode);
  EXPECT_EQ(ImGui::GetDrawData()->CmdListsCount, 0);  // nothing at all this frame
  ui.frame(app);
  EXPECT_GT(ImGui::GetDrawData()->CmdListsCount, 0);
}

}  // namespace
}  // namespace vx
