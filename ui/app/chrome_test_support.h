// ui/app/chrome_test_support.h: the fixture the chrome's tests share.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "ui/app/app_test_support.h"
#include "ui/app/editor_app.h"

namespace vx::testing {

struct ChromeTest : ::testing::Test {
  const ProbedWidget* drawn(std::string_view label) const { return ui.probe.find(label); }
  // A click on what a frame of the current state draws (a popup that just opened moves once).
  bool press(std::string_view label) {
    ui.frame(app);
    return ui.click(app, label);
  }
  // The named book of `pages` blank pages "Page 1".., installed as the open one.
  void open_book(size_t pages, std::string title = "Book") {
    ComicProject book = ComicProject::create(title);
    book.pages.clear();
    for (size_t i = 0; i < pages; ++i) book.pages.push_back(ComicPage::create(i + 1));
    app.install_project(std::move(book), std::nullopt);
  }
  std::vector<std::string> page_names() const {
    std::vector<std::string> names;
    for (const auto& p : app.project.pages) names.push_back(p.name);
    return names;
  }

  std::filesystem::path settings = fresh_settings_dir();  // before the app reads it
  HeadlessUi ui;
  EditorApp app = ui.make_app();
};

}  // namespace vx::testing
