/*
 * Starts the editor on a headless interface and checks what it holds after start-up, after edits
 * and undo, and when a book is replaced. The app takes its settings while it is made, so a test
 * prepares a fresh settings folder and the files in it first, then builds HeadlessUi, then the
 * app. The start-up tests vary those files and the AppStart values. The history tests share a
 * fixture whose edits run in a fixed order: push_undo, the change, mark_changed. Changes that show
 * up between frames, such as new glyphs or the end of a drag, need ui.frame calls before they can
 * be checked.
 */
#include "ui/app/editor_app.h"

#include <gtest/gtest.h>

#include "core/model/project_file.h"
#include "ui/app/app_test_support.h"
#include "ui/app/ui_fonts.h"

namespace vx {
namespace {

using testing::HeadlessUi;
using testing::write_file;

// Uses EXPECT, since the fatal ASSERT macros can't be used in a function that returns a value. A
// failed save is therefore reported, and the path still comes back.
std::filesystem::path saved_book(const std::string& name, const std::string& title) {
  auto path = testing::test_files_dir() / name;
  EXPECT_TRUE(save_project(ComicProject::create(title), path).has_value());
  return path;
}

// ---- Start-up ----

TEST(EditorAppStart, NoArgumentsOpensTheSampleWithTheDefaults) {
  auto dir = testing::fresh_settings_dir();
  // An empty JSON object is enough of a draft for recovery_found to be set below.
  write_file(dir / "recovery.orrincomic", "{}");
  HeadlessUi ui;
  EditorApp app = ui.make_app();
  EXPECT_EQ(app.project.title, "Aerolark");
  EXPECT_EQ(app.project.pages.size(), 2u);
  EXPECT_FALSE(app.current_path);
  EXPECT_FALSE(app.dirty);
  EXPECT_EQ(app.change_counter, 1u);
  EXPECT_EQ(app.current_page, 0u);
  EXPECT_EQ(app.current_layer, 2u);
  EXPECT_FLOAT_EQ(app.zoom, 0.72f);
  EXPECT_TRUE(app.fit_requested);
  EXPECT_EQ(app.current_tool, Tool::InkPen);
  EXPECT_FALSE(app.status);
  EXPECT_TRUE(app.recovery_found);
  EXPECT_FALSE(app.tour);
  EXPECT_EQ(app.palette, ThemePalette::dark());
  EXPECT_EQ(app.ui_lang, 0);
  EXPECT_EQ(app.layout_catalog.size(), LAYOUT_CATALOG_SIZE);
  EXPECT_EQ(app.new_beat_speaker, "Mira");
  EXPECT_EQ(app.balloon_category, "All");
  // The default brush colour #17263C in CMYK.
  EXPECT_NEAR(app.ink_cmyk[0], 0.6167f, 1e-3);
  // Blue is the largest channel, 0x3C = 60, so black is 1 - 60/255 = 0.7647. Cyan, checked above,
  // comes from red 0x17 = 23: (60 - 23)/60 = 0.6167.
  EXPECT_NEAR(app.ink_cmyk[3], 0.7647f, 1e-3);
}

// The rows separate a bad value from a bad file. "Light" with a capital is not the light theme,
// and an unreadable colour gives four zeros while the language beside it still counts. A number
// for show_grid costs that field alone, but a missing closing brace loses the whole file, the
// light theme included.
TEST(EditorAppStart, PreferencesDecideThemeLanguageAndBrush) {
  struct Case {
    std::string prefs;
    bool light;
    UiLanguage lang;
    std::array<float, 4> cmyk;
  } cases[] = {
      {R"({"theme": "light", "lang": "zh", "show_grid": true, "tools_on_right": true,
          "brush": {"tip": "pen", "size": 3, "opacity": 1, "smoothing": 0, "taper": 0, "colorHex": "#000000"}})",
       true, 1, {0, 0, 0, 1}},
      {R"({"theme": "Light", "lang": "pt",
          "brush": {"tip": "pen", "size": 3, "opacity": 1, "smoothing": 0, "taper": 0, "colorHex": "nope"}})",
       false, 8, {0, 0, 0, 0}},
      {"{\"theme\": \"light\", \"show_grid\": 1}", true, 0, hex_to_cmyk("#17263C")},  // the grid alone falls back
      {"{\"theme\": \"light\", \"show_grid\": 1", false, 0, hex_to_cmyk("#17263C")},   // not JSON: defaults
  };
  for (const auto& c : cases) {
    auto dir = testing::fresh_settings_dir();
    write_file(dir / "prefs.json", c.prefs);
    HeadlessUi ui;
    EditorApp app = ui.make_app();
    EXPECT_EQ(app.palette.is_light, c.light) << c.prefs;
    EXPECT_EQ(app.palette, ThemePalette::for_theme(c.light));
    EXPECT_EQ(app.ui_lang, c.lang) << c.prefs;
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(app.ink_cmyk[i], c.cmyk[i], 1e-5) << c.prefs;
    // The app keeps its own copies of these two switches, which must start equal to the loaded
    // preferences.
    EXPECT_EQ(app.show_grid, app.prefs.show_grid);
    EXPECT_EQ(app.tools_on_right, app.prefs.tools_on_right);
    // The theme's visuals reach the toolkit.
    ImVec4 bg = ImGui::GetStyle().Colors[ImGuiCol_WindowBg];
    // The toolkit holds colours as 0 to 1 and the palette as 0 to 255, so half a step is allowed
    // for rounding.
    EXPECT_NEAR(bg.x * 255, app.palette.surface.r, 0.5);
    // The toolkit's own default rounding is 0, so 10 shows that the style was applied.
    EXPECT_EQ(ImGui::GetStyle().WindowRounding, 10.0f);
  }
}

