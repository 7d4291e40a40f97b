#include <gtest/gtest.h>

#include <fmt/format.h>

#include <future>

#include "ui/app/chrome_test_support.h"

namespace vx {
namespace {

struct PageStrip : testing::ChromeTest {
  std::vector<std::string> thumb_uploads() const {
    std::vector<std::string> names;
    for (const auto& n : ui.textures.uploads)
      if (n.starts_with("thumb_")) names.push_back(n);
    return names;
  }
};

TEST_F(PageStrip, DuplicateAndDeleteRows) {
  using Names = std::vector<std::string>;
  struct Case {
    size_t pages;
    size_t current;
    std::string click;
    Names names;
    size_t current_after;
  } cases[] = {
      {3, 2, "Del##del1", {"Page 1", "Page 3"}, 1},  // the current page was past the new end
      {3, 1, "Del##del0", {"Page 2", "Page 3"}, 1},  // the index stays: it shows the next page
      {3, 0, "Del##del2", {"Page 1", "Page 2"}, 0},
      {2, 1, "Dup##dup0", {"Page 1", "Page 1 Copy", "Page 2"}, 1},
      {1, 0, "Dup##dup0", {"Page 1", "Page 1 Copy"}, 1},
  };
  for (const auto& c : cases) {
    open_book(c.pages);
    app.current_page = c.current;
    app.selected_panel = Uuid::create();
    ASSERT_TRUE(press(c.click)) << c.click;
    EXPECT_EQ(page_names(), c.names) << c.click;
    EXPECT_EQ(app.current_page, c.current_after) << c.click;
    EXPECT_TRUE(app.dirty);
    EXPECT_EQ(app.selected_panel.has_value(), c.click.starts_with("Dup")) << c.click;
    ui.frame(app);
    ASSERT_TRUE(press("Undo"));
    EXPECT_EQ(app.project.pages.size(), c.pages) << c.click;
  }
}

TEST_F(PageStrip, OnePageHasNoDelete) {
  open_book(1);
  ui.frame(app);
  EXPECT_TRUE(drawn("Dup"));
  EXPECT_FALSE(drawn("Del"));
  open_book(2);
  ui.frame(app);
  EXPECT_TRUE(drawn("Del##del1"));
}

TEST_F(PageStrip, ProtectedBookRefusesWithTheMessage) {
  open_book(2);
  app.project.protected_from_changes = true;
  for (const char* label : {"Dup##dup0", "Del##del1"}) {
    app.status.reset();
    ASSERT_TRUE(press(label));
    EXPECT_EQ(app.project.pages.size(), 2u) << label;
    ASSERT_TRUE(app.status) << label;
    EXPECT_EQ(app.status->text, PROTECTED_BOOK_EN);
  }
  EXPECT_TRUE(app.undo_stack.empty());
}

TEST_F(PageStrip, RowsPastTheEndAreNotDrawnInTheFrameOfADelete) {
  open_book(3);
  ASSERT_TRUE(press("Del##del0"));  // the probe holds the frame of the click
  EXPECT_TRUE(drawn("thumb##1"));
  EXPECT_FALSE(drawn("thumb##2"));
}

TEST_F(PageStrip, ThumbnailClickPicksThePageAndKeepsTheLayer) {
  open_book(2);
  app.current_layer = 7;
  app.selected_element = Uuid::create();
  ASSERT_TRUE(press("thumb##1"));
  EXPECT_EQ(app.current_page, 1u);
  EXPECT_EQ(app.current_layer, 7u);
  EXPECT_FALSE(app.selected_element);
  EXPECT_FALSE(app.dirty);
  EXPECT_TRUE(app.undo_stack.empty());
}

TEST_F(PageStrip, OneUploadPerPageRevision) {
  open_book(2);
  ui.frame(app);
  const ComicPage& first = app.project.pages[0];
  ASSERT_EQ(thumb_uploads().size(), 2u);
  EXPECT_EQ(thumb_uploads()[0], fmt::format("thumb_{}_0", first.id.to_string()));
  ui.frame(app);
  EXPECT_EQ(thumb_uploads().size(), 2u);
  int live = ui.textures.live;

  app.mark_changed();  // page 0
  ui.frame(app);
  ui.frame(app);
  ASSERT_EQ(thumb_uploads().size(), 3u);
  EXPECT_EQ(thumb_uploads()[2], fmt::format("thumb_{}_1", first.id.to_string()));
  EXPECT_EQ(ui.textures.live, live);  // the older texture was released
}

// Thumbnails are rendered on the worker, never in the frame: a row shows the page's last
// thumbnail until the new one is in.
TEST_F(PageStrip, ThumbnailsRenderOffTheFrameAndShowTheLastOneMeanwhile) {
  open_book(2);
  app.page_render_wait = std::chrono::milliseconds(0);  // as the program: thumbnails never wait
  ui.frame(app);
  testing::wait_for_page_renders(app);
  ui.frame(app);
  ASSERT_EQ(thumb_uploads().size(), 2u);
  const Uuid first = app.project.pages[0].id;
  // The worker is kept busy with the canvas page, so the thumbnail waits behind it.
  std::promise<void> go;
  std::shared_future<void> released = go.get_future().share();
  PageRenderer render = app.page_renderer;
  app.page_renderer = [&, render](const ComicPage& p, uint32_t dpi, const FontSet& f, bool t) {
    released.wait_for(std::chrono::seconds(20));
    return render(p, dpi, f, t);
  };
  app.mark_changed();  // page 0
  app.start_page_render(0);
  ui.frame(app);
  EXPECT_EQ(thumb_uploads().size(), 2u);  // asked for, not waited for
  EXPECT_TRUE(app.thumbnail_pictures.contains(first));
  go.set_value();
  testing::wait_for_page_renders(app);
  ui.frame(app);
  ASSERT_EQ(thumb_uploads().size(), 3u);
  EXPECT_EQ(thumb_uploads()[2], fmt::format("thumb_{}_1", first.to_string()));
}

TEST_F(PageStrip, LongBookRendersOnlyTheRowsInView) {
  open_book(200);
  ui.frame(app);
  size_t rendered = thumb_uploads().size();
  EXPECT_GT(rendered, 0u);
  EXPECT_LT(rendered, 10u);
  EXPECT_FALSE(drawn("thumb##199"));
}

TEST_F(PageStrip, PlusAddsAPageThroughTheAction) {
  ui.frame(app);
  const ProbedWidget* plus = drawn("+##add_page");
  ASSERT_TRUE(plus);
  const ProbedWidget* row = drawn("thumb##0");
  ASSERT_TRUE(row);
  EXPECT_GT(plus->min.x, row->min.x + 80);  // at the right end of the header
  EXPECT_LT(plus->max.y, row->min.y);

  open_book(2);
  app.current_page = 0;
  ASSERT_TRUE(press("+##add_page"));
  EXPECT_EQ(page_names(), (std::vector<std::string>{"Page 1", "Page 2", "Page 3"}));
  EXPECT_EQ(app.current_page, 2u);  // the new page, at the end
  EXPECT_TRUE(app.dirty);
  ui.frame(app);
  EXPECT_TRUE(drawn("thumb##2"));
  app.undo();
  EXPECT_EQ(app.project.pages.size(), 2u);  // one undo step
}

}  // namespace
}  // namespace vx
