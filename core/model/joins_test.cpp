/*
 * Tests balloon linking on a single page and style copying across a two-page book. Each test
 * builds a fresh fixture, keeps the ids of its elements and looks the elements up again by id
 * after the call. Groups are compared by join_id, since the id of a new group is not known
 * beforehand. Cases that must change nothing compare whole pages or elements, so that a stray
 * write to any compared field shows up.
 */
#include "core/model/joins.h"

#include <stdexcept>

#include <gtest/gtest.h>

#include "core/model/project.h"

namespace vx {
namespace {

// Balloons A, B, C, D, then a caption, a locked balloon and a catalogue balloon.
struct Fixture {
  ComicPage page = ComicPage::create(1);
  Uuid a, b, c, d, caption, locked, picture;
  Fixture() {
    for (Uuid* id : {&a, &b, &c, &d}) {
      // The id is read back from the stored element because create chooses it.
      page.elements.push_back(ComicElement::create(ElementKind::Balloon, 100, 100));
      *id = page.elements.back().id;
    }
    page.elements.push_back(ComicElement::create(ElementKind::Caption, 100, 100));
    caption = page.elements.back().id;
    page.elements.push_back(ComicElement::create(ElementKind::Balloon, 100, 100));
    page.elements.back().is_locked = true;
    locked = page.elements.back().id;
    page.elements.push_back(ComicElement::from_balloon_asset("speech_2", 100, 100));
    picture = page.elements.back().id;
  }
  ComicElement& at(const Uuid& id) {
    for (auto& e : page.elements)
      if (e.id == id) return e;
    // Throwing makes a wrong id in a test fail at once instead of yielding a null pointer.
    throw std::logic_error("no element");
  }
  std::optional<Uuid> group(const Uuid& id) { return at(id).join_id; }
};

TEST(LinkBalloon, JoinsIntoTheTargetsGroup) {
  Fixture f;
  link_balloon(f.page, f.a, f.b);
  ASSERT_TRUE(f.group(f.a));
  EXPECT_EQ(f.group(f.a), f.group(f.b));

  Fixture g;  // A+C in G1, B+D in G2: linking A to B moves A and C into G2
  // Neither balloon has a group yet, so each of these two calls makes a fresh id.
  link_balloon(g.page, g.a, g.c);
  link_balloon(g.page, g.b, g.d);
  Uuid g1 = *g.group(g.a), g2 = *g.group(g.b);
  ASSERT_NE(g1, g2);
  link_balloon(g.page, g.a, g.b);
  // The target's id wins: C was not named in the last call, but moves because it shared A's old
  // group.
  for (Uuid id : {g.a, g.b, g.c, g.d}) EXPECT_EQ(g.group(id), g2);

  Fixture h;  // A+C in G1, B alone: B joins G1
  link_balloon(h.page, h.a, h.c);
  Uuid h1 = *h.group(h.a);
  link_balloon(h.page, h.a, h.b);
  for (Uuid id : {h.a, h.b, h.c}) EXPECT_EQ(h.group(id), h1);
}

TEST(LinkBalloon, LockedMembersMoveWithTheirGroup) {
  Fixture f;
  link_balloon(f.page, f.a, f.c);
  // Locked only after linking, as a locked balloon would have been refused as a target.
  f.at(f.c).is_locked = true;
  link_balloon(f.page, f.b, f.d);
  // Only the two named balloons are checked for locks; C is neither, so it is carried along.
  link_balloon(f.page, f.a, f.b);
  EXPECT_EQ(f.group(f.c), f.group(f.b));
}

TEST(LinkBalloon, RefusalsChangeNothing) {
  Fixture f;
  link_balloon(f.page, f.a, f.c);
  // A and C are already grouped, so a refusal that came too late, after the group had been
  // touched, would show in the comparison.
  const ComicPage before = f.page;
  // The last pair is not a refusal as such: B has no group, so unlinking it finds nothing to do.
  for (auto [source, target] : std::vector<std::pair<Uuid, std::optional<Uuid>>>{
           {f.a, f.a}, {f.a, Uuid::create()}, {f.a, f.caption}, {f.a, f.locked}, {f.a, f.picture},
           {f.locked, f.b}, {f.picture, f.b}, {Uuid::create(), f.b}, {f.b, std::nullopt}}) {
    link_balloon(f.page, source, target);
    EXPECT_EQ(f.page, before);
  }
}

TEST(LinkBalloon, UnlinkDissolvesGroupsOfOne) {
  Fixture f;
  link_balloon(f.page, f.a, f.b);
  link_balloon(f.page, f.a, std::nullopt);
  EXPECT_FALSE(f.group(f.a));
  // B was the only one left, so it loses its id too although it was not named.
  EXPECT_FALSE(f.group(f.b));

  Fixture g;
  link_balloon(g.page, g.a, g.b);
  link_balloon(g.page, g.c, g.b);
  Uuid shared = *g.group(g.b);
  // Two members remain this time, so the group and its id stay.
  link_balloon(g.page, g.a, std::nullopt);
  EXPECT_FALSE(g.group(g.a));
  EXPECT_EQ(g.group(g.b), shared);
  EXPECT_EQ(g.group(g.c), shared);
}

// A book with one candidate for each rule of the style copy: matching captions on the source's
// page and on the other, a locked caption, and an element of another kind. The source's look is
// changed after creation, so that copied values can be told from the defaults.
struct StyleBook {
  ComicProject book;
  Uuid source, same_page, other_page, locked, balloon;
  StyleBook() {
    book.pages = {ComicPage::create(1), ComicPage::create(2)};
    auto add = [&](size_t page, ElementKind kind) {
      book.pages[page].elements.push_back(ComicElement::create(kind, 50, 50));
      // Returns the id, not a reference, because later additions may move the elements in memory.
      return book.pages[page].elements.back().id;
    };
    source = add(0, ElementKind::Caption);
    same_page = add(0, ElementKind::Caption);
    balloon = add(0, ElementKind::Balloon);
    other_page = add(1, ElementKind::Caption);
    locked = add(1, ElementKind::Caption);
    element(locked).is_locked = true;
    ComicElement& s = element(source);
    s.fill_hex = "#112233";
    s.font_size = 31;
    s.balloon_shape = BalloonShape::Wavy;
    s.hides_tail = false;
    s.typography->font_name = "Bangers";
    s.text = "source text";
    s.is_locked = true;  // a locked source still gives its style
  }
  ComicElement& element(const Uuid& id) {
    for (auto& p : book.pages)
      for (auto& e : p.elements)
        if (e.id == id) return e;
    throw std::logic_error("no element");
  }
};

TEST(ApplyStyle, CopiesLookToUnlockedElementsOfTheKind) {
  StyleBook s;
  const ComicElement balloon_before = s.element(s.balloon), locked_before = s.element(s.locked);
  const ComicElement other_before = s.element(s.other_page);
  // The two are same_page and other_page; the source itself, the balloon and the locked caption
  // are passed over.
  EXPECT_EQ(s.book.apply_style_to_matching(s.source, std::nullopt), 2u);
  for (Uuid id : {s.same_page, s.other_page}) {
    const ComicElement& e = s.element(id);
    EXPECT_EQ(e.fill_hex, "#112233");
    EXPECT_EQ(e.font_size, 31);
    EXPECT_EQ(e.balloon_shape, BalloonShape::Wavy);
    EXPECT_FALSE(e.hides_tail);
    EXPECT_EQ(e.typography->font_name, "Bangers");
    EXPECT_EQ(e.text, other_before.text);  // only the look moves
    EXPECT_FALSE(e.is_locked);
  }
  EXPECT_EQ(s.element(s.balloon), balloon_before);
  EXPECT_EQ(s.element(s.locked), locked_before);
  EXPECT_EQ(s.book.apply_style_to_matching(Uuid::create(), std::nullopt), 0u);

  StyleBook t;  // a source without typography leaves each target's own
  t.element(t.source).typography.reset();
  t.book.apply_style_to_matching(t.source, std::nullopt);
  EXPECT_EQ(t.element(t.other_page).typography->font_name, "BebasNeue");
}

TEST(ApplyStyle, SpeakerFilterUsesTrimmedScriptSpeakers) {
  StyleBook s;
  ScriptBeat mira = ScriptBeat::create(BeatType::Dialogue, " Mira ", "Hi");
  ScriptBeat lower = ScriptBeat::create(BeatType::Dialogue, "mira", "Hi");
  ScriptBeat none = ScriptBeat::create(BeatType::Caption, std::nullopt, "Hi");
  s.book.script = {mira, lower, none};
  s.element(s.same_page).script_id = mira.id;
  s.element(s.other_page).script_id = lower.id;
  // " Mira " is trimmed to "Mira" and matches, while "mira" differs in case, so one element
  // changes.
  EXPECT_EQ(s.book.apply_style_to_matching(s.source, "Mira"), 1u);
  EXPECT_EQ(s.element(s.same_page).fill_hex, "#112233");
  EXPECT_NE(s.element(s.other_page).fill_hex, "#112233");
  // The filter itself is not trimmed, so its leading space prevents a match.
  EXPECT_EQ(s.book.apply_style_to_matching(s.source, " Mira"), 0u);
  s.element(s.other_page).script_id = none.id;
  // A beat without a speaker is not treated as one whose speaker is empty.
  EXPECT_EQ(s.book.apply_style_to_matching(s.source, ""), 0u);
}

}  // namespace
}  // namespace vx
