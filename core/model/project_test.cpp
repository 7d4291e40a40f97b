/*
 * Checks what a new book contains and that the threaded page writer agrees with the plain one. The
 * writer test builds one large book, writes its pages both ways into separate JsonWriters, and
 * compares text and error, first with good numbers and then with two that JSON cannot hold.
 */
#include "core/model/project.h"

#include <gtest/gtest.h>

#include <limits>

#include "core/model/json.h"

#include "core/layouts/layout_catalogue.h"

namespace vx {
namespace {

TEST(ComicProjectCreate, NewBookHasStarterPageAndScript) {
  ComicProject p = ComicProject::create("Untitled Comic");
  EXPECT_EQ(p.schema_version, 1);
  EXPECT_EQ(p.title, "Untitled Comic");
  EXPECT_EQ(p.created_at, p.updated_at);
  ASSERT_EQ(p.pages.size(), 1u);
  EXPECT_EQ(p.pages[0].width, 768);
  EXPECT_EQ(p.pages[0].height, 1152);
  // The starter panels must be the sample grid scaled to this page's own size, in the same order.
  auto grid = sample_grid_scaled(768, 1152);
  ASSERT_EQ(p.pages[0].panels.size(), grid.size());
  for (size_t i = 0; i < grid.size(); ++i) EXPECT_EQ(p.pages[0].panels[i].frame, grid[i].frame);
  ASSERT_EQ(p.script.size(), 3u);
  EXPECT_EQ(p.script[0].type, BeatType::Scene);
  EXPECT_EQ(p.script[0].content, "EXT. STUDIO \xE2\x80\x94 MORNING");
  EXPECT_EQ(p.script[1].type, BeatType::Panel);
  EXPECT_EQ(p.script[2].type, BeatType::Dialogue);
  EXPECT_EQ(p.script[2].speaker, "Hero");
  EXPECT_EQ(p.script[2].content, "Time to ink the next chapter.");
  for (auto& b : p.script) EXPECT_FALSE(b.is_placed);
  EXPECT_EQ(p.quenda_context, (QuendaManifest{1, "Untitled Comic.orrincomic", "Untitled Comic"}));
  EXPECT_FALSE(p.protected_from_changes);
  EXPECT_FALSE(p.rtl_manga);
  // The canvas name is the title with the extension added, so an empty title leaves the extension
  // alone.
  EXPECT_EQ(ComicProject::create("").quenda_context.canvas, ".orrincomic");
  EXPECT_NE(ComicProject::create("x").id, ComicProject::create("x").id);
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

// A drawn book's pages are written on several threads: the text is the one the plain list
// writer makes, byte for byte, and the first number with no JSON form, in page order, is the
// error.
TEST(ComicProjectJson, PagesWrittenSideBySideGiveThePlainText) {
  ComicProject book = ComicProject::create("Drawn");
  for (int i = 0; i < 5; ++i) book.pages.push_back(ComicPage::create(uint64_t(i) + 2));
  for (size_t i = 0; i < book.pages.size(); ++i)
    for (int s = 0; s < 20; ++s)
      book.pages[i].layers[s % 3].strokes.push_back(VectorStroke{
          Uuid::create(), BrushTip::Pen, "#000000", 2, 1, 0,
          std::vector<StrokePoint>(2500, {float(i) + 0.25f * float(s), 1.5f, 0.5f})});
  auto plain = [](const std::vector<ComicPage>& pages) {
    JsonWriter w;
    w.first.push_back(0);  // as inside the book's object
    // Naming the template argument picks the general list writer; the call without it, in
    // side_by_side, picks the one for pages.
    write_json<ComicPage>(w, pages);
    return w;
  };
  auto side_by_side = [](const std::vector<ComicPage>& pages) {
    JsonWriter w;
    w.first.push_back(0);
    write_json(w, pages);
    return w;
  };
  JsonWriter a = side_by_side(book.pages), b = plain(book.pages);
  EXPECT_TRUE(a.error.empty());
  EXPECT_TRUE(a.out == b.out);

  book.pages[4].layers[0].strokes[0].points[5].x = std::numeric_limits<float>::infinity();
  // Page 4 also has a bad `x`, but page 2 comes first in the book, so `opacity` must be reported
  // whichever thread finishes first.
  book.pages[2].layers[1].strokes[0].opacity = std::numeric_limits<float>::quiet_NaN();
  a = side_by_side(book.pages), b = plain(book.pages);
  EXPECT_EQ(a.error, "Could not write `opacity`: the number is not finite");
  EXPECT_EQ(a.error, b.error);
  // Even after an error both writers must leave the same text behind.
  EXPECT_TRUE(a.out == b.out);
}

}  // namespace
}  // namespace vx
