/*
 * Checks the text box arithmetic by direct calls, and the editing itself by running whole
 * interface frames with simulated mouse and keyboard. The fixture places one caption holding "Hi",
 * which most tests open with a double-click at {150, 150}. Because the field writes straight into
 * the element, the tests read the element's text, the active flag and the undo stack. Input set by
 * hand stays set until it is cleared, so a press and its release take a frame each.
 */
#include "ui/canvas/text_editor.h"

#include <gtest/gtest.h>

#include "imgui_internal.h"  // the editor window's position
#include "ui/canvas/canvas_test_support.h"

namespace vx {
namespace {

// At zoom 5 the corner is 10 + 5 x 5 = 35 and 20 + 5 x 6 = 50. The minimum size is in screen units
// and does not grow with the zoom.
TEST(InlineEditorBox, AtTheElementWithAMinimumSize) {
  ScreenRect page_rect{{10, 20}, {1000, 2000}};
  CanvasRect caption{{5, 6}, {40, 20}};
  EXPECT_EQ(inline_editor_box(caption, page_rect, 1), (ScreenRect{{15, 26}, {175, 96}}));  // 160 x 70
  EXPECT_EQ(inline_editor_box(caption, page_rect, 5), (ScreenRect{{35, 50}, {235, 150}}));  // 200 x 100
}

struct InlineEditing : testing::CanvasFixture {
  Uuid caption_id;
  void SetUp() override {
    CanvasFixture::SetUp();
    // Covers 100..300 by 100..200 on the page and is the first element, hence elements[0] in the
    // tests.
    ComicElement& e = add_element(ElementKind::Caption, {{100, 100}, {200, 100}});
    e.text = "Hi";
    caption_id = e.id;
    // The toolkit's own Escape handling reads its key map, as the program's backend sets it.
    ImGui::GetIO().KeyMap[ImGuiKey_Escape] = SDL_SCANCODE_ESCAPE;
    settle();
  }
  void press_escape() {
    ImGuiIO& io = ImGui::GetIO();
    io.KeysDown[SDL_SCANCODE_ESCAPE] = true;
    // The editor closes on the frame the key goes down. It ignores key repeat, so the key must be
    // seen up before another press counts.
    step();
    io.KeysDown[SDL_SCANCODE_ESCAPE] = false;
    step();
  }
};

TEST_F(InlineEditing, TypingThenEscapeKeepsTheTextAndOneUndoRestoresIt) {
  double_click({150, 150});
  ASSERT_TRUE(app.inline_edit.active);
  EXPECT_EQ(app.selected_element, caption_id);
  EXPECT_FALSE(app.inline_edit.focus_requested);
  // Cleared so that the flag checked below can only come from the typing.
  app.dirty = false;
  ui.type_text(app, "!");
  EXPECT_EQ(page().elements[0].text, "Hi!");
  EXPECT_TRUE(app.dirty);
  ui.type_text(app, "?");
  press_escape();
  EXPECT_FALSE(app.inline_edit.active);
  EXPECT_EQ(page().elements[0].text, "Hi!?");
  // Further frames show that the toolkit's own revert on Escape does not arrive late.
  settle();
  EXPECT_EQ(page().elements[0].text, "Hi!?");
  app.undo();
  EXPECT_EQ(page().elements[0].text, "Hi");
  EXPECT_TRUE(app.undo_stack.empty());
}

// Letters typed at once after a quick double-click, one a frame from the second press on,
// including the frames before the field holds the keyboard.
TEST_F(InlineEditing, EveryLetterTypedRightAfterAFastDoubleClickLands) {
  ImGuiIO& io = ImGui::GetIO();
  // Return can reach the text by two routes: keep_typed_ahead reads the scancode itself, while the
  // focused field looks the key up in this map.
  io.KeyMap[ImGuiKey_Enter] = SDL_SCANCODE_RETURN;
  click_screen(screen({150, 150}));
  move_to(screen({150, 150}));
  // The second press is made by hand so that the button can stay down while the first letter
  // arrives.
  io.MouseDown[0] = true;
  step();
  ASSERT_TRUE(app.inline_edit.active);
  io.AddInputCharactersUTF8("a");
  step();  // the button still down
  io.MouseDown[0] = false;
  io.AddInputCharactersUTF8("b");
  step();
  io.KeysDown[SDL_SCANCODE_RETURN] = true;
  step();
  io.KeysDown[SDL_SCANCODE_RETURN] = false;
  for (const char* letter : {"c", "陸", "d"}) ui.type_text(app, letter);
  EXPECT_EQ(page().elements[0].text, "Hiab\nc陸d");
  press_escape();
  EXPECT_FALSE(app.inline_edit.active);
  ui.type_text(app, "e");  // nothing kept for the next edit
  settle();
  // Opening again requests focus, which empties typed_ahead and puts the caret at the end, so "f"
  // lands after "d".
  double_click({150, 150});
  ui.type_text(app, "f");
  EXPECT_EQ(page().elements[0].text, "Hiab\nc陸df");
}

TEST_F(InlineEditing, AClickOnAnotherElementEndsEditingAndSelectsIt) {
  app.current_tool = Tool::Select;
  const Uuid other = add_element(ElementKind::Caption, {{400, 600}, {100, 100}}).id;
  double_click({150, 150});
  ASSERT_TRUE(app.inline_edit.active);
  ui.type_text(app, "x");
  // Lies inside the other caption (400..500 by 600..700), so this one click must both end the edit
  // and select.
  click({450, 650});
  EXPECT_FALSE(app.inline_edit.active);
  EXPECT_EQ(app.selected_element, other);
  EXPECT_EQ(page().elements[0].text, "Hix");
}

TEST_F(InlineEditing, PanningWithTheMiddleButtonKeepsEditingAndTheBoxOnTheElement) {
  double_click({150, 150});
  ASSERT_TRUE(app.inline_edit.active);
  // The press takes the keyboard from the field without ending the edit; the release makes the
  // editor request focus again.
  drag({300, 300}, {340, 360}, 2);
  EXPECT_TRUE(app.inline_edit.active);
  ScreenRect box = inline_editor_box(page().elements[0].frame, view().page_rect, app.zoom);
  ImGuiWindow* window = ImGui::FindWindowByName("inline_comic_edit");
  ASSERT_TRUE(window);
  EXPECT_NEAR(window->Pos.x, box.min.x, 1.0);
  EXPECT_NEAR(window->Pos.y, box.min.y, 1.0);
  // Shows that the keyboard came back, with the caret after the text and not at its start.
  ui.type_text(app, "x");
  EXPECT_EQ(page().elements[0].text, "Hix");
}

TEST_F(InlineEditing, LockedElementsAndProtectedBooksAreNotEdited) {
  page().elements[0].is_locked = true;
  double_click({150, 150});
  EXPECT_FALSE(app.inline_edit.active);
  settle();
  // Unlocked again, so that only the book's protection can refuse the second double-click.
  page().elements[0].is_locked = false;
  app.project.protected_from_changes = true;
  double_click({150, 150});
  EXPECT_FALSE(app.inline_edit.active);
  ASSERT_TRUE(app.status);
  EXPECT_EQ(app.status->text, PROTECTED_BOOK_EN);
}

TEST_F(InlineEditing, TheEditorClosesWhenItsElementGoes) {
  double_click({150, 150});
  ASSERT_TRUE(app.inline_edit.active);
  // The editor looks its element up by id on each active frame, so a vanished element closes it on
  // the next one.
  page().elements.clear();
  step();
  EXPECT_FALSE(app.inline_edit.active);
}

TEST_F(InlineEditing, TheCanvasMenuOpensTheBalloonLibrary) {
  click({600, 900}, 1);
  ASSERT_TRUE(ui.probe.find("+ Speech Balloon"));
  ASSERT_TRUE(ui.probe.find("Zoom"));
  EXPECT_TRUE(ui.click(app, "+ 300 Balloons Library..."));
  EXPECT_TRUE(app.show_balloons);
  step();
  EXPECT_FALSE(ui.probe.find("+ Speech Balloon"));  // the click closed the menu
}

}  // namespace
}  // namespace vx
