/*
 * Checks the balloon browser at two levels: the list that balloon_list returns, with no window
 * involved, and the window itself, drawn by HeadlessUi for an EditorApp. The window tests share a
 * fixture that opens the browser and draws one frame before each test. They then find or click
 * widgets by their probe labels and look at the project, the selection and the status that result.
 * One of them calls insert_balloon directly, as it is about the page's size and not about the
 * cards.
 */
#include "ui/windows/balloon_browser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "ui/app/app_test_support.h"

namespace vx {
namespace {

using testing::HeadlessUi;

// Copies the ids into strings, so that whole lists can be compared with literals and with each
// other.
std::vector<std::string> ids(std::string_view category, std::string_view search) {
  std::vector<std::string> out;
  for (auto [id, name] : balloon_list(category, search)) out.emplace_back(id);
  return out;
}

TEST(BalloonList, CategoriesSearchAndTheEightyCardCap) {
  auto all = ids("All", "");
  ASSERT_EQ(all.size(), 80u);
  EXPECT_EQ(all[0], "speech_1");
  EXPECT_EQ(all[47], "speech_48");
  // The cap cuts the catalogue inside its third group: 48 speech balloons (0 to 47), 19 classic
  // ones (48 to 66), then 13 comic ones (67 to 79).
  EXPECT_EQ(all[48], "classic_1");
  EXPECT_EQ(all[67], "comic_1");
  EXPECT_EQ(all[79], "comic_13");
  EXPECT_EQ(ids("All", " \t "), all);
  EXPECT_EQ(ids("All", "\u3000\u00A0"), all);  // ideographic and no-break spaces
  EXPECT_EQ(ids("Classic", "\u3000#3\u2003"), std::vector<std::string>{"classic_3"});

  // The names read "Classic #1", without the underscore, so the match can come only from ids:
  // classic_1 and classic_10 to classic_19, eleven in all.
  std::vector<std::string> classic_1 = {"classic_1"};
  for (int n = 10; n <= 19; ++n) classic_1.push_back("classic_" + std::to_string(n));
  EXPECT_EQ(ids("All", "  CLASSIC_1 "), classic_1);  // through the id

  struct Case {
    const char* category;
    const char* search;
    size_t count;
  } cases[] = {
      {"No Text", "", 80},                // the cap
      {"Classic", "", 19},
      {"Classic", "#3", 1},               // "Classic #3"
      {"Comic Pack", "speech", 0},
      {"All", "comic pack #4", 10},       // #4 and #40 to #48
      {"Modern SVG", "modern svg #48", 1},
      {"Nothing", "", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(ids(c.category, c.search).size(), c.count) << c.category << " / " << c.search;
}

// Members are built in the order they are declared: app comes from ui.make_app(), so ui has to
// stand before it.
struct BalloonBrowser : ::testing::Test {
  void SetUp() override {
    app.show_balloons = true;
    // Fills the probe and the texture uploads that the tests read before they click anything.
    ui.frame(app);
  }
  std::filesystem::path settings = testing::fresh_settings_dir();
  HeadlessUi ui;
  EditorApp app = ui.make_app();
};

TEST_F(BalloonBrowser, InsertSelectsTheBalloonAndShowsThePanelsTab) {
  size_t uploads = std::count_if(ui.textures.uploads.begin(), ui.textures.uploads.end(),
                                 [](const std::string& n) { return n.starts_with("bubble_"); });
  EXPECT_GT(uploads, 0u);
  EXPECT_LT(uploads, 80u) << "pictures out of view are not decoded";
  EXPECT_NE(ui.probe.find("picture##speech_1"), nullptr);

  const ComicPage& page = app.project.pages[0];
  const size_t before = page.elements.size();
  // A panel is selected first, so that the check for an empty panel selection below proves that
  // the insertion cleared it.
  app.selected_panel = page.panels.at(0).id;
  ASSERT_TRUE(ui.click(app, "Modern SVG #2##name"));
  ASSERT_EQ(page.elements.size(), before + 1);
  const ComicElement& balloon = page.elements.back();
  EXPECT_EQ(balloon.bubble_asset_id, std::optional<std::string>("speech_2"));
  // The frame holds a corner and a size, so the centre is the origin plus half the size.
  EXPECT_NEAR(balloon.frame.origin.x + balloon.frame.size.width / 2, 0.5 * page.width, 1e-9);
  EXPECT_NEAR(balloon.frame.origin.y + balloon.frame.size.height / 2, 0.45 * page.height, 1e-9);
  EXPECT_EQ(app.selected_element, balloon.id);
  EXPECT_FALSE(app.selected_panel.has_value());
  EXPECT_EQ(app.inspector_tab, InspectorTab::Panels);
  EXPECT_FALSE(app.show_balloons);
  app.undo();
  // Read again through app.project, not through the page reference, which undo may leave pointing
  // at replaced data.
  EXPECT_EQ(app.project.pages[0].elements.size(), before);
}

TEST_F(BalloonBrowser, ADamagedPageSizeStillGivesAPlacedBalloon) {
  app.project.pages[0].width = std::numeric_limits<double>::quiet_NaN();
  insert_balloon(app, 0, "speech_1");
  const CanvasRect& f = app.project.pages[0].elements.back().frame;
  EXPECT_TRUE(std::isfinite(f.origin.x) && std::isfinite(f.origin.y));
}

TEST_F(BalloonBrowser, CategoryChoiceAndAProtectedBook) {
  ASSERT_TRUE(ui.click(app, "Classic"));
  ui.frame(app);
  EXPECT_EQ(app.balloon_category, "Classic");
  EXPECT_EQ(ui.probe.find("Modern SVG #1##name"), nullptr);
  EXPECT_NE(ui.probe.find("Classic #1##name"), nullptr);

  app.project.protected_from_changes = true;
  // A full copy, so the comparison after the click covers the whole project and not just the
  // page's elements.
  const auto before = app.project;
  ASSERT_TRUE(ui.click(app, "Classic #1##name"));
  EXPECT_EQ(app.project, before);
  // The refusal comes before push_undo, so a rejected click leaves no empty step to undo.
  EXPECT_TRUE(app.undo_stack.empty());
  EXPECT_FALSE(app.show_balloons);
  EXPECT_EQ(app.status->text, "Book is protected from accidental changes (unlock in Library).");
}

}  // namespace
}  // namespace vx
