#include <gtest/gtest.h>

#include "core/model/project.h"

namespace vx {
namespace {

// A shelf book whose first page has two balloons linking one beat and a caption linking a
// beat the book does not hold; its second page links nothing.
struct ShelfBook {
  ComicProject book;
  ScriptBeat linked = ScriptBeat::create(BeatType::Dialogue, "Mira", "Got you!");
  ScriptBeat unlinked = ScriptBeat::create(BeatType::Panel, std::nullopt, "Wide shot.");
  ShelfBook() {
    book.title = "Shelf";
    book.script = {unlinked, linked};
    ComicPage page = ComicPage::create(1);
    for (int i = 0; i < 2; ++i) {
      page.elements.push_back(ComicElement::create(ElementKind::Balloon, 100, 100));
      page.elements.back().script_id = linked.id;
    }
    page.elements.push_back(ComicElement::create(ElementKind::Caption, 100, 100));
    page.elements.back().script_id = Uuid::create();
    book.pages = {page, ComicPage::create(2)};
  }
};

TEST(AppendPageFrom, CopiesPageWithItsLinkedBeats) {
  ShelfBook shelf;
  const ComicProject source_before = shelf.book;
  ComicProject open = ComicProject::create("Open");
  const auto open_pages = open.pages;
  const size_t open_beats = open.script.size();
  open.updated_at = Timestamp{};

  open.append_page_from(shelf.book, shelf.book.pages[0].id);
  EXPECT_EQ(shelf.book, source_before);
  ASSERT_EQ(open.pages.size(), 2u);
  EXPECT_EQ(open.pages[0], open_pages[0]);
  const ComicPage& copy = open.pages[1];
  EXPECT_NE(copy.id, shelf.book.pages[0].id);
  ASSERT_EQ(open.script.size(), open_beats + 1);
  const ScriptBeat& clone = open.script.back();
  EXPECT_NE(clone.id, shelf.linked.id);
  EXPECT_EQ(clone.type, shelf.linked.type);
  EXPECT_EQ(clone.speaker, shelf.linked.speaker);
  EXPECT_EQ(clone.content, shelf.linked.content);
  EXPECT_TRUE(clone.is_placed);
  EXPECT_EQ(copy.elements[0].script_id, clone.id);
  EXPECT_EQ(copy.elements[1].script_id, clone.id);
  EXPECT_FALSE(copy.elements[2].script_id);
  EXPECT_NE(open.updated_at, Timestamp{});

  // Twice: two more pages' worth of beats, nothing reused.
  open.append_page_from(shelf.book, shelf.book.pages[0].id);
  EXPECT_EQ(open.script.size(), open_beats + 2);

  // A page without links adds no beat; an unknown page changes nothing at all.
  open.append_page_from(shelf.book, shelf.book.pages[1].id);
  EXPECT_EQ(open.script.size(), open_beats + 2);
  EXPECT_EQ(open.pages.size(), 4u);
  const ComicProject settled = open;
  open.append_page_from(shelf.book, Uuid::create());
  EXPECT_EQ(open, settled);
}

// The open book copying its own page: every read of the source must happen before the
// book's page and script lists grow (and may move).
TEST(AppendPageFrom, FromTheBookItself) {
  ShelfBook shelf;
  ComicProject& book = shelf.book;
  for (int i = 0; i < 40; ++i) book.script.push_back(ScriptBeat::create(BeatType::Panel, std::nullopt, "filler"));
  book.pages.shrink_to_fit();
  book.script.shrink_to_fit();
  const ComicPage original = book.pages[0];
  book.append_page_from(book, original.id);
  ASSERT_EQ(book.pages.size(), 3u);
  EXPECT_EQ(book.pages[0], original);
  const ComicPage& copy = book.pages[2];
  EXPECT_EQ(copy.name, original.name + " Copy");
  ASSERT_EQ(copy.elements.size(), original.elements.size());
  ASSERT_EQ(book.script.size(), 43u);
  EXPECT_EQ(copy.elements[0].script_id, book.script.back().id);
  EXPECT_EQ(book.script.back().content, "Got you!");
  EXPECT_FALSE(copy.elements[2].script_id);
}

}  // namespace
}  // namespace vx
