/*
 * Drives the script drawer through a headless app and checks what its buttons and fields do to the
 * book. Every ScriptDrawer test starts from the same two-page book, in which one spoken beat is
 * linked to three balloons, one of them locked. Tests find widgets by their probe names, such as
 * "Place##place1", where the number is the beat's position in the script. Cards are drawn before
 * their requests are carried out, so a test runs another frame before it looks for a button that
 * should have appeared or gone.
 */
#include "ui/windows/script_drawer.h"

#include <gtest/gtest.h>

#include "ui/app/app_test_support.h"

namespace vx {
namespace {

using testing::HeadlessUi;

TEST(BeatLabels, ScenesAndPanelsAreNumberedApartInListOrder) {
  auto script_of = [](std::vector<BeatType> types) {
    std::vector<ScriptBeat> s;
    for (BeatType t : types) s.push_back(ScriptBeat::create(t, std::nullopt, "x"));
    return s;
  };
  using enum BeatType;
  // The second case is the first with its opening scene removed: the scene that was #2 becomes #1,
  // while the panels keep their numbers.
  struct Case {
    std::vector<BeatType> types;
    std::vector<std::string> labels;
  } cases[] = {
      {{Scene, Panel, Dialogue, Panel, Scene}, {"SCENE #1", "PANEL #1", "DIALOGUE", "PANEL #2", "SCENE #2"}},
      {{Panel, Dialogue, Panel, Scene}, {"PANEL #1", "DIALOGUE", "PANEL #2", "SCENE #1"}},  // first deleted
      {{Caption, SoundEffect, Scene}, {"CAPTION", "SFX", "SCENE #1"}},
      {{}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(beat_labels(script_of(c.types)), c.labels);
}

// Beat 0 is dialogue shown by one balloon on the first page and two on the second; beat 1 is a
// caption not yet placed. The linked balloons are added last on their pages, so back() reaches
// them whatever else the first page holds.
struct ScriptDrawer : ::testing::Test {
  void SetUp() override {
    ComicProject book = ComicProject::create("Script");
    book.script = {ScriptBeat::create(BeatType::Dialogue, "Mira", "Hello"),
                   ScriptBeat::create(BeatType::Caption, std::nullopt, "Night falls")};
    book.pages.push_back(ComicPage::create(2));
    for (size_t page : {0, 1, 1}) {
      ComicElement e = ComicElement::create(ElementKind::Balloon, 100, 100);
      e.text = "Hello";
      e.script_id = book.script[0].id;
      book.pages[page].elements.push_back(e);
    }
    // On the second page the last balloon is locked and the one before it is not, which is why
    // tests look at both back() and size() - 2.
    book.pages[1].elements.back().is_locked = true;
    // Set by hand because the balloons were linked without place_beat; the card offers Sync only
    // when this is true.
    book.script[0].is_placed = true;
    app.install_project(std::move(book), std::nullopt);
    app.show_script_drawer = true;
    ui.frame(app);
  }

  std::filesystem::path settings = testing::fresh_settings_dir();
  HeadlessUi ui;
  // Made from ui, so it must stay declared after it.
  EditorApp app = ui.make_app();
};

TEST_F(ScriptDrawer, TypingInABeatUpdatesItsLinkedBalloonsOnEveryPage) {
  ASSERT_TRUE(ui.click(app, "content##0"));
  ui.type_text(app, "!");
  EXPECT_EQ(app.project.script[0].content, "Hello!");
  auto& p1 = app.project.pages[1].elements;
  EXPECT_EQ(app.project.pages[0].elements.back().text, "Hello!");
  EXPECT_EQ(p1[p1.size() - 2].text, "Hello!");
  EXPECT_EQ(p1.back().text, "Hello");  // locked
  EXPECT_TRUE(app.dirty);
  // The edited beat also shows on a page that is not the current one, so marking the current page
  // alone would not be enough.
  EXPECT_GT(app.page_revisions[app.project.pages[1].id], 0u) << "the other page must be drawn again";
  EXPECT_TRUE(app.undo_stack.empty());
}

TEST_F(ScriptDrawer, PlaceLinksABalloonAndOneUndoTakesItBack) {
  const size_t before = app.project.pages[0].elements.size();
  EXPECT_EQ(ui.probe.find("Sync##sync1"), nullptr) << "Sync only on placed beats";
  EXPECT_NE(ui.probe.find("Sync##sync0"), nullptr);
  // Beat 1 is a caption, so the element it makes is a Caption and not a Balloon.
  ASSERT_TRUE(ui.click(app, "Place##place1"));
  ASSERT_EQ(app.project.pages[0].elements.size(), before + 1);
  const ComicElement& placed = app.project.pages[0].elements.back();
  EXPECT_EQ(placed.kind, ElementKind::Caption);
  EXPECT_EQ(placed.text, "Night falls");
  EXPECT_EQ(app.selected_element, placed.id);
  EXPECT_TRUE(app.project.script[1].is_placed);
  EXPECT_EQ(app.status->text, "Placed script beat onto page");
  ui.frame(app);
  EXPECT_NE(ui.probe.find("Sync##sync1"), nullptr);

  // Placing a beat already shown selects the balloon that shows it, on whatever page.
  app.current_page = 1;
  ASSERT_TRUE(ui.click(app, "Place##place1"));
  EXPECT_EQ(app.selected_element, app.project.pages[0].elements.back().id);
  EXPECT_EQ(app.project.pages[1].elements.size(), 2u);

  // Each click on Place saved an undo step, including the second, which added no element. The
  // first undo therefore takes back only that second click, and the next one removes the caption.
  app.undo();
  app.undo();
  EXPECT_EQ(app.project.pages[0].elements.size(), before);
  EXPECT_FALSE(app.project.script[1].is_placed);
}

TEST_F(ScriptDrawer, AddingLinesAndDeletingBeats) {
  // Blank text is refused before an undo step is saved, so neither the script nor the undo stack
  // grows.
  app.new_beat_text = "  \n ";
  ASSERT_TRUE(ui.click(app, "+ Add to Script"));
  EXPECT_EQ(app.project.script.size(), 2u);
  EXPECT_TRUE(app.undo_stack.empty());

  app.new_beat_text = "\u3000\u00A0\u2028 ";  // ideographic, no-break, line separator
  ASSERT_TRUE(ui.click(app, "+ Add to Script"));
  EXPECT_EQ(app.project.script.size(), 2u);
  EXPECT_TRUE(app.undo_stack.empty());

  app.new_beat_speaker = "";
  // Only the ends are trimmed, including the ideographic and no-break spaces, which leaves "Go!".
  // The type was never chosen here, so this also fixes Dialogue as the starting type.
  app.new_beat_text = "\u3000 Go!\u00A0\n";
  ASSERT_TRUE(ui.click(app, "+ Add to Script"));
  ASSERT_EQ(app.project.script.size(), 3u);
  EXPECT_EQ(app.project.script[2].type, BeatType::Dialogue);
  EXPECT_EQ(app.project.script[2].speaker, std::optional<std::string>(""));
  EXPECT_EQ(app.project.script[2].content, "Go!");
  EXPECT_EQ(app.new_beat_text, "");
  ui.frame(app);
  EXPECT_NE(ui.probe.find("speaker##2"), nullptr) << "an empty speaker still gets its field";

  ASSERT_TRUE(ui.click(app, "×##delete0"));
  ASSERT_EQ(app.project.script.size(), 2u);
  EXPECT_EQ(app.project.script[0].content, "Night falls");
  // Takes back the deletion alone: the script returns to three beats, with the added line still in
  // it.
  app.undo();
  EXPECT_EQ(app.project.script.size(), 3u);
}

TEST_F(ScriptDrawer, SyncBringsTheUnlockedLinkedLetteringUpToDate) {
  auto& pages = app.project.pages;
  // Makes every element stale, the locked one included, so that the checks can tell what Sync
  // wrote from what it left.
  for (auto& page : pages)
    for (auto& e : page.elements) e.text = "Stale";
  const uint64_t revision = app.page_revisions[pages[1].id];
  // Cleared so that the later check can only pass through the click on Sync.
  app.dirty = false;
  ASSERT_TRUE(ui.click(app, "Sync##sync0"));
  EXPECT_EQ(pages[0].elements.back().text, "Hello");
  EXPECT_EQ(pages[1].elements[pages[1].elements.size() - 2].text, "Hello");
  EXPECT_EQ(pages[1].elements.back().text, "Stale");  // locked
  EXPECT_TRUE(app.dirty);
  EXPECT_TRUE(app.undo_stack.empty());
  EXPECT_GT(app.page_revisions[pages[1].id], revision) << "the other page must be drawn again";

  // With no element left showing it, the beat is no longer placed and loses its Sync.
  for (auto& page : pages)
    std::erase_if(page.elements, [&](const ComicElement& e) { return e.script_id == app.project.script[0].id; });
  ASSERT_TRUE(ui.click(app, "Sync##sync0"));
  EXPECT_FALSE(app.project.script[0].is_placed);
  ui.frame(app);
  EXPECT_EQ(ui.probe.find("Sync##sync0"), nullptr);
}

TEST_F(ScriptDrawer, SpeakersAreEditedInPlaceWithoutAnUndoStep) {
  EXPECT_EQ(ui.probe.find("speaker##1"), nullptr) << "a caption has no speaker";
  app.dirty = false;
  ASSERT_TRUE(ui.click(app, "speaker##0"));
  // A speaker edit marks the book changed but asks for no sync, so the balloons keep their text.
  ui.type_text(app, "K");
  EXPECT_EQ(app.project.script[0].speaker, std::optional<std::string>("MiraK"));
  EXPECT_TRUE(app.dirty);
  EXPECT_TRUE(app.undo_stack.empty());
  EXPECT_EQ(app.project.pages[0].elements.back().text, "Hello") << "the speaker is not the lettering";
}

TEST_F(ScriptDrawer, TheNewLineTypeButtonsChooseTheBeatAndItsSpeaker) {
  struct Case {
    const char* button;
    BeatType type;
    bool speaker_field;
  } cases[] = {
      {"SFX##new", BeatType::SoundEffect, false},
      {"Cap", BeatType::Caption, false},
      {"Pnl", BeatType::Panel, false},
      {"Dlg", BeatType::Dialogue, true},
  };
  // Stays in the buffer for all the cases: the first three must ignore it, and the dialogue line
  // at the end must still find it.
  app.new_beat_speaker = "Oto";
  for (const auto& c : cases) {
    for (int i = 0; i < 20; ++i) ui.frame(app);  // past the double-click time of the last click
    ASSERT_TRUE(ui.click(app, c.button)) << c.button;
    EXPECT_EQ(app.new_beat_type, c.type) << c.button;
    ui.frame(app);
    EXPECT_EQ(ui.probe.find("##new_speaker") != nullptr, c.speaker_field) << c.button;
    app.new_beat_text = c.button;
    ASSERT_TRUE(ui.click(app, "+ Add to Script")) << c.button;
    // Refers into the script vector, so it is good only until the next line is added.
    const ScriptBeat& added = app.project.script.back();
    EXPECT_EQ(added.type, c.type) << c.button;
    EXPECT_EQ(added.speaker, c.speaker_field ? std::optional<std::string>("Oto") : std::nullopt) << c.button;
    EXPECT_EQ(app.new_beat_type, c.type) << "the type stays for the next line";
  }
  EXPECT_EQ(app.project.script.size(), 2u + std::size(cases));
}

TEST_F(ScriptDrawer, AProtectedBookShowsTheScriptReadOnly) {
  app.project.protected_from_changes = true;
  ui.frame(app);
  for (const char* hidden : {"Place##place0", "×##delete0", "Sync##sync0", "Import .txt"})
    EXPECT_EQ(ui.probe.find(hidden), nullptr) << hidden;
  EXPECT_TRUE(ui.probe.find("content##0")->disabled);
  EXPECT_TRUE(ui.probe.find("+ Add to Script")->disabled);
  // Closing the drawer does not change the book, so its button stays in use when the editing
  // buttons are gone.
  ASSERT_TRUE(ui.click(app, "×##drawer"));
  EXPECT_FALSE(app.show_script_drawer);
}

}  // namespace
}  // namespace vx