// The atlas starts without CJK glyphs unless the language or the book shows CJK text, and
// gains them between frames once the language is switched to one that needs them.
TEST(EditorAppStart, CjkGlyphsComeWithTheLanguageOrTheBook) {
  struct Case {
    const char* lang;
    const char* title;  // of a start-up book; none: the sample
    UiGlyphs at_start;
  } cases[] = {
      {"en", nullptr, UiGlyphs::Latin},
      {"de", "Wolkenstadt", UiGlyphs::Latin},
      {"ja", nullptr, UiGlyphs::Cjk},
      {"en", "猫の本", UiGlyphs::Cjk},
  };
  const auto candidates = system_cjk_font_candidates();
  for (const auto& c : cases) {
    auto dir = testing::fresh_settings_dir();
    write_file(dir / "prefs.json", std::string("{\"lang\": \"") + c.lang + "\"}");
    AppStart start;
    start.cjk_candidates = candidates;
    // The book has to be on disk before make_app, because its title decides the first atlas in the
    // last row.
    if (c.title) start.startup_file = saved_book("glyphs.orrincomic", c.title);
    HeadlessUi ui;
    EditorApp app = ui.make_app(start);
    EXPECT_EQ(app.ui_fonts.glyphs, c.at_start) << c.lang << " " << (c.title ? c.title : "");
    ui.frame(app);
    EXPECT_EQ(app.ui_fonts.glyphs, c.at_start) << "nothing new to show";
    // Language 1 is "zh", as the preferences test shows. It is set directly, as a switch at run
    // time, and one frame must be enough to bring the glyphs in.
    app.ui_lang = 1;
    ui.frame(app);
    EXPECT_EQ(app.ui_fonts.glyphs, UiGlyphs::Cjk);
    ui.frame(app);  // drawn with the new atlas
    // On a machine without CJK fonts the atlas is still marked Cjk, but there is no face to take a
    // glyph from, so the lookup is skipped. FindGlyphNoFallback gives null for a missing glyph,
    // where FindGlyph would return the replacement character's.
    if (!app.ui_fonts.cjk_faces.empty()) {
      EXPECT_NE(app.ui_fonts.body->FindGlyphNoFallback(U'打'), nullptr);
    }
    app.ui_lang = 3;  // Japanese: its glyph forms go first
    ui.frame(app);
    EXPECT_EQ(app.ui_fonts.first_group, 1u);
  }
}

