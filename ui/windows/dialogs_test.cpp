#include "ui/windows/dialogs.h"

#include <gtest/gtest.h>

#include "core/model/project_file.h"
#include "imgui_internal.h"
#include "ui/app/app_test_support.h"
#include "ui/app/editor_app.h"

namespace vx {
namespace {

TEST(GuideFilter, MatchesTitlesAndBodiesInTheShownLanguage) {
  struct Case {
    UiLanguage lang;
    std::string filter;
    std::vector<size_t> shown;
  } cases[] = {
      {0, "bucket", {1}},
      {0, " BUCKET ", {1}},
      {0, " \t ", {0, 1, 2, 3, 4, 5}},
      {1, "透视", {3}},          // a word of a Chinese body
      {1, "Perspective", {3}},  // titles stay English
      {1, "inks", {1}},         // and so do the English words inside Chinese bodies
      {0, "6.625\"×10", {5}},   // the inch marks are plain double quotes
      {0, "nothing like this", {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(visible_guide_tips(guide_tips(c.lang), c.filter), c.shown) << c.filter;
}

struct Dialogs : ::testing::Test {
  std::filesystem::path settings = testing::fresh_settings_dir();
  std::filesystem::path dir = testing::test_files_dir() / "dialogs";
  testing::HeadlessUi ui;
  EditorApp app = ui.make_app();

  void SetUp() override {
    std::filesystem::create_directories(dir);
    app.push_undo();
    app.project.title = "Unsaved Work";
    app.mark_changed();
  }
  // Presses a widget like HeadlessUi::click and hands back the commands of the frame in
  // which the press took effect.
  ViewportCommands press(std::string_view label) {
    // A window that sizes itself to its contents is hidden in its first frame and placed in
    // its second.
    ui.frame(app);
    ui.frame(app);
    const ProbedWidget* w = ui.probe.find(label);
    EXPECT_TRUE(w) << label;
    if (!w) return {};
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = w->center();
    ui.frame(app);
    io.MouseDown[0] = true;
    ui.frame_keeping_buttons(app);
    io.MouseDown[0] = false;
    return ui.frame_keeping_buttons(app).commands;
  }
  bool prompt_shown() {
    ui.frame(app);
    return ui.probe.find("Save##unsaved_save") != nullptr;
  }
};

TEST_F(Dialogs, GuideFilterField) {
  app.show_guide = true;
  ASSERT_TRUE(ui.click(app, "##guide_filter"));
  ui.type_text(app, "bucket");
  ui.frame(app);
  EXPECT_EQ(app.guide_filter, "bucket");
  EXPECT_TRUE(ui.probe.find("Cross-Layer Fill Bucket (G)"));
  EXPECT_FALSE(ui.probe.find("Tools Left / Right"));
}

TEST_F(Dialogs, WhatsNewNamesLinuxAndGotItClosesIt) {
  app.show_whats_new = true;
  ui.frame(app);
  bool titled = false;
  for (ImGuiWindow* w : GImGui->Windows)
    titled |= std::string_view(w->Name).starts_with("What's New in Vexlen v1.3 (Linux)###");
  EXPECT_TRUE(titled);
  press("Got It");
  EXPECT_FALSE(app.show_whats_new);
}

TEST_F(Dialogs, PromptOnANewBook) {
  ASSERT_FALSE(app.may_replace_book(PendingAction::NewBlankComic));
  ASSERT_TRUE(prompt_shown());
  press("Cancel##unsaved_cancel");
  EXPECT_FALSE(app.pending_action);
  EXPECT_EQ(app.project.title, "Unsaved Work");
  EXPECT_FALSE(prompt_shown());

  app.may_replace_book(PendingAction::NewBlankComic);
  press("Save##unsaved_save");  // the save dialog is cancelled: the book and its changes stay
  EXPECT_EQ(ui.desktop.save_requests.size(), 1u);
  EXPECT_FALSE(app.pending_action);
  EXPECT_EQ(app.project.title, "Unsaved Work");
  EXPECT_TRUE(app.dirty);

  app.may_replace_book(PendingAction::NewBlankComic);
  press("Don't Save##unsaved_discard");
  EXPECT_EQ(app.project.title, "Untitled Comic");
  EXPECT_FALSE(app.dirty);
  EXPECT_FALSE(app.pending_action);
}

TEST_F(Dialogs, SaveThenNew) {
  auto target = dir / "kept.orrincomic";
  std::filesystem::remove(target);
  ui.desktop.save_answers.push_back(target);
  app.may_replace_book(PendingAction::NewBlankComic);
  press("Save##unsaved_save");
  auto saved = load_project(target);
  ASSERT_TRUE(saved.has_value()) << saved.error();
  EXPECT_EQ(saved->title, "Unsaved Work");
  EXPECT_EQ(app.project.title, "Untitled Comic");
}

TEST_F(Dialogs, PromptOnOpen) {
  auto story = dir / "story.orrincomic";
  ASSERT_TRUE(save_project(ComicProject::create("Story"), story).has_value());

  app.may_replace_book(PendingAction::Open);
  press("Don't Save##unsaved_discard");
  EXPECT_EQ(ui.desktop.open_requests.size(), 1u);  // the open dialog, cancelled
  EXPECT_EQ(app.project.title, "Unsaved Work");

  app.may_replace_book(PendingAction::Open, story);  // a dropped book
  press("Cancel##unsaved_cancel");
  EXPECT_FALSE(app.pending_open_path);  // goes with the action

  app.may_replace_book(PendingAction::Open, story);
  press("Don't Save##unsaved_discard");
  EXPECT_EQ(app.project.title, "Story");
  EXPECT_EQ(ui.desktop.open_requests.size(), 1u);  // no dialog for a dropped book
  EXPECT_FALSE(app.pending_open_path);
}

TEST_F(Dialogs, CloseWithUnsavedChanges) {
  ShellFrame close;
  close.close_requested = true;
  EXPECT_TRUE(ui.frame(app, close).commands.cancel_close);
  ASSERT_EQ(app.pending_action, PendingAction::Close);

  // Save on an untitled book, its dialog cancelled: the program keeps running.
  ViewportCommands after_save = press("Save##unsaved_save");
  EXPECT_FALSE(after_save.close);
  EXPECT_FALSE(app.close_confirmed);
  EXPECT_TRUE(app.dirty);
  EXPECT_FALSE(app.pending_action);

  ui.frame(app, close);
  ViewportCommands after_discard = press("Don't Save##unsaved_discard");
  EXPECT_TRUE(after_discard.close);
  EXPECT_TRUE(app.close_confirmed);
  EXPECT_FALSE(ui.frame(app, close).commands.cancel_close);  // the close that follows passes
}

TEST_F(Dialogs, PromptAboveTheBookshelfTakesTheClick) {
  app.show_bookshelf = true;
  ui.frame(app);
  ASSERT_FALSE(app.may_replace_book(PendingAction::NewBlankComic));
  ui.frame(app);
  ui.frame(app);
  // A click into the bookshelf beside the prompt (760 x 560, centred): it stays below.
  ImGuiIO& io = ImGui::GetIO();
  io.MousePos = ImVec2(720 - 360, 450 + 250);
  ui.frame(app);
  io.MouseDown[0] = true;
  ui.frame_keeping_buttons(app);
  io.MouseDown[0] = false;
  ui.frame_keeping_buttons(app);
  press("Don't Save##unsaved_discard");
  EXPECT_FALSE(app.pending_action);
  EXPECT_EQ(app.project.title, "Untitled Comic");
}

// It is sized in the frame it opens in and shown in the next, which a sleeping loop must draw.
TEST_F(Dialogs, ThePromptAsksForTheFrameThatShowsIt) {
  ui.frame(app);
  app.may_replace_book(PendingAction::NewBlankComic);
  ViewportCommands opening = ui.frame(app).commands;
  ASSERT_TRUE(opening.repaint_after);
  EXPECT_EQ(*opening.repaint_after, 0);
  ui.frame(app);
  EXPECT_TRUE(ui.probe.find("Save##unsaved_save"));
}

TEST_F(Dialogs, WhileThePromptWaitsEscapeCancelsAndKeysAndDropsGoNowhere) {
  auto story = dir / "story.orrincomic";
  ASSERT_TRUE(save_project(ComicProject::create("Story"), story).has_value());
  app.may_replace_book(PendingAction::NewBlankComic);
  ShellFrame busy = testing::HeadlessUi::keys({testing::key(SDL_SCANCODE_O, true), testing::key(SDL_SCANCODE_G)});
  busy.dropped_files = {story};
  ui.frame(app, busy);
  EXPECT_EQ(app.pending_action, PendingAction::NewBlankComic);  // not the dropped book's open
  EXPECT_FALSE(app.pending_open_path);
  EXPECT_TRUE(ui.desktop.open_requests.empty());
  EXPECT_EQ(app.current_tool, Tool::InkPen);
  EXPECT_EQ(app.project.title, "Unsaved Work");

  ui.frame(app, testing::HeadlessUi::keys({testing::key(SDL_SCANCODE_ESCAPE)}));
  EXPECT_FALSE(app.pending_action);
  EXPECT_EQ(app.project.title, "Unsaved Work");
  EXPECT_FALSE(prompt_shown());
  press("Eye");  // the rest of the interface takes the pointer again
  EXPECT_EQ(app.current_tool, Tool::Eyedropper);
}

TEST_F(Dialogs, PromptShowsInTheReader) {
  app.reader_mode = true;
  ShellFrame close;
  close.close_requested = true;
  ui.frame(app, close);
  ASSERT_TRUE(prompt_shown());
  EXPECT_TRUE(press("Don't Save##unsaved_discard").close);
}

}  // namespace
}  // namespace vx
