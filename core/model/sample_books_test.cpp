/*
 * Checks both example books: their fixed content, their links from elements to beats, and how they
 * behave under placing, syncing, searching and a save and reload. Since ids and times are new on
 * each build, two builds can't be compared directly; shape_of turns each into text with those
 * differences taken out. expect_links_inside covers what that comparison can't see.
 */
#include "core/model/sample_books.h"

#include <map>
#include <set>

#include <gtest/gtest.h>

#include "core/model/json.h"
#include "core/model/project_file.h"
#include "core/model/test_temp_folder.h"

namespace vx {
namespace {

// Accepts 36 characters with dashes at offsets 8, 13, 18 and 23 and lowercase hex digits
// elsewhere; uppercase digits don't match. The length test comes first so that the loop can't read
// past the end.
bool is_uuid_at(std::string_view s, size_t i) {
  if (i + 36 > s.size()) return false;
  for (size_t k = 0; k < 36; ++k) {
    char c = s[i + k];
    bool dash = k == 8 || k == 13 || k == 18 || k == 23;
    if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// The JSON text with each id replaced by its order of first appearance and the times
// cleared: equal when two books differ only in ids (consistently) and times.
std::string shape_of(ComicProject p) {
  // p is a copy, so clearing its times leaves the caller's book alone.
  p.created_at = p.updated_at = Timestamp{};
  std::string json = *to_json(p), out;
  std::map<std::string, size_t> order;
  for (size_t i = 0; i < json.size();) {
    if (is_uuid_at(json, i)) {
      // emplace keeps an entry that is already there, so the first id becomes id0, the next new
      // one id1, and a repeated id gets its old number again. A link that points to a different
      // beat therefore changes the text, even though the ids themselves are gone.
      out += fmt::format("id{}", order.emplace(json.substr(i, 36), order.size()).first->second);
      i += 36;
    } else {
      out += json[i++];
    }
  }
  return out;
}

// Comparing shapes would miss a link that dangles in the same way in both builds, so each link is
// looked up among the script's ids. Elements without a link are skipped.
void expect_links_inside(const ComicProject& p) {
  std::set<Uuid> beats;
  for (auto& b : p.script) beats.insert(b.id);
  for (auto& page : p.pages)
    for (auto& e : page.elements)
      if (e.script_id) {
        EXPECT_TRUE(beats.contains(*e.script_id)) << p.title;
      }
}

TEST(SampleBooks, FreshIdsSameContent) {
  for (auto build : {build_aerolark_sample, build_last_delivery_sample}) {
    ComicProject a = build(), b = build();
    EXPECT_NE(a.id, b.id);
    EXPECT_EQ(a.created_at, a.updated_at);
    EXPECT_EQ(shape_of(a), shape_of(b));
    expect_links_inside(a);
    EXPECT_EQ(a.quenda_context, (QuendaManifest{1, a.title + ".orrincomic", a.title}));
  }
}

TEST(SampleBooks, Aerolark) {
  ComicProject p = build_aerolark_sample();
  EXPECT_EQ(p.title, "Aerolark");
  ASSERT_EQ(p.pages.size(), 2u);
  const ComicPage& rooftop = p.pages[0];
  EXPECT_EQ(rooftop.name, "Rooftop Test");
  // Stops the test here if there is no picture, as the next check dereferences it.
  ASSERT_TRUE(rooftop.background_image);
  EXPECT_EQ(rooftop.background_image->buffer, builtin_background("SampleComicPage")->buffer);
  EXPECT_EQ(rooftop.panels.size(), 4u);
  EXPECT_EQ(rooftop.perspective.mode, PerspectiveMode::OnePoint);
  EXPECT_EQ(rooftop.perspective.vp1, (CanvasPoint{520, 320}));
  ASSERT_EQ(rooftop.elements.size(), 3u);
  EXPECT_EQ(rooftop.elements[0].script_id, p.script[2].id);
  EXPECT_EQ(rooftop.elements[1].bubble_asset_id, "speech_2");
  EXPECT_EQ(rooftop.elements[1].frame, (CanvasRect{{260, 315}, {210, 110}}));
  EXPECT_FALSE(rooftop.elements[1].tail);
  EXPECT_EQ(rooftop.elements[2].text, "WHOOSH!");
  EXPECT_EQ(p.pages[1].name, "Next Page");
  EXPECT_TRUE(p.pages[1].clips_ink);
  EXPECT_FALSE(p.pages[1].background_image);
  ASSERT_EQ(p.script.size(), 5u);
  // The three escaped bytes are the UTF-8 form of U+2014, the dash in the builder's text.
  EXPECT_EQ(p.script[0].content, "EXT. ROOFTOP WORKSHOP \xE2\x80\x94 AFTERNOON");
}

TEST(SampleBooks, AerolarkScriptOperations) {
  ComicProject p = build_aerolark_sample();
  const Uuid first_element = p.pages[0].elements[0].id;
  // Page index 1 is asked for, yet the element on page index 0 that already links the beat is
  // returned and nothing is added.
  EXPECT_EQ(p.place_beat(p.script[2].id, 1), first_element);  // already placed on page 1
  EXPECT_EQ(p.pages[0].elements.size(), 3u);

  auto caption = p.place_beat(p.script[4].id, 0);
  ASSERT_TRUE(caption);
  const ComicElement& e = p.pages[0].elements.back();
  EXPECT_EQ(e.id, *caption);
  EXPECT_EQ(e.kind, ElementKind::Caption);
  // Three elements are on the page already, so the new caption goes to the fourth panel. Its frame
  // is 260 by 76: 254 + 130 = 384 and 776 + 38 = 814.
  EXPECT_EQ(e.frame.origin, (CanvasPoint{254, 776}));
  EXPECT_EQ(e.frame.origin.x + e.frame.size.width / 2, 384);
  EXPECT_EQ(e.frame.origin.y + e.frame.size.height / 2, 814);

  // The builder set this flag to true by hand; syncing looks for real links and clears it.
  p.sync_beat_text(p.script[3].id);  // "WHOOSH!": nothing links it
  EXPECT_FALSE(p.script[3].is_placed);
}

TEST(SampleBooks, LastDelivery) {
  ComicProject p = build_last_delivery_sample();
  ASSERT_EQ(p.pages.size(), 4u);
  size_t balloons = 0;
  for (size_t k = 0; k < 4; ++k) {
    const ComicPage& page = p.pages[k];
    EXPECT_EQ(page.name, fmt::format("0{}", k + 1));
    EXPECT_EQ(page.background_asset_name, fmt::format("Harbor.{}", k));
    ASSERT_TRUE(page.background_image);
    EXPECT_EQ(page.background_image->str(), *harbor_background_png(k));
    EXPECT_TRUE(page.panels.empty());
    for (auto& e : page.elements) {
      ++balloons;
      EXPECT_EQ(e.kind, ElementKind::Balloon);
    }
  }
  EXPECT_EQ(balloons, 5u);
  EXPECT_EQ(p.pages[0].elements[1].text, "Hurry!");
  EXPECT_EQ(p.pages[0].elements[1].script_id, p.script[3].id);
  ASSERT_EQ(p.script.size(), 10u);
  // Holds for this book because its five dialogue beats are the five with balloons. It would fail
  // for the other book, where a sound effect is marked as placed.
  for (auto& b : p.script) EXPECT_EQ(b.is_placed, b.type == BeatType::Dialogue);
}

TEST(SampleBooks, SearchAndReload) {
  ComicProject aerolark = build_aerolark_sample(), delivery = build_last_delivery_sample();
  // "Pip" occurs in this book only as a speaker, with a capital, so the match covers speakers and
  // ignores case.
  EXPECT_TRUE(delivery.matches_search("pip"));
  EXPECT_FALSE(aerolark.matches_search("pip"));
  // Neither builder sets a text with "Sketch" in it, so these matches come from outside the texts
  // written there.
  EXPECT_TRUE(delivery.matches_search("Sketch"));
  EXPECT_TRUE(aerolark.matches_search("Sketch"));

  TempFolder dir;
  for (auto* book : {&aerolark, &delivery}) {
    // Both books use one file name, so the second round also saves over an existing file.
    ASSERT_TRUE(save_project(*book, dir / "s.orrincomic"));
    auto loaded = load_project(dir / "s.orrincomic");
    ASSERT_TRUE(loaded) << loaded.error();
    EXPECT_EQ(*loaded, *book);  // the pictures come back through the background names
  }
}

}  // namespace
}  // namespace vx