// Whatever the interface language, the characters of the book's texts and of typed text
// join the atlas between two frames: traditional and Japanese ideographs, kana and Hangul.
TEST(EditorAppStart, BookAndTypedCharactersJoinTheAtlas) {
  auto dir = testing::fresh_settings_dir();
  write_file(dir / "prefs.json", "{\"lang\": \"ja\"}");
  AppStart start;
  start.cjk_candidates = system_cjk_font_candidates();
  HeadlessUi ui;
  EditorApp app = ui.make_app(start);
  // Unlike the test before, this one has nothing left to check without a CJK face, so it fails and
  // returns here.
  if (app.ui_fonts.cjk_faces.empty())
    FAIL() << "no CJK fonts on this machine (setup installs fonts-noto-cjk)";
  // The later checks prove something only if the glyph is absent now, even though the interface is
  // already Japanese.
  EXPECT_EQ(app.ui_fonts.body->FindGlyphNoFallback(U'陸'), nullptr);
  ComicElement e = ComicElement::create(ElementKind::Balloon, 200, 200);
  e.text = "陸の飛行機";
  // The element and the script beat go straight into the project without mark_changed, so their
  // characters must be found without an explicit change mark.
  app.project.pages[app.current_page].elements.push_back(e);
  app.project.script.push_back(ScriptBeat::create(BeatType::Dialogue, "민수", "비행기 타자"));
  // Glyphs join between frames, so two are drawn before the atlas is asked for them.
  ui.frame(app);
  ui.frame(app);
  for (char32_t cp : {U'陸', U'飛', U'機', U'민', U'행'})
    EXPECT_NE(app.ui_fonts.body->FindGlyphNoFallback(ImWchar(cp)), nullptr) << uint32_t(cp);
  EXPECT_NE(app.ui_fonts.small->FindGlyphNoFallback(U'민'), nullptr);  // a speaker's name
  ui.type_text(app, "龍");
  ui.frame(app);
  ui.frame(app);
  EXPECT_NE(app.ui_fonts.body->FindGlyphNoFallback(U'龍'), nullptr);
  // Typed into a field that takes them from the queue as it draws, and held nowhere in the book.
  app.show_layouts = true;
  // The layouts panel must be drawn once before its search field can be clicked. The click is
  // asserted because text typed without the focus would not reach the field.
  ui.frame(app);
  ASSERT_TRUE(ui.click(app, "##layout_search"));
  ui.frame(app);
  // U+3000 is the ideographic space. It shows no ink but still needs a glyph of its own, so it is
  // looked up like the letter after it.
  ui.type_text(app, "\u3000鳩");
  ui.frame(app);
  ui.frame(app);
  EXPECT_EQ(app.layout_search, "\u3000鳩");
  for (char32_t cp : {U'\u3000', U'鳩'})
    EXPECT_NE(app.ui_fonts.body->FindGlyphNoFallback(ImWchar(cp)), nullptr) << uint32_t(cp);
  BookshelfEntry shelved;  // a book of the Library, shown by title
  shelved.project = ComicProject::create("鶴の恩返し");
  app.bookshelf_entries.push_back(shelved);
  ui.frame(app);
  ui.frame(app);
  EXPECT_NE(app.ui_fonts.small->FindGlyphNoFallback(U'鶴'), nullptr);
}

TEST(EditorAppStart, StartupProjectReplacesTheSampleAndIsRemembered) {
  auto book = saved_book("story.orrincomic", "Story");
  auto dir = testing::fresh_settings_dir();
  write_file(dir / "recovery.orrincomic", "{}");
  HeadlessUi ui;
  AppStart start;
  start.startup_file = book;
  EditorApp app = ui.make_app(start);
  EXPECT_EQ(app.project.title, "Story");
  EXPECT_EQ(app.current_path, book);
  EXPECT_EQ(app.current_layer, 2u);
  EXPECT_FALSE(app.status);
  EXPECT_FALSE(app.recovery_found);  // not looked for
  // Read back from disk: the settings folder began without preferences, so the single entry was
  // written by opening the start-up book.
  AppPrefs saved = load_prefs();
  ASSERT_EQ(saved.recent_files.size(), 1u);
  EXPECT_EQ(saved.recent_files[0], book);
}

