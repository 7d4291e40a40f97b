/*
 * Checks the reader's page layout as plain geometry, then its toolbar and input handling through
 * whole frames of a headless app. The geometry tests build a book with book_of and call
 * reader_page_rects directly, with no app involved. The Reader tests share a fixture: a click, key
 * or dropped file goes in with a frame, and the app's state, the recorded widgets and the texture
 * uploads show the result.
 */
#include "ui/windows/reader_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/drawing/page_pixmap.h"
#include "ui/app/app_test_support.h"

namespace vx {
namespace {

using testing::HeadlessUi;

// Clears the pages create() made, so that page i has exactly sizes[i] and the book has no others.
ComicProject book_of(std::vector<std::pair<double, double>> sizes, bool rtl = false) {
  ComicProject book = ComicProject::create("Harbor");
  book.pages.clear();
  for (size_t i = 0; i < sizes.size(); ++i) {
    book.pages.push_back(ComicPage::create(i + 1));
    book.pages.back().width = sizes[i].first;
    book.pages.back().height = sizes[i].second;
  }
  book.rtl_manga = rtl;
  return book;
}

// An 864 by 628 area leaves (864 - 48 - 16) / 2 = 400 points of width for each page of a spread
// and 628 - 28 = 600 of height, so a 400 by 600 page is drawn at scale 1. In the 60 by 40 area the
// fit would be 12 / 600 = 0.02; the floor of 0.15 makes the page 60 by 90, which runs over the top
// and bottom, from -25 to 65.
TEST(ReaderPageRects, SinglesSpreadsAndRightToLeft) {
  struct Case {
    const char* what;
    size_t pages, current;
    bool two_up, rtl;
    float x1, y1;
    std::vector<ReaderPageRect> want;
  } cases[] = {
      {"single page, centred", 3, 0, false, false, 848, 628, {{0, 224, 14, 624, 614}}},
      {"spread meets in the middle with 16 points between", 4, 0, true, false, 864, 628,
       {{0, 24, 14, 424, 614}, {1, 440, 14, 840, 614}}},
      {"right to left: the later page on the left", 4, 0, true, true, 864, 628,
       {{1, 24, 14, 424, 614}, {0, 440, 14, 840, 614}}},
      {"spread from an odd page", 3, 1, true, false, 864, 628, {{1, 24, 14, 424, 614}, {2, 440, 14, 840, 614}}},
      {"last page of a spread alone", 3, 2, true, false, 848, 628, {{2, 224, 14, 624, 614}}},
      {"never below 0.15", 1, 0, false, false, 60, 40, {{0, 0, -25, 60, 65}}},
      {"never above 2.0", 1, 0, false, false, 4000, 4000, {{0, 1600, 1400, 2400, 2600}}},
      {"a page past the end is not drawn", 2, 5, false, false, 848, 628, {}},
  };
  for (const auto& c : cases) {
    ComicProject book = book_of(std::vector<std::pair<double, double>>(c.pages, {400, 600}), c.rtl);
    auto got = reader_page_rects(book, c.current, c.two_up, 0, 0, c.x1, c.y1);
    ASSERT_EQ(got.size(), c.want.size()) << c.what;
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].page_index, c.want[i].page_index) << c.what;
      for (auto field : {&ReaderPageRect::x0, &ReaderPageRect::y0, &ReaderPageRect::x1, &ReaderPageRect::y1})
        EXPECT_NEAR(got[i].*field, c.want[i].*field, 0.01) << c.what;
    }
  }
}

TEST(ReaderPageRects, DamagedPageSizesStillGiveAPageOnScreen) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // A zero size would divide by zero, a NaN would spread to the corners, and a negative width
  // would swap left and right.
  for (auto size : {std::pair{0.0, 0.0}, std::pair{nan, 600.0}, std::pair{-5.0, 1e300}}) {
    auto rects = reader_page_rects(book_of({size}), 0, false, 0, 0, 848, 628);
    ASSERT_EQ(rects.size(), 1u);
    const auto& r = rects[0];
    EXPECT_TRUE(std::isfinite(r.x0) && std::isfinite(r.x1) && std::isfinite(r.y0) && std::isfinite(r.y1));
    EXPECT_GT(r.x1, r.x0);
    EXPECT_GT(r.y1, r.y0);
  }
}

