/*
 * Tests the page-list parser by itself, then the export window in a headless interface, where
 * widgets are found and clicked by their labels. The fixture's exporter notes each request and
 * then runs the real export, so a test can compare both what was asked for and what came of it.
 * Paths for the save dialog are queued before the click that opens it, and an empty queue means a
 * cancelled dialog. Since an export goes on while frames are drawn, finish_export has to run
 * before the requests or the outcome are read.
 */
#include "ui/windows/export_window.h"

#include <gtest/gtest.h>

#include <thread>

#include "core/export/pdf_import.h"
#include "ui/app/app_test_support.h"

namespace vx {
namespace {

using testing::HeadlessUi;

// The cases run against a book of five pages, so 5 is the last number let through and 9 is
// dropped. In the first case the pieces "2", "2" and "+3" survive and give {1, 1, 2}.
TEST(ParsePageList, KeepsPlainNumbersInRangeInTheirOrder) {
  struct Case {
    std::string_view text;
    std::vector<uint64_t> pages;
  } cases[] = {
      {" 2, 2 ,+3, x,0, -1 ,9", {1, 1, 2}},
      {"", {}},
      {",,,", {}},
      {"3,1,", {2, 0}},
      {"\u30005\u00a0", {4}},  // Unicode blanks around it
      {"1 2", {}},
      {"1.0", {}},
      {"+", {}},
      {"++1", {}},
      {"-", {}},
      {"18446744073709551616", {}},  // 2^64
      {"000004", {3}},
  };
  for (const auto& c : cases) EXPECT_EQ(parse_page_list(c.text, 5), c.pages) << c.text;
  // The largest 64-bit number is a valid page when the count is as large, so the overflow test
  // must let its last digit pass.
  EXPECT_EQ(parse_page_list("18446744073709551615", UINT64_MAX), std::vector<uint64_t>{UINT64_MAX - 1});
}

// A book of small pages, quick to export.
ComicProject small_book(const std::string& title, size_t pages) {
  // The loop tops the book up to the count asked for, so the pages that create() supplies are part
  // of it. New pages are numbered from 1.
  ComicProject book = ComicProject::create(title);
  while (book.pages.size() < pages) book.pages.push_back(ComicPage::create(book.pages.size() + 1));
  for (auto& page : book.pages) {
    page.width = 96;
    page.height = 144;
  }
  return book;
}

// Each test starts with a three-page book named "Harbor" and the export window already open and
// settled.
struct ExportWindow : ::testing::Test {
  void SetUp() override {
    app.project = small_book("Harbor", 3);
    app.show_export = true;
    // Runs on the export's worker, which is why requests has no lock and is read after
    // finish_export. The request is noted before the export, so a failing one is recorded too.
    app.exporter = [this](const ComicProject& book, const ExportRequest& r, const FontSet& fonts) {
      requests.push_back(r);
      return export_project(book, r, fonts);
    };
    for (int i = 0; i < 3; ++i) ui.frame(app);  // a new window settles its size and place first
  }
  // Draws frames until the export reports its end, with a pause of 2 ms between them. The bound of
  // 20000 rounds allows at least 40 seconds and keeps a stuck export from hanging the test. A
  // failed ASSERT leaves this helper, not the test that called it.
  void finish_export() {
    for (int i = 0; i < 20000 && app.export_running; ++i) {
      ui.frame(app);
      if (app.export_running) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_FALSE(app.export_running);
  }
  // Sees what has been drawn, so a direct change to app needs a frame before this can tell the
  // difference.
  bool shown(std::string_view label) { return ui.probe.find(label) != nullptr; }

  // Members are built in this order and destroyed in reverse: app is made by ui, so ui has to come
  // before it and outlive it.
  std::filesystem::path settings = testing::fresh_settings_dir();
  std::filesystem::path out = testing::test_files_dir();
  HeadlessUi ui;
  EditorApp app = ui.make_app();
  std::vector<ExportRequest> requests;  // as the worker got them (read after it reported)
};

TEST_F(ExportWindow, RowsFollowTheFormatAndTheBook) {
  struct Case {
    ExportFormat format;
    bool pages, resolution, crop, transparent, slice;
  } cases[] = {
      {ExportFormat::Pdf, true, true, false, false, false},
      {ExportFormat::Png, true, true, true, true, false},
      {ExportFormat::Jpeg, true, true, true, false, false},
      {ExportFormat::VectorSvg, true, false, false, false, false},
      {ExportFormat::WebtoonSlices, true, true, false, false, true},
      {ExportFormat::ScriptTxt, false, false, false, false, false},
  };
  // With a panel selected throughout the loop, the crop row depends on the format alone.
  app.selected_panel = app.project.pages[0].panels.at(0).id;
  for (const auto& c : cases) {
    ASSERT_TRUE(ui.click(app, std::string(export_format_label(c.format)))) << int(c.format);
    EXPECT_EQ(app.export_format, c.format);
    // One more frame after the click, so that the rows looked up below are those of the new
    // format.
    ui.frame(app);
    EXPECT_EQ(shown("All / Custom"), c.pages) << int(c.format);
    EXPECT_EQ(shown("##export_pages"), c.pages) << int(c.format);
    EXPECT_EQ(shown("96 DPI"), c.resolution) << int(c.format);
    EXPECT_EQ(shown("Export Selected Panel Crop Only"), c.crop) << int(c.format);
    EXPECT_EQ(shown("Transparent Background PNG"), c.transparent) << int(c.format);
    EXPECT_EQ(shown("Slice Height (px)"), c.slice) << int(c.format);
  }
  // No panel selected: no crop; one page: no page rows; the current page only: no list.
  ASSERT_TRUE(ui.click(app, "PNG"));
  // Takes away the other condition of the crop row while the format stays PNG.
  app.selected_panel.reset();
  ui.frame(app);
  EXPECT_FALSE(shown("Export Selected Panel Crop Only"));
  // current_page is 0 here, hence the label "#1".
  ASSERT_TRUE(ui.click(app, "#1"));
  EXPECT_TRUE(app.export_current_page_only);
  EXPECT_FALSE(shown("##export_pages"));
  app.project.pages.resize(1);
  ui.frame(app);
  EXPECT_FALSE(shown("All / Custom"));
}

// Each case sets the fields directly, exports through the button, and then checks the dialog's
// request, the export request and the outcome. Numbers in pages_text count from 1, the expected
// pages from 0: " 1,1" becomes {0, 0}, and "9" lies beyond the three pages and leaves the list
// unset.
TEST_F(ExportWindow, TheDialogAndTheRequestForEachChoice) {
  const Uuid panel = app.project.pages[0].panels.at(0).id;
  struct Case {
    ExportFormat format;
    bool current_only;
    std::string pages_text;
    bool crop;
    std::optional<Uuid> selected;
    std::string default_name;
    std::optional<std::vector<uint64_t>> pages;
    std::optional<Uuid> crop_id;
  } cases[] = {
      {ExportFormat::Pdf, false, "", false, std::nullopt, "Harbor.pdf", std::nullopt, std::nullopt},
      {ExportFormat::Epub, false, ",,", false, std::nullopt, "Harbor.epub", std::nullopt, std::nullopt},
      {ExportFormat::Png, false, " 1,1", true, panel, "Harbor.png", std::vector<uint64_t>{0, 0}, panel},
      {ExportFormat::Jpeg, true, "3", true, std::nullopt, "Harbor.jpg", std::vector<uint64_t>{1}, std::nullopt},
      {ExportFormat::WebtoonSlices, false, "9", false, panel, "Harbor.zip", std::nullopt, std::nullopt},
      {ExportFormat::ScriptTxt, true, "", false, std::nullopt, "Harbor.txt", std::vector<uint64_t>{1}, std::nullopt},
  };
  // The second page, so the cases for the current page expect {1}. The JPEG case also types "3",
  // which must have no effect.
  app.current_page = 1;
  // Differs from the 300 DPI that the window exports with when nothing is set, so the check below
  // shows that the setting arrives.
  app.export_dpi = 150;
  app.export_reverse = true;
  for (const auto& c : cases) {
    app.export_format = c.format;
    app.export_current_page_only = c.current_only;
    app.export_pages_text = c.pages_text;
    app.export_panel_crop = c.crop;
    app.selected_panel = c.selected;
    auto target = out / c.default_name;
    ui.desktop.save_answers.push_back(target);
    ui.frame(app);  // the rows of these settings
    ASSERT_TRUE(ui.click(app, "Choose Output & Export"));
    finish_export();
    const FileDialogRequest& asked = ui.desktop.save_requests.back();
    EXPECT_EQ(asked.default_name, c.default_name);
    ASSERT_EQ(asked.filters.size(), 1u);
    std::string ext = c.default_name.substr(c.default_name.find('.') + 1);
    std::string upper = ext;
    for (char& ch : upper) ch = static_cast<char>(std::toupper(ch));
    EXPECT_EQ(asked.filters[0].name, upper);
    EXPECT_EQ(asked.filters[0].extensions, std::vector<std::string>{ext});
    // Stops the test here if nothing was exported, since back() must not be called on an empty
    // vector.
    ASSERT_FALSE(requests.empty());
    const ExportRequest& r = requests.back();
    EXPECT_EQ(r.output_path, target);
    EXPECT_EQ(r.format, c.format);
    EXPECT_EQ(r.page_indices, c.pages) << c.default_name;
    EXPECT_EQ(r.crop_panel_id, c.crop_id) << c.default_name;
    EXPECT_EQ(r.dpi, 150u);
    EXPECT_TRUE(r.reverse_order);
    ASSERT_TRUE(app.last_export) << c.default_name;
    // The text after << is evaluated when the check fails, so error() is not called on an outcome
    // that holds a value.
    EXPECT_TRUE(app.last_export->has_value()) << c.default_name << ": " << app.last_export->error();
  }
}

TEST_F(ExportWindow, ShowsWhatTheExportWroteOrWhyItFailed) {
  auto target = out / "three.pdf";
  // Clears a file left by an earlier run, so the page count below is that of this export.
  std::filesystem::remove(target);
  ui.desktop.save_answers.push_back(target);
  ASSERT_TRUE(ui.click(app, "Choose Output & Export"));
  finish_export();
  ui.frame(app);
  ASSERT_TRUE(app.last_export);
  ASSERT_TRUE(app.last_export->has_value()) << app.last_export->error();
  EXPECT_TRUE(shown("✓ Exported 3 page(s) at 300 DPI → " + target.string()));
  // Counts the pages in the written file itself, apart from the number the window reports.
  EXPECT_EQ(count_pdf_pages(target.string()), 3u);

  // A folder under a regular file cannot be made: the engine's text, and the button again.
  testing::write_file(out / "plain_file", "x");
  ui.desktop.save_answers.push_back(out / "plain_file" / "book.pdf");
  ASSERT_TRUE(ui.click(app, "Choose Output & Export"));
  finish_export();
  ui.frame(app);
  ASSERT_TRUE(app.last_export && !app.last_export->has_value());
  EXPECT_TRUE(shown(app.last_export->error()));
  // The button is disabled while an export runs, and a failed one must give it back.
  EXPECT_FALSE(ui.probe.find("Choose Output & Export")->disabled);
  EXPECT_FALSE(app.status);  // the window shows it; the status line does not

  // A cancelled dialog changes nothing.
  size_t asked = ui.desktop.save_requests.size();
  // No answer is queued this time, so the dialog is opened and comes back cancelled.
  ASSERT_TRUE(ui.click(app, "Choose Output & Export"));
  EXPECT_EQ(ui.desktop.save_requests.size(), asked + 1);
  EXPECT_FALSE(app.export_running);
  // The failure from the export before is still there: a cancelled dialog does not clear the last
  // outcome.
  EXPECT_TRUE(app.last_export && !app.last_export->has_value());

  ASSERT_TRUE(ui.click(app, "Close"));
  EXPECT_FALSE(app.show_export);
}

}  // namespace
}  // namespace vx