TEST(EditorAppStart, BrokenStartupProjectKeepsTheSampleAndShowsTheReadersText) {
  auto dir = testing::fresh_settings_dir();
  auto bad = testing::test_files_dir() / "broken.orrincomic";
  write_file(bad, "{ not json");
  write_file(dir / "recovery.orrincomic", "{}");
  HeadlessUi ui;
  AppStart start;
  start.startup_file = bad;
  EditorApp app = ui.make_app(start);
  EXPECT_EQ(app.project.title, "Aerolark");
  EXPECT_FALSE(app.current_path);
  ASSERT_TRUE(app.status);
  // Loading the same file again gives the expected message, so the test follows the reader's
  // wording instead of repeating it.
  EXPECT_EQ(app.status->text, load_project(bad).error());
  // A start-up book that fails to load leaves the search for a draft in place, while one that
  // opens skips it.
  EXPECT_TRUE(app.recovery_found);
}

TEST(EditorAppStart, TourUsesDefaultPreferencesAndWritesNone) {
  auto book = saved_book("tour.orrincomic", "Tour Book");
  auto dir = testing::fresh_settings_dir();
  // Both values differ from the defaults, dark and language 0, so a tour that took them over would
  // show it below.
  write_file(dir / "prefs.json", "{\"theme\": \"light\", \"lang\": \"de\"}");
  write_file(dir / "recovery.orrincomic", "{}");
  auto shots = testing::test_files_dir() / "shots" / "deep";
  // Clears what an earlier run left, so that the directory found below was made by this start. A
  // path that does not exist is no error here.
  std::filesystem::remove_all(shots);
  HeadlessUi ui;
  AppStart start;
  start.screenshot_dir = shots;
  // Opening a start-up book normally saves the recent files, so passing one here would expose a
  // tour that writes preferences.
  start.startup_file = book;
  EditorApp app = ui.make_app(start);
  EXPECT_FALSE(app.palette.is_light);
  EXPECT_EQ(app.ui_lang, 0);
  EXPECT_FALSE(app.recovery_found);
  ASSERT_TRUE(app.tour);
  EXPECT_EQ(app.tour->folder, shots);
  EXPECT_EQ(app.tour->stage, 0u);
  EXPECT_EQ(app.tour->wait_frames, 4u);
  EXPECT_TRUE(std::filesystem::is_directory(shots));
  // The user's own preferences stay as they were: the tour writes none.
  EXPECT_EQ(load_prefs().theme, "light");
  EXPECT_EQ(load_prefs().lang, "de");
}

// ---- Undo, change marking, guard ----

struct EditorAppHistory : ::testing::Test {
  // A real edit, as every action makes one.
  void edit_title(const std::string& title) {
    // The snapshot copies the book as it stands, so it must come before the change; taken
    // afterwards, undo would have nothing to go back to.
    app.push_undo();
    app.project.title = title;
    app.mark_changed();
  }
  std::filesystem::path settings = testing::fresh_settings_dir();  // before the app reads it
  // Members are built in this order and destroyed in reverse, so the interface exists before the
  // app and outlives it.
  HeadlessUi ui;
  EditorApp app = ui.make_app();
};

TEST_F(EditorAppHistory, KeepsTheNewestFortySnapshots) {
  for (int i = 0; i < 41; ++i) edit_title("T" + std::to_string(i));
  // At the cap, the oldest snapshot can still return until the newest proves to be a real change,
  // so the stack is settled before it is counted. The 41 edits push "Aerolark" and T0 to T39; T40
  // is the book itself.
  app.settle_undo();
  ASSERT_EQ(app.undo_stack.size(), MAX_UNDO_SNAPSHOTS);
  EXPECT_EQ(app.undo_stack.front().title, "T0");  // "Aerolark", the first pushed, is gone
  EXPECT_EQ(app.undo_stack.back().title, "T39");
}

