/*
 * Checks the parsing of single script lines, the import of whole texts, and the placing and
 * syncing of beats. The import tests start from empty_book and the placing tests from PlaceBook,
 * both with updated_at cleared, so a changed time shows that an operation stamped the book.
 * Positions are compared by centre, since place_beat chooses a centre while a frame stores its top
 * left corner.
 */
#include "core/model/script_ops.h"

#include <gtest/gtest.h>

#include "core/model/project.h"

namespace vx {
namespace {

TEST(ScriptLine, Table) {
  using B = BeatType;
  // One name at the 24 byte limit and one just past it: the first is a speaker, the second makes
  // the whole line a panel.
  const std::string name24(24, 'n'), name25(25, 'n');
  struct Case {
    std::string line;
    std::optional<ScriptLine> expected;
  } cases[] = {
      {"SCENE: EXT. HARBOR", ScriptLine{B::Scene, std::nullopt, "EXT. HARBOR"}},
      {"  PANEL:  Wide shot. ", ScriptLine{B::Panel, std::nullopt, "Wide shot."}},
      {"SFX:KRAK", ScriptLine{B::SoundEffect, std::nullopt, "KRAK"}},
      {"CAPTION: Later: much later", ScriptLine{B::Caption, std::nullopt, "Later: much later"}},
      {"Mira : Wait: for me!", ScriptLine{B::Dialogue, "Mira", "Wait: for me!"}},
      {"Scene: the word is a speaker here", ScriptLine{B::Dialogue, "Scene", "the word is a speaker here"}},
      {"A drone darts past.", ScriptLine{B::Panel, std::nullopt, "A drone darts past."}},
      {name24 + ": hi", ScriptLine{B::Dialogue, name24, "hi"}},
      {name25 + ": hi", ScriptLine{B::Panel, std::nullopt, name25 + ": hi"}},
      {": no name", ScriptLine{B::Panel, std::nullopt, ": no name"}},
      {"Page: one", ScriptLine{B::Dialogue, "Page", "one"}},
      {"PAGE", ScriptLine{B::Panel, std::nullopt, "PAGE"}},
      {"pAgE 3", std::nullopt},
      {"# a note", std::nullopt},
      {" \t ", std::nullopt},
      {"SCENE:", std::nullopt},
      {"SCENE:   ", std::nullopt},
      {"Mira:", std::nullopt},
  };
  for (auto& c : cases) EXPECT_EQ(parse_script_line(c.line), c.expected) << c.line;
}

ComicProject empty_book() {
  ComicProject p;
  // Timestamp{} serves as the "not touched" mark that later checks compare against.
  p.updated_at = Timestamp{};
  return p;
}

TEST(ImportScriptText, AddsBeatsInOrder) {
  ComicProject p = empty_book();
  // The last line has no line break and must still be read.
  auto counts = p.import_script_text("SCENE: EXT. HARBOR\nMira: Wait for me!\nSFX: WHOOSH\nThe drone lands.");
  // Added comes first, then duplicates. Lines that give no beat count in neither.
  EXPECT_EQ(counts, (ScriptImportCounts{4, 0}));
  ASSERT_EQ(p.script.size(), 4u);
  EXPECT_EQ(p.script[0].type, BeatType::Scene);
  EXPECT_EQ(p.script[1].type, BeatType::Dialogue);
  EXPECT_EQ(p.script[1].speaker, "Mira");
  EXPECT_EQ(p.script[1].content, "Wait for me!");
  EXPECT_EQ(p.script[2].type, BeatType::SoundEffect);
  EXPECT_EQ(p.script[3].type, BeatType::Panel);
  for (auto& b : p.script) EXPECT_FALSE(b.is_placed);
  EXPECT_NE(p.updated_at, Timestamp{});
}

TEST(ImportScriptText, CountsAndLineEnds) {
  struct Case {
    const char* text;
    ScriptImportCounts counts;
  } cases[] = {
      {"# notes\npage 2\n\nSCENE:\n", {0, 0}},
      {"Mira: Hello\nMira: Hello", {1, 1}},
      {"Mira: Hello\nPip: HELLO\nCAPTION: hello", {2, 1}},  // another speaker still repeats; another type does not
      {"Mira:\nMira:", {0, 0}},
      {"Mira: \xC3\x89t\xC3\xA9\nMira: \xC3\xA9t\xC3\xA9", {2, 0}},  // only ASCII letters fold
  };
  for (auto& c : cases) {
    ComicProject p = empty_book();
    EXPECT_EQ(p.import_script_text(c.text), c.counts) << c.text;
    // The time changes exactly when something was added; a text of nothing but repeats or skipped
    // lines leaves it alone.
    EXPECT_EQ(p.updated_at == Timestamp{}, c.counts.added == 0) << c.text;
  }
  ComicProject lf = empty_book(), crlf = empty_book();
  lf.import_script_text("SCENE: A\nMira: b\n\nc\n");
  crlf.import_script_text("SCENE: A\r\nMira: b\r\n\r\nc\r\n");
  // Stops on unequal sizes, because the loop indexes both scripts.
  ASSERT_EQ(lf.script.size(), crlf.script.size());
  for (size_t i = 0; i < lf.script.size(); ++i) {
    EXPECT_EQ(lf.script[i].content, crlf.script[i].content);
    EXPECT_EQ(lf.script[i].speaker, crlf.script[i].speaker);
  }
  ComicProject existing = empty_book();
  // This beat was never imported, yet it counts as known. Speaker and case differ, but both lines
  // reduce to the same key, "2got you!".
  existing.script.push_back(ScriptBeat::create(BeatType::Dialogue, "Mira", "Got you!"));
  EXPECT_EQ(existing.import_script_text("Pip: got YOU!"), (ScriptImportCounts{0, 1}));
}

// A book with one beat of each kind and pages of 768 x 1152 (two panels / none).
struct PlaceBook {
  ComicProject p = empty_book();
  Uuid dialogue, caption, blank;
  PlaceBook() {
    // The third beat holds only whitespace, which place_beat refuses.
    p.script = {ScriptBeat::create(BeatType::Dialogue, "Mira", "Ready?"),
                ScriptBeat::create(BeatType::Scene, std::nullopt, " EXT. ROOF "),
                ScriptBeat::create(BeatType::Caption, std::nullopt, "  \t")};
    dialogue = p.script[0].id;
    // This id belongs to a Scene beat, which turns into a caption element when placed.
    caption = p.script[1].id;
    blank = p.script[2].id;
    ComicPage panelled = ComicPage::create(1);
    // The first panel is less than 136 high and the second is taller, so the two take different
    // branches of the height rule in place_beat.
    panelled.panels = {ComicPanel::create({{20, 40}, {300, 100}}, ComicPanelShape::rectangle()),
                       ComicPanel::create({{400, 500}, {200, 300}}, ComicPanelShape::rectangle())};
    p.pages = {panelled, ComicPage::create(2)};
  }
};

// Undoes the step from centre to corner, so a test can compare with the point place_beat chose, as
// long as the frame was not pushed back inside the page.
CanvasPoint centre(const ComicElement& e) {
  return {e.frame.origin.x + e.frame.size.width / 2, e.frame.origin.y + e.frame.size.height / 2};
}

TEST(PlaceBeat, FirstElementGoesIntoFirstPanel) {
  PlaceBook b;
  auto id = b.p.place_beat(b.caption, 0);
  ASSERT_TRUE(id);
  const ComicElement& e = b.p.pages[0].elements.back();
  EXPECT_EQ(e.id, *id);
  EXPECT_EQ(e.kind, ElementKind::Caption);
  EXPECT_EQ(e.text, " EXT. ROOF ");  // as stored
  EXPECT_EQ(e.script_id, b.caption);
  // x is 20 + 150 = 170, the middle of the first panel.
  EXPECT_EQ(centre(e), (CanvasPoint{170, 90}));  // y = min(40 + 68, 40 + 50)
  EXPECT_TRUE(b.p.script[1].is_placed);
  EXPECT_NE(b.p.updated_at, Timestamp{});
  // Placed already: the same element, wherever asked, nothing added.
  EXPECT_EQ(b.p.place_beat(b.caption, 1), id);
  EXPECT_EQ(b.p.pages[0].elements.size() + b.p.pages[1].elements.size(), 1u);
}

TEST(PlaceBeat, LaterElementsUseTheLastPanel) {
  PlaceBook b;
  // With three elements and two panels the index stops at the last panel, where x is 400 + 100 =
  // 500.
  for (int i = 0; i < 3; ++i) b.p.pages[0].elements.push_back(ComicElement::create(ElementKind::PlainText, 0, 0));
  ASSERT_TRUE(b.p.place_beat(b.dialogue, 0));
  const ComicElement& e = b.p.pages[0].elements.back();
  EXPECT_EQ(e.kind, ElementKind::Balloon);
  EXPECT_EQ(centre(e), (CanvasPoint{500, 568}));  // min(500 + 68, 500 + 150)
}

TEST(PlaceBeat, WithoutPanelsStacksAndStaysOnThePage) {
  PlaceBook b;
  ComicPage& page = b.p.pages[1];
  // Ten elements would put the next centre at 160 + 10 * 120 = 1360, below the page's end at 1152.
  for (int i = 0; i < 10; ++i) page.elements.push_back(ComicElement::create(ElementKind::PlainText, 0, 0));
  ASSERT_TRUE(b.p.place_beat(b.dialogue, 1));
  EXPECT_EQ(centre(page.elements.back()), (CanvasPoint{384, 1062}));  // min(1360, 1152 - 90)

  PlaceBook narrow;
  // The centre is at 100, so a balloon 220 wide would start at -10. The left edge is raised to 8
  // and the width stays, so the balloon runs over the right side.
  narrow.p.pages[1].width = 200;
  ASSERT_TRUE(narrow.p.place_beat(narrow.dialogue, 1));
  EXPECT_EQ(narrow.p.pages[1].elements.back().frame.origin.x, 8);  // 220 wide balloon
  EXPECT_EQ(narrow.p.pages[1].elements.back().frame.size.width, 220);
}

TEST(PlaceBeat, Refusals) {
  PlaceBook b;
  // A copy of the whole book, to show that a refused call changes nothing, flags and time
  // included.
  const ComicProject before = b.p;
  // The three refusals are an unknown id, blank content, and page index 2 in a book of two pages.
  // The last beat is not placed yet, so the index test is reached.
  EXPECT_FALSE(b.p.place_beat(Uuid::create(), 0));
  EXPECT_FALSE(b.p.place_beat(b.blank, 0));
  EXPECT_FALSE(b.p.place_beat(b.dialogue, 2));
  EXPECT_EQ(b.p, before);
}

TEST(SyncBeatText, PushesTextAndRecomputesPlaced) {
  PlaceBook b;
  b.p.place_beat(b.dialogue, 0);
  // Linked by hand, because a second place_beat call would return the first element and add none.
  ComicElement locked = ComicElement::create(ElementKind::Balloon, 50, 50);
  locked.script_id = b.dialogue;
  locked.is_locked = true;
  locked.text = "kept";
  b.p.pages[1].elements.push_back(locked);
  b.p.script[0].content = "Ready for takeoff?";
  // place_beat has stamped the time, so it is cleared again to show that syncing leaves it alone.
  b.p.updated_at = Timestamp{};
  b.p.sync_beat_text(b.dialogue);
  EXPECT_EQ(b.p.pages[0].elements.back().text, "Ready for takeoff?");
  EXPECT_EQ(b.p.pages[1].elements.back().text, "kept");
  EXPECT_TRUE(b.p.script[0].is_placed);
  EXPECT_EQ(b.p.updated_at, Timestamp{});

  // Elements are removed directly, which does not update is_placed; the flag is corrected only by
  // the sync that follows.
  b.p.pages[0].elements.clear();
  b.p.sync_beat_text(b.dialogue);
  EXPECT_TRUE(b.p.script[0].is_placed);  // the locked one still links it
  b.p.pages[1].elements.clear();
  b.p.sync_beat_text(b.dialogue);
  EXPECT_FALSE(b.p.script[0].is_placed);
}

}  // namespace
}  // namespace vx