// Members are initialised in this order, before SetUp runs. The app is made from ui, so ui must
// stay declared ahead of it.
struct Reader : ::testing::Test {
  void SetUp() override { app.reader_mode = true; }
  std::filesystem::path settings = testing::fresh_settings_dir();
  HeadlessUi ui;
  EditorApp app = ui.make_app();
};

TEST_F(Reader, PagingButtonsFollowTheStep) {
  app.install_project(book_of(std::vector<std::pair<double, double>>(4, {400, 600})), std::nullopt);
  app.reader_mode = app.reader_two_up = true;
  ui.frame(app);
  auto uploaded = [&](size_t page) {
    std::string id = app.project.pages[page].id.to_string();
    return std::any_of(ui.textures.uploads.begin(), ui.textures.uploads.end(),
                       [&](const std::string& name) { return name.find(id) != std::string::npos; });
  };
  EXPECT_TRUE(uploaded(0) && uploaded(1)) << "both pages of the spread are drawn";
  EXPECT_FALSE(uploaded(2));
  EXPECT_TRUE(ui.probe.find("← Prev")->disabled);
  // A spread steps by two, from 0 to 2, where 2 + 2 < 4 fails and Next is disabled. The title and
  // the button's state are worked out before the click moves the page, so another frame is run
  // before they are checked.
  ASSERT_TRUE(ui.click(app, "Next →"));
  ui.frame(app);
  EXPECT_EQ(app.current_page, 2u);
  EXPECT_TRUE(ui.probe.find("Next →")->disabled);
  EXPECT_NE(ui.probe.find("Harbor  (3/4)"), nullptr);
  ASSERT_TRUE(ui.click(app, "← Prev"));
  EXPECT_EQ(app.current_page, 0u);

  app.install_project(book_of({{400, 600}}, true), std::nullopt);
  app.reader_mode = true;
  ui.frame(app);
  EXPECT_TRUE(ui.probe.find("Next →")->disabled);
  EXPECT_TRUE(ui.probe.find("← Prev")->disabled);
  EXPECT_NE(ui.probe.find("Harbor  (1/1 · Manga RTL)"), nullptr);

  ASSERT_TRUE(ui.click(app, "← Back to Ostrane"));
  EXPECT_FALSE(app.reader_mode);
  EXPECT_EQ(app.current_page, 0u);
}

TEST_F(Reader, DeleteAndDroppedPicturesLeaveTheHiddenBookAlone) {
  const ComicProject before = app.project;
  // Gives Delete and Backspace a target; otherwise an unchanged book could just mean that nothing
  // was selected.
  app.selected_element = app.project.pages[0].elements[0].id;
  ui.frame(app, HeadlessUi::keys({testing::key(SDL_SCANCODE_DELETE), testing::key(SDL_SCANCODE_BACKSPACE)}));
  auto picture = testing::test_files_dir() / "photo.png";
  auto pixmap = PagePixmap::create(2, 2);
  pixmap->fill(Rgba8{200, 30, 30, 255});
  auto png = encode_png(*pixmap);
  ASSERT_TRUE(png.has_value());
  testing::write_file(picture, std::string(png->begin(), png->end()));
  ShellFrame drop;
  drop.dropped_files = {picture};
  ui.frame(app, std::move(drop));
  EXPECT_EQ(app.project, before);
  EXPECT_TRUE(app.undo_stack.empty());
  EXPECT_FALSE(app.dirty);
  EXPECT_TRUE(app.reader_mode);
}

}  // namespace
}  // namespace vx