TEST_F(EditorAppHistory, UndoRedoSwapWholeBooks) {
  edit_title("One");
  edit_title("Two");
  app.undo();
  EXPECT_EQ(app.project.title, "One");
  EXPECT_EQ(app.redo_stack.size(), 1u);
  app.redo();
  EXPECT_EQ(app.project.title, "Two");
  app.undo();
  // The undo before this left "One" in the book and "Two" to redo. The new edit pushes "One" on
  // top of "Aerolark", which makes two snapshots, and drops "Two" for good.
  edit_title("Three");
  EXPECT_TRUE(app.redo_stack.empty());
  EXPECT_EQ(app.undo_stack.size(), 2u);
}

TEST_F(EditorAppHistory, UndoOnAnEmptyStackChangesNothing) {
  // With nothing to swap in, undo and redo must not mark the book as changed either, or an
  // untouched book would count as unsaved.
  uint64_t counter = app.change_counter;
  app.undo();
  app.redo();
  EXPECT_FALSE(app.dirty);
  EXPECT_EQ(app.change_counter, counter);
  EXPECT_EQ(app.project.title, "Aerolark");
}

TEST_F(EditorAppHistory, UndoClampsThePageAndEndsEditing) {
  app.push_undo();
  app.project.pages.push_back(ComicPage::create(3));
  // The sample has two pages, so the added one has index 2. Undo takes it away again, and the
  // index must drop to 1, the last page left.
  app.current_page = 2;
  app.mark_changed();
  app.selected_element = app.project.pages[0].elements[0].id;
  app.selected_panel = app.project.pages[0].panels[0].id;
  app.inline_edit = {true, app.selected_element, true};
  // Cleared so that the flag found after the undo can come only from the undo.
  app.dirty = false;
  // Not the layer the app starts on, so a reset by undo would be noticed.
  app.current_layer = 1;
  app.undo();
  EXPECT_EQ(app.current_page, 1u);
  EXPECT_TRUE(app.dirty);
  EXPECT_FALSE(app.selected_element);
  EXPECT_FALSE(app.selected_panel);
  EXPECT_FALSE(app.inline_edit.active);
  EXPECT_EQ(app.current_layer, 1u);  // kept
}

TEST_F(EditorAppHistory, OneSnapshotPerDrag) {
  app.push_undo_once(app.project);
  app.project.title = "Dragged";
  // Still the same drag: the book has changed, but a second snapshot would split one gesture into
  // two undo steps.
  app.push_undo_once(app.project);
  EXPECT_EQ(app.undo_stack.size(), 1u);
  ui.frame(app);  // no button held: the drag is over
  app.push_undo_once(app.project);
  app.project.title = "Again";
  EXPECT_EQ(app.undo_stack.size(), 2u);
}

TEST_F(EditorAppHistory, MarkingWithoutAValidPage) {
  // Past the end of the two pages. The book must still be marked and the counter raised, but there
  // is no page whose revision could go up.
  app.current_page = 7;
  uint64_t counter = app.change_counter;
  app.mark_changed();
  EXPECT_TRUE(app.dirty);
  EXPECT_EQ(app.change_counter, counter + 1);
  EXPECT_TRUE(app.page_revisions.empty());
}

TEST_F(EditorAppHistory, MarkingRaisesTheCurrentPagesRevision) {
  app.current_page = 1;
  app.mark_changed();
  app.mark_changed();
  EXPECT_EQ(app.page_revisions[app.project.pages[1].id], 2u);
  // Asked with contains, which adds no entry while looking.
  EXPECT_FALSE(app.page_revisions.contains(app.project.pages[0].id));
}

TEST_F(EditorAppHistory, ProtectedBookRefusesEditsButNotUndo) {
  edit_title("Before");
  app.project.protected_from_changes = true;
  // Makes the refusal come in Chinese. can_edit does more than answer: on a protected book it also
  // sets the status text.
  app.ui_lang = 1;
  EXPECT_FALSE(app.can_edit());
  ASSERT_TRUE(app.status);
  EXPECT_EQ(app.status->text, PROTECTED_BOOK_ZH);
  app.undo();
  EXPECT_EQ(app.project.title, "Aerolark");
  // Cleared by hand, so the last checks do not depend on what the undo did to the flag. The old
  // status must go too, since it would look like a new refusal.
  app.project.protected_from_changes = false;
  app.status.reset();
  EXPECT_TRUE(app.can_edit());
  EXPECT_FALSE(app.status);
}

