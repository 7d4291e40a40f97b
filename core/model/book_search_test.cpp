/*
 * Checks which parts of a book the search field looks in, using one small book whose texts are
 * distinct enough that each query can match in just one place.
 */
#include <gtest/gtest.h>

#include "core/model/project.h"

namespace vx {
namespace {

ComicProject make_searchable() {
  ComicProject p;
  p.title = "Harbor Lights";
  p.script = {ScriptBeat::create(BeatType::Dialogue, "Pip", "Hurry!")};
  ComicPage page = ComicPage::create(1);
  page.name = "Dock";
  // The colour and the font name are set so that the table can show they are not found.
  page.background_hex = "#ABCDEF";
  ComicElement e = ComicElement::create(ElementKind::Balloon, 10, 10);
  e.text = "ÉTÉ à Québec";
  e.typography->font_name = "Bangers";
  page.elements.push_back(e);
  page.layers[0].name = "Rough Pencils";
  p.pages.push_back(page);
  return p;
}

// Outer white space is trimmed, including the ideographic space U+3000, but spaces inside a query
// count, so "harborlights" misses "Harbor Lights".
TEST(MatchesSearch, Table) {
  ComicProject book = make_searchable();
  struct Case {
    const char* query;
    bool expected;
  } cases[] = {
      {"", true},
      {" \t\u3000", true},
      {"  HARBOR lights ", true},
      {"pip", true},            // a speaker
      {"hurry", true},          // a beat's content
      {"dock", true},           // a page name
      {"été À QUÉBEC", true},   // an element's text, lowered beyond ASCII
      {"rough pencils", true},  // a layer name
      {"abcdef", false},        // a colour
      {"bangers", false},       // a font name
      {"harborlights", false},
  };
  for (auto& c : cases) EXPECT_EQ(book.matches_search(c.query), c.expected) << c.query;
  // A blank query matches even a book with no content.
  EXPECT_TRUE(ComicProject{}.matches_search("   "));
  EXPECT_FALSE(ComicProject{}.matches_search("x"));
}

}  // namespace
}  // namespace vx
