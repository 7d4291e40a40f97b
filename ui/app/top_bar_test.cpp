/*
 * Presses the controls of the top bar in a running editor and checks their effect on the app, on
 * the saved preferences and on the layout. Widgets are found by the label they show, so a test
 * that changes the language or theme must look for the new text afterwards. A press acts at once
 * on the app's fields, while labels and disabled states are read from a drawn frame; that is why
 * many tests draw one more before they look. Preferences are read back with load_prefs() to show
 * that they were written.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <tuple>
#include <vector>

#include "ui/app/chrome.h"
#include "ui/app/chrome_test_support.h"
#include "core/model/project_file.h"

namespace vx {
namespace {

struct TopBar : testing::ChromeTest {
  // Follows the order of a real edit: the undo step is pushed before the page name changes, so
  // that undoing has the earlier state to return to.
  void edit() {
    app.push_undo();
    app.project.pages[0].name += "!";
    app.mark_changed();
  }
  // Draws first, because the disabled state is recorded while drawing and would otherwise show the
  // stacks as they were. A label that is not drawn counts as not enabled.
  bool enabled(std::string_view label) {
    ui.frame(app);
    const ProbedWidget* w = drawn(label);
    return w && !w->disabled;
  }
};

TEST_F(TopBar, NewAndOpenWithUnsavedChangesOnlyRaiseThePrompt) {
  for (auto [label, action] : {std::pair{"New", PendingAction::NewBlankComic}, std::pair{"Open", PendingAction::Open}}) {
    app.pending_action.reset();
    app.dirty = true;
    std::string title = app.project.title;
    ASSERT_TRUE(press(label)) << label;
    EXPECT_EQ(app.pending_action, action) << label;
    EXPECT_EQ(app.project.title, title);
    EXPECT_TRUE(ui.desktop.open_requests.empty());
  }
  // With nothing unsaved, may_replace_book lets the command through and leaves no pending action.
  app.pending_action.reset();
  app.dirty = false;
  ASSERT_TRUE(press("Open"));
  EXPECT_FALSE(app.pending_action);
}

TEST_F(TopBar, WindowButtonsSetTheirFlagsWithoutThePrompt) {
  struct Case {
    const char* label;
    bool EditorApp::*flag;
  } cases[] = {
      {"Library", &EditorApp::show_bookshelf},  {"333 Layouts", &EditorApp::show_layouts},
      {"300 Balloons", &EditorApp::show_balloons}, {"Script", &EditorApp::show_script_drawer},
      {"Export", &EditorApp::show_export},      {"?", &EditorApp::show_guide},
      {"Fit", nullptr},  // the canvas takes the request in the same frame
      {"Save", nullptr},
      {"Reader", &EditorApp::reader_mode},
  };
  // With unsaved changes present, a button that went through may_replace_book would raise the
  // prompt and fail the check in the loop.
  app.dirty = true;
  for (const auto& c : cases) {
    // Cleared first, so that the press must be what sets it. Script needs this as well, because
    // its control toggles: from true, a press would close the drawer.
    if (c.flag) app.*c.flag = false;
    ASSERT_TRUE(press(c.label)) << c.label;
    if (c.flag) {
      EXPECT_TRUE(app.*c.flag) << c.label;
    }
    EXPECT_FALSE(app.pending_action) << c.label;
  }
  // Reader has to be the last case, since the bar and its buttons are gone once reader mode is
  // drawn.
  ui.frame(app);
  EXPECT_FALSE(drawn("Library"));  // the reader has no top bar of the editor
}

TEST_F(TopBar, LibraryScansTheBooksFolderAgainEachTime) {
  auto shelf_titles = [&] {
    std::vector<std::string> titles;
    for (const auto& e : app.bookshelf_entries) titles.push_back(e.project.title);
    // Sorted so that the comparison does not depend on the order in which the folder is scanned.
    std::sort(titles.begin(), titles.end());
    return titles;
  };
  std::filesystem::create_directories(books_dir());
  ComicProject harbor = ComicProject::create("Harbor"), dune = ComicProject::create("Dune");
  ASSERT_TRUE(save_project(harbor, books_dir() / "harbor.orrincomic"));
  ASSERT_TRUE(press("Library"));
  EXPECT_EQ(shelf_titles(), std::vector<std::string>{"Harbor"});
  // Books that arrived or went while the window was open show at the next press.
  ASSERT_TRUE(save_project(dune, books_dir() / "dune.orrincomic"));
  std::filesystem::remove(books_dir() / "harbor.orrincomic");
  ASSERT_TRUE(press("Library"));
  // Only Dune is expected, so a scan has to replace the earlier entries and not add to them.
  EXPECT_EQ(shelf_titles(), std::vector<std::string>{"Dune"});
  ui.frame(app);
  // The id suffix tells the first shelf entry's button from the bar's own Open.
  EXPECT_TRUE(drawn("Open##shelf0"));
}

TEST_F(TopBar, UndoAndRedoFollowTheirStacks) {
  EXPECT_FALSE(enabled("Undo"));
  EXPECT_FALSE(enabled("Redo"));
  edit();
  EXPECT_TRUE(enabled("Undo"));
  EXPECT_FALSE(enabled("Redo"));
  ASSERT_TRUE(press("Undo"));
  EXPECT_FALSE(enabled("Undo"));
  EXPECT_TRUE(enabled("Redo"));
  // Two edits and one undo leave a step on each stack, so both buttons are enabled at once.
  edit();
  edit();
  ASSERT_TRUE(press("Undo"));
  EXPECT_TRUE(enabled("Undo"));
  EXPECT_TRUE(enabled("Redo"));
  // press() returns false for a label that is not on screen, which gives the
  // ASSERT_TRUE(press(...)) checks their meaning.
  EXPECT_FALSE(press("Nonexistent"));
}

TEST_F(TopBar, RetitlingIsUnsavedButNoUndoStep) {
  ASSERT_TRUE(press("##book_title"));
  ui.type_text(app, "Z");
  EXPECT_EQ(app.project.title, "AerolarkZ");
  EXPECT_TRUE(app.dirty);
  EXPECT_TRUE(app.undo_stack.empty());
  ui.frame(app);
  // The asterisk stands for the unsaved change; the window title is read after a further frame.
  EXPECT_EQ(app.last_window_title, "Vexlen — AerolarkZ *");
}

TEST_F(TopBar, ProtectedBookKeepsItsTitle) {
  app.project.protected_from_changes = true;
  ui.frame(app);
  // Cleared after a frame with the protection on, so a later true could come only from the attempt
  // to type.
  app.dirty = false;
  ASSERT_TRUE(press("##book_title"));
  ui.type_text(app, "Z");
  ui.frame(app);
  EXPECT_EQ(app.project.title, "Aerolark");
  EXPECT_FALSE(app.dirty);
}

TEST_F(TopBar, ThemeSwitchAppliesFromTheNextFrameAndIsSaved) {
  ASSERT_FALSE(app.palette.is_light);
  ASSERT_TRUE(press("Light"));
  EXPECT_EQ(app.palette, ThemePalette::light());
  EXPECT_EQ(load_prefs().theme, "light");
  ImVec4 bg = ImGui::GetStyle().Colors[ImGuiCol_WindowBg];
  // Adding 0.5 after scaling by 255 rounds to the nearest integer, so the style's float colour can
  // be compared exactly with the palette's 8-bit one.
  EXPECT_EQ((UiColor{uint8_t(bg.x * 255 + 0.5f), uint8_t(bg.y * 255 + 0.5f), uint8_t(bg.z * 255 + 0.5f)}),
            ThemePalette::light().surface);
  ui.frame(app);
  // The button names the theme it switches to, not the current one: the light theme shows "Dark".
  EXPECT_TRUE(drawn("Dark"));
  EXPECT_FALSE(drawn("Light"));
  ASSERT_TRUE(press("Dark"));
  EXPECT_EQ(load_prefs().theme, "dark");
}

TEST_F(TopBar, LanguageChoiceIsSavedAndRelabelsTheNextFrame) {
  app.ui_lang = 4;  // Korean
  ui.frame(app);
  // The closed combo shows the short label; the full names appear only after the press opens its
  // list.
  ASSERT_TRUE(drawn("한"));
  EXPECT_TRUE(drawn("열기"));
  ASSERT_TRUE(press("한"));
  for (std::string_view name : LANGUAGE_DISPLAY_NAMES) EXPECT_TRUE(drawn(name)) << name;
  ASSERT_TRUE(press("Deutsch"));
  EXPECT_EQ(app.ui_lang, 5);
  // The preferences hold the language code, not the number 5.
  EXPECT_EQ(load_prefs().lang, "de");
  ui.frame(app);
  EXPECT_TRUE(drawn("DE"));
  EXPECT_TRUE(drawn("Öffnen"));
  EXPECT_TRUE(drawn("Werkz. R"));
}

TEST_F(TopBar, ViewSettingsWriteThePreferencesButFitDoesNot) {
  std::filesystem::path file = settings / "prefs.json";
  ASSERT_TRUE(press("Fit"));
  // This must come before the Grid press, which writes the file.
  EXPECT_FALSE(std::filesystem::exists(file));
  ASSERT_TRUE(press("Grid"));
  EXPECT_TRUE(app.show_grid);
  EXPECT_TRUE(load_prefs().show_grid);
  ASSERT_TRUE(press("Grid"));
  EXPECT_FALSE(app.show_grid);
  EXPECT_FALSE(load_prefs().show_grid);
  ASSERT_TRUE(press("Tools R"));
  EXPECT_TRUE(app.tools_on_right);
  EXPECT_TRUE(load_prefs().tools_on_right);
}

TEST_F(TopBar, RightGroupStandsAtTheRightEdgeInOrder) {
  ui.frame(app);
  const char* inward[] = {"Export", "?", "EN", "Light", "Tools R", "Fit", "Grid"};
  // The bar ends 10 points inside the 1440-point window, with half a point allowed for rounding.
  // From 1430.5 on, each control must end no further right than where the one before it starts.
  float right = 1440 - 10 + 0.5f;
  for (const char* label : inward) {
    const ProbedWidget* w = drawn(label);
    ASSERT_TRUE(w) << label;
    EXPECT_LE(w->max.x, right) << label;
    right = w->min.x;
  }
  EXPECT_GT(drawn("Grid")->min.x, drawn("Reader")->max.x);
}

// At the smallest window the program allows, in every interface language, each control of
// the bar lies inside the window and on no other, so each one takes its own clicks.
TEST_F(TopBar, EveryControlFitsTheMinimumWidthInEveryLanguage) {
  ImGui::GetIO().DisplaySize = ImVec2(1080, 680);
  // Nine languages under two themes: n = 13 gives language 13 % 9 = 4 with the light palette.
  for (int n = 0; n < 18; ++n) {
    UiLanguage lang = n % 9;
    app.palette = ThemePalette::for_theme(n >= 9);  // "Dunkel" is longer than "Hell"
    app.ui_lang = lang;
    ui.frame(app);
    std::vector<const ProbedWidget*> bar;
    // Widgets that end at or above y = 46 belong to the bar. The pointers refer to the probe's
    // list for this frame, so they are collected anew after each frame.
    for (const auto& w : ui.probe.widgets)
      if (w.max.y <= 46) bar.push_back(&w);
    // Eleven controls on the left, counting the title field, and seven on the right.
    ASSERT_EQ(bar.size(), 18u) << LANGUAGE_CODES[lang];
    for (size_t i = 0; i < bar.size(); ++i) {
      const ProbedWidget& a = *bar[i];
      EXPECT_GE(a.min.x, 10 - 0.5f) << LANGUAGE_CODES[lang] << " " << a.label;
      EXPECT_LE(a.max.x, 1080 - 10 + 0.5f) << LANGUAGE_CODES[lang] << " " << a.label;
      EXPECT_GT(a.max.x - a.min.x, 8) << LANGUAGE_CODES[lang] << " " << a.label;
      // Each pair is compared once, on the horizontal axis only, since all controls stand in one
      // row.
      for (size_t j = i + 1; j < bar.size(); ++j) {
        const ProbedWidget& b = *bar[j];
        bool apart = a.max.x <= b.min.x + 0.5f || b.max.x <= a.min.x + 0.5f;
        EXPECT_TRUE(apart) << LANGUAGE_CODES[lang] << ": " << a.label << " [" << a.min.x << ", " << a.max.x
                           << "] and " << b.label << " [" << b.min.x << ", " << b.max.x << "]";
      }
    }
  }
  // The controls that were covered take their clicks.
  app.palette = ThemePalette::for_theme(false);
  for (auto [lang, grid, script] : {std::tuple{5, "Raster", "Skript"}, std::tuple{6, "Grille", "Scénario"}}) {
    app.ui_lang = lang;
    // Compared with the values before the press, because the German round has already toggled both
    // when the French one begins.
    bool shown = app.show_grid, drawer = app.show_script_drawer;
    ASSERT_TRUE(press(grid)) << grid;
    EXPECT_NE(app.show_grid, shown) << grid;
    ASSERT_TRUE(press(script)) << script;
    EXPECT_NE(app.show_script_drawer, drawer) << script;
  }
  // The language is still French here. This press comes last because the reader replaces the bar.
  ASSERT_TRUE(press("Lecteur"));
  EXPECT_TRUE(app.reader_mode);
}

}  // namespace
}  // namespace vx