TEST_F(EditorAppHistory, AnEditThatChangesNothingKeepsTheRedoHistory) {
  edit_title("One");
  app.undo();
  ASSERT_EQ(app.redo_stack.size(), 1u);
  // Here the book is "Aerolark" again and "One" waits to be redone. The snapshot equals the book,
  // so settling discards it and restores the redo list that the push had set aside.
  app.push_undo();  // an action that then changes nothing
  app.mark_changed();
  app.redo();  // settles first: the empty snapshot goes, the history comes back
  EXPECT_EQ(app.project.title, "One");
  EXPECT_TRUE(app.undo_stack.size() == 1u && app.undo_stack[0].title == "Aerolark");
}

TEST_F(EditorAppHistory, AnEmptySnapshotAtTheCapGivesTheOldestBack) {
  for (int i = 0; i < 40; ++i) edit_title("T" + std::to_string(i));
  // The stack already holds 40, "Aerolark" and T0 to T38, so this push moves "Aerolark" out.
  // Because the book is still T39, settling removes the new snapshot and puts "Aerolark" back at
  // the front.
  app.push_undo();
  app.settle_undo();
  ASSERT_EQ(app.undo_stack.size(), MAX_UNDO_SNAPSHOTS);
  EXPECT_EQ(app.undo_stack.front().title, "Aerolark");
}

TEST_F(EditorAppHistory, InstallEmptiesHistoryAndCaches) {
  edit_title("One");
  app.undo();
  // Fills the texture cache first. The live count below then shows that the texture was released
  // at the backend and not merely forgotten.
  app.page_texture(0);
  app.current_page = 1;
  app.selected_panel = Uuid::create();
  // The path is only remembered as the book's own; the file need not exist for this.
  app.install_project(ComicProject::create("Fresh"), std::filesystem::path("/x/fresh.orrincomic"));
  EXPECT_TRUE(app.undo_stack.empty());
  EXPECT_TRUE(app.redo_stack.empty());
  EXPECT_TRUE(app.page_textures.empty());
  EXPECT_EQ(ui.textures.live, 0);
  EXPECT_EQ(app.current_page, 0u);
  EXPECT_EQ(app.current_layer, app.project.pages[0].layers.size() - 1);
  EXPECT_FALSE(app.selected_panel);
  EXPECT_FALSE(app.dirty);
  EXPECT_TRUE(app.fit_requested);
  EXPECT_EQ(app.current_path, std::filesystem::path("/x/fresh.orrincomic"));
}

TEST_F(EditorAppHistory, ReplacingAnUnsavedBookWaitsForThePrompt) {
  // An unchanged book may be replaced at once, and nothing is left pending.
  EXPECT_TRUE(app.may_replace_book(PendingAction::NewBlankComic));
  EXPECT_FALSE(app.pending_action);
  edit_title("Unsaved");
  auto file = std::filesystem::path("/books/other.orrincomic");
  // With unsaved work the answer is no, and both the action and its file are kept so that the
  // request can be carried out later.
  EXPECT_FALSE(app.may_replace_book(PendingAction::Open, file));
  EXPECT_EQ(app.pending_action, PendingAction::Open);
  EXPECT_EQ(app.pending_open_path, file);
}

// Black is 1 minus the largest channel, and the other inks are measured against that channel:
// #FF0000 gives 0, 1, 1, 0. For #000000 that would divide by zero, so the three inks must be 0.
// Unreadable text gives four zeros, the same as white.
TEST(HexToCmyk, Conversions) {
  struct Case {
    const char* hex;
    std::array<float, 4> cmyk;
  } cases[] = {{"#000000", {0, 0, 0, 1}}, {"#FFFFFF", {0, 0, 0, 0}}, {"#FF0000", {0, 1, 1, 0}},
               {"#808080", {0, 0, 0, 1 - 128 / 255.f}}, {"bad", {0, 0, 0, 0}}, {"#010101", {0, 0, 0, 1 - 1 / 255.f}}};
  for (const auto& c : cases) {
    auto got = hex_to_cmyk(c.hex);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], c.cmyk[i], 1e-5) << c.hex << " " << i;
  }
}

}  // namespace
}  // namespace vx
