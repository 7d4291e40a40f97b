/*
 * Checks the browser at two levels: the filter alone, run over the whole catalogue, and the drawn
 * window, driven frame by frame through a headless interface. The filter cases turn the search
 * text into a key once and then count the entries that pass. The window tests share a fixture that
 * opens the browser and draws it once. They then click the drawn buttons and look at the book, the
 * undo history and the status text.
 */
#include "ui/windows/layout_browser.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "ui/app/app_test_support.h"

namespace vx {
namespace {

using testing::HeadlessUi;

std::vector<std::string> names_shown(std::optional<uint8_t> category, std::string_view search) {
  std::vector<std::string> names;
  const std::string key = search_key(search);
  for (const auto& e : layout_catalog())
    if (layout_filter(category, key, e)) names.push_back(e.name);
  return names;
}

// Counted from the catalogue, so the cases that use it hold however many layouts a category has.
size_t in_category(uint8_t category) {
  auto all = layout_catalog();
  return std::count_if(all.begin(), all.end(), [&](const LayoutEntry& e) { return e.category == category; });
}

TEST(LayoutFilter, CategoryAndSearch) {
  struct Case {
    std::optional<uint8_t> category;
    const char* search;
    size_t count;
  } cases[] = {
      {std::nullopt, "", 333},
      {std::nullopt, "  \t ", 333},  // blanks only: no search
      {std::nullopt, "\u3000\u00A0\u2003", 333},            // ideographic, no-break, em spaces
      {std::nullopt, "\u3000manga layout 1\u00A0", 1 + 10 + 100},
      {3, "   ", in_category(3)},
      {0, "", in_category(0)},
      {std::nullopt, "MANGA layout 1", 1 + 10 + 100},  // 1, 10..19, 100..199
      {std::nullopt, "orrin_42", 0},                  // ids are not searched
      {std::nullopt, "no such layout", 0},
      {2, "cover rhythm", 1},
      {0, "cover rhythm", 0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(names_shown(c.category, c.search).size(), c.count) << c.search << " in " << int(c.category.value_or(255));
  auto manga = names_shown(std::nullopt, "manga layout 1");
  for (const char* name : {"Manga Layout 1", "Manga Layout 19", "Manga Layout 150"})
    EXPECT_NE(std::find(manga.begin(), manga.end(), name), manga.end()) << name;
  // "Manga Layout 21" does contain a 1, but not straight after "layout ", so the key "manga layout
  // 1" is not part of it.
  EXPECT_EQ(std::find(manga.begin(), manga.end(), "Manga Layout 21"), manga.end());
}

struct LayoutBrowser : ::testing::Test {
  void SetUp() override {
    app.show_layouts = true;
    ui.frame(app);
  }
  std::filesystem::path settings = testing::fresh_settings_dir();
  HeadlessUi ui;
  EditorApp app = ui.make_app();
};

TEST_F(LayoutBrowser, ApplyReplacesThePanelsAndOneUndoBringsThemBack) {
  EXPECT_LT(ui.probe.count("Apply"), 40u) << "only the rows in view are drawn";
  const LayoutEntry& first = app.layout_catalog[0];
  const auto old_panels = app.project.pages[0].panels;
  // Something must be selected beforehand, or the check that applying clears the selection would
  // prove nothing.
  app.selected_panel = old_panels.at(0).id;
  ASSERT_TRUE(ui.click(app, "Apply##" + first.id));
  const ComicPage& page = app.project.pages[0];
  auto want = layout_by_number(first, page.width, page.height);
  ASSERT_EQ(page.panels.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) EXPECT_EQ(page.panels[i].frame, want[i].frame);
  EXPECT_FALSE(app.selected_panel.has_value());
  EXPECT_FALSE(app.show_layouts);
  EXPECT_EQ(app.status->text, "Applied layout: " + first.name);
  app.undo();
  // Read through app.project again, since the undo may have replaced the page that `page` refers
  // to.
  EXPECT_EQ(app.project.pages[0].panels, old_panels);
}

TEST_F(LayoutBrowser, SearchNarrowsTheGridAndAProtectedBookRefuses) {
  app.layout_search = "Manga Layout 321";
  ui.frame(app);
  ui.frame(app);
  EXPECT_EQ(ui.probe.count("Apply"), 1u);
  ASSERT_TRUE(ui.click(app, "Featured"));
  ui.frame(app);
  EXPECT_EQ(app.layout_category, std::optional<uint8_t>(0));
  // The category and the search both have to match: layout 321 exists but is not in Featured.
  EXPECT_EQ(ui.probe.count("Apply"), 0u);

  // Only the search is cleared. Featured stays chosen, which brings its first layout into view for
  // the click below.
  app.layout_search.clear();
  app.project.protected_from_changes = true;
  const auto before = app.project;
  ui.frame(app);
  ASSERT_TRUE(ui.click(app, "Apply##featured_1"));
  EXPECT_EQ(app.project, before);
  EXPECT_TRUE(app.undo_stack.empty());
  EXPECT_FALSE(app.show_layouts);
  EXPECT_EQ(app.status->text, "Book is protected from accidental changes (unlock in Library).");
}

}  // namespace
}  // namespace vx
