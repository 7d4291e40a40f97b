#include "core/model/cow_vector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "core/model/json.h"
#include "core/model/page.h"
#include "core/model/project.h"

namespace vx {
namespace {

using Strings = CowVector<std::string>;

// The pattern of every edit: a reference into the book, a snapshot, then the change through the
// reference. The snapshot must keep what it was taken of.
TEST(CowVector, ACopyTakenWhileAReferenceIsLentKeepsItsOwnElements) {
  Strings live{"a", "b"};
  std::string& ref = live[0];
  Strings snapshot = live;
  ref = "changed";
  EXPECT_EQ(snapshot, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(live, (std::vector<std::string>{"changed", "b"}));
  EXPECT_FALSE(snapshot.shares_with(live));

  live.end_loans();  // between frames: no reference held
  Strings later = live;
  EXPECT_TRUE(later.shares_with(live));
  live[1] = "B";  // changing after the copy takes a buffer of its own again
  EXPECT_EQ(later, (std::vector<std::string>{"changed", "b"}));
}

TEST(CowVector, BookSnapshotsShareOnlyAfterTheLoansEnd) {
  ComicPage page = ComicPage::create(1);
  page.elements.push_back(ComicElement::create(ElementKind::Balloon, 10, 10));
  ComicElement& e = page.elements[0];
  ComicPage snapshot = page;
  e.text = "edited";
  EXPECT_NE(snapshot.elements[0].text, "edited");
  ComicProject book = ComicProject::create("B");
  book.pages = {page};
  book.end_list_loans();
  ComicProject copy = book;
  EXPECT_TRUE(copy.pages[0].elements.shares_with(book.pages[0].elements));
}

// Every way of reaching the elements for change must leave the copy it was shared with as it
// was, and change the object itself as a vector would.
TEST(CowVector, EveryChangingAccessLeavesTheCopiesAlone) {
  struct Change {
    const char* name;
    std::function<void(Strings&)> apply;
    std::vector<std::string> after;
  };
  const Change changes[] = {
      {"operator[]", [](Strings& v) { v[1] = "B"; }, {"a", "B", "c"}},
      {"at", [](Strings& v) { v.at(2) += "!"; }, {"a", "b", "c!"}},
      {"front", [](Strings& v) { v.front() = "A"; }, {"A", "b", "c"}},
      {"back", [](Strings& v) { v.back() = "C"; }, {"a", "b", "C"}},
      {"data", [](Strings& v) { v.data()[0] = "x"; }, {"x", "b", "c"}},
      {"range for", [](Strings& v) { for (auto& s : v) s += s; }, {"aa", "bb", "cc"}},
      {"begin/end algorithm", [](Strings& v) { std::reverse(v.begin(), v.end()); }, {"c", "b", "a"}},
      {"push_back", [](Strings& v) { v.push_back("d"); }, {"a", "b", "c", "d"}},
      {"push_back of its own element", [](Strings& v) { v.push_back(v[0]); }, {"a", "b", "c", "a"}},
      {"emplace_back", [](Strings& v) { v.emplace_back(2, 'z'); }, {"a", "b", "c", "zz"}},
      {"pop_back", [](Strings& v) { v.pop_back(); }, {"a", "b"}},
      {"insert at a shared position", [](Strings& v) { v.insert(std::as_const(v).begin() + 1, "i"); }, {"a", "i", "b", "c"}},
      {"insert a range", [](Strings& v) { v.insert(v.end(), {"y", "z"}); }, {"a", "b", "c", "y", "z"}},
      {"erase", [](Strings& v) { v.erase(std::as_const(v).begin()); }, {"b", "c"}},
      {"erase a range", [](Strings& v) { v.erase(v.begin() + 1, v.end()); }, {"a"}},
      {"std::erase_if", [](Strings& v) { std::erase_if(v, [](const std::string& s) { return s == "b"; }); }, {"a", "c"}},
      {"erase_if by reference", [](Strings& v) { erase_if(v, [](std::string& s) { return s != "c"; }); }, {"c"}},
      {"std::erase", [](Strings& v) { std::erase(v, std::string("a")); }, {"b", "c"}},
      {"clear", [](Strings& v) { v.clear(); }, {}},
      {"resize", [](Strings& v) { v.resize(1); }, {"a"}},
      {"assign", [](Strings& v) { v.assign(2, "q"); }, {"q", "q"}},
      {"assign from itself", [](Strings& v) { v.assign(v.begin() + 1, v.end()); }, {"b", "c"}},
      {"initializer list", [](Strings& v) { v = {"n"}; }, {"n"}},
      {"through a vector reference", [](Strings& v) { std::vector<std::string>& r = v; r.push_back("r"); }, {"a", "b", "c", "r"}},
  };
  for (const Change& c : changes) {
    Strings original{"a", "b", "c"};
    Strings copy = original;
    EXPECT_TRUE(copy.shares_with(original)) << c.name;
    c.apply(copy);
    EXPECT_EQ(original.vector(), (std::vector<std::string>{"a", "b", "c"})) << c.name;
    EXPECT_EQ(copy.vector(), c.after) << c.name;
  }
}

TEST(CowVector, ReadingSharesAndValueSemanticsHold) {
  Strings a{"x", "y"};
  const Strings b = a;
  size_t n = 0;
  for (const std::string& s : b) n += s.size();
  EXPECT_EQ(n, 2u);
  EXPECT_TRUE(b.shares_with(a));  // const reading copies nothing
  EXPECT_EQ(a, b);
  Strings c{"x", "y"};
  EXPECT_EQ(a, c);  // equal by value, not by buffer
  c[0] = "w";
  EXPECT_NE(a, c);
  Strings empty;
  EXPECT_TRUE(empty.empty());
  EXPECT_EQ(empty.begin(), empty.end());
  EXPECT_EQ(empty, Strings{});
  const std::vector<std::string>& as_vector = b;
  EXPECT_EQ(as_vector.size(), 2u);
}

TEST(CowVector, PageCopiesShareUntilOneIsEdited) {
  ComicPage page = ComicPage::create(1);
  page.elements.push_back(ComicElement::create(ElementKind::Balloon, 10, 10));
  page.layers[0].strokes.push_back(VectorStroke{});
  ComicPage snapshot = page;
  page.layers[1].patches.push_back(ColorPatch{});
  EXPECT_TRUE(page.layers[0].strokes.shares_with(snapshot.layers[0].strokes));
  EXPECT_TRUE(page.elements.shares_with(snapshot.elements));
  EXPECT_TRUE(snapshot.layers[1].patches.empty());
  EXPECT_NE(page, snapshot);

  // The JSON form is that of a plain list.
  Result<std::string> text = to_json(page);
  ASSERT_TRUE(text) << text.error();
  Result<ComicPage> back = parse_json<ComicPage>(*text);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(*back, page);
}

// A snapshot taken before a change to a layer keeps the layer's strokes, but the points of the
// strokes the change left alone stay shared: undo memory grows by what changed.
TEST(CowVector, ChangingALayerCopiesNoPointsOfItsOtherStrokes) {
  ComicProject book = ComicProject::create("B");
  ComicLayer& layer = book.pages[0].layers[0];
  layer.strokes.push_back(VectorStroke{Uuid::create(), BrushTip::Pen, "#000000", 2, 1, 0, {{1, 2, 1}, {3, 4, 1}}});
  layer.strokes.push_back(VectorStroke{Uuid::create(), BrushTip::Pen, "#000000", 2, 1, 0, {{5, 6, 1}}});
  // An edit through a reference into the points, as the first step of an undoable change.
  StrokePoint& moved = book.pages[0].layers[0].strokes[0].points[1];
  ComicProject before_edit = book;
  moved.x = 30;
  EXPECT_EQ(before_edit.pages[0].layers[0].strokes[0].points[1].x, 3);

  book.end_list_loans();  // between frames, lent points included
  ComicProject snapshot = book;
  book.pages[0].layers[0].strokes.push_back(VectorStroke{Uuid::create(), BrushTip::Pen, "#000000", 2, 1, 0, {{7, 8, 1}}});
  book.pages[0].layers[0].strokes[1].points.push_back({9, 9, 1});
  const auto& kept = snapshot.pages[0].layers[0].strokes;
  const auto& live = std::as_const(book).pages[0].layers[0].strokes;
  ASSERT_EQ(kept.size(), 2u);
  ASSERT_EQ(live.size(), 3u);
  EXPECT_FALSE(kept.shares_with(live));
  EXPECT_TRUE(kept[0].points.shares_with(live[0].points));
  EXPECT_FALSE(kept[1].points.shares_with(live[1].points));
  EXPECT_EQ(kept[1].points.size(), 1u);
  EXPECT_EQ(kept[0].points[1].x, 30);
}

}  // namespace
}  // namespace vx
