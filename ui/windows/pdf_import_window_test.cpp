#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "core/export/export.h"
#include "core/export/pdf_import.h"
#include "core/export/render_test_fixtures.h"
#include "imgui_internal.h"
#include "ui/app/app_test_support.h"

namespace vx {
namespace {

using testing::HeadlessUi;

// A PDF of `pages` small pages, written by our own PDF export.
std::filesystem::path make_pdf(const FontSet& fonts, size_t pages, const std::string& name) {
  ComicProject book = ComicProject::create("Fixture");
  while (book.pages.size() < pages) book.pages.push_back(ComicPage::create(book.pages.size() + 1));
  for (auto& page : book.pages) {
    page.width = 96;
    page.height = 144;
  }
  ExportRequest r;
  r.output_path = testing::test_files_dir() / name;
  r.dpi = 72;
  r.format = ExportFormat::Pdf;
  auto written = export_project(book, r, fonts);
  EXPECT_TRUE(written) << written.error();
  return r.output_path;
}

struct PdfImport : ::testing::Test {
  // What opening the import does: the document, its count, its first page.
  void open(const std::filesystem::path& pdf, std::optional<uint32_t> known_count = std::nullopt) {
    auto count = known_count ? Result<uint32_t>(*known_count) : count_pdf_pages(pdf.string());
    ASSERT_TRUE(count) << count.error();
    app.pdf_import_path = pdf;
    app.pdf_page_count = *count;
    app.pdf_page_index = 0;
    app.pdf_preview.reset();
    for (int i = 0; i < 3; ++i) ui.frame(app);  // the new window settles
    settle();
  }
  // Frames until the preview rendering on its worker has arrived.
  void settle() {
    ui.frame(app);
    for (int i = 0; i < 20000 && app.pdf_preview_job; ++i) {
      ui.frame(app);
      if (app.pdf_preview_job) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_FALSE(app.pdf_preview_job);
    ui.frame(app);
  }
  bool click(std::string_view label) {
    bool clicked = ui.click(app, label);
    settle();
    return clicked;
  }
  // The window's own close button, in its title bar.
  void close_window() {
    ImGuiWindow* w = ImGui::FindWindowByName("###pdf_import");
    ASSERT_TRUE(w);
    const ImGuiStyle& style = ImGui::GetStyle();
    ImRect bar = w->TitleBarRect();
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = ImVec2(bar.Max.x - style.FramePadding.x - ImGui::GetFontSize() / 2, (bar.Min.y + bar.Max.y) / 2);
    ui.frame(app);
    io.MouseDown[0] = true;
    ui.frame_keeping_buttons(app);
    io.MouseDown[0] = false;
    ui.frame_keeping_buttons(app);
  }
  // Until the window is closed and its import has landed.
  void wait_until_closed() {
    for (int i = 0; i < 20000 && (app.pdf_import_path || app.pdf_import_job); ++i) {
      ui.frame(app);
      if (app.pdf_import_path || app.pdf_import_job) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_FALSE(app.pdf_import_path);
    ASSERT_FALSE(app.pdf_import_job);
  }
  std::vector<std::string> preview_uploads() {
    std::vector<std::string> names;
    for (const auto& n : ui.textures.uploads)
      if (n.starts_with("pdf_prev_")) names.push_back(n);
    return names;
  }
  bool disabled(std::string_view label) { return ui.probe.find(label)->disabled; }
  std::optional<uint32_t> previewed() {
    return app.pdf_preview ? std::optional(app.pdf_preview->first) : std::nullopt;
  }
  // Moves the file away and back, to make renders fail.
  void hide(const std::filesystem::path& pdf) { std::filesystem::rename(pdf, pdf.string() + ".away"); }
  void unhide(const std::filesystem::path& pdf) { std::filesystem::rename(pdf.string() + ".away", pdf); }

  std::filesystem::path settings = testing::fresh_settings_dir();
  HeadlessUi ui;
  EditorApp app = ui.make_app();
  std::filesystem::path three = make_pdf(app.font_set, 3, "three.pdf");
};

TEST_F(PdfImport, PagingShowsOnePreviewPerPageAndAlwaysThePageNamed) {
  open(three);
  EXPECT_EQ(preview_uploads(), std::vector<std::string>{"pdf_prev_0"});
  const int live = ui.textures.live;
  EXPECT_TRUE(ui.probe.find("Page 1 / 3"));
  EXPECT_TRUE(disabled("◀"));
  EXPECT_FALSE(disabled("▶"));
  ASSERT_TRUE(click("▶"));
  ASSERT_TRUE(click("▶"));
  ui.frame(app);
  EXPECT_TRUE(ui.probe.find("Page 3 / 3"));
  EXPECT_TRUE(disabled("▶"));
  EXPECT_EQ(preview_uploads(), (std::vector<std::string>{"pdf_prev_0", "pdf_prev_1", "pdf_prev_2"}));
  EXPECT_EQ(ui.textures.live, live);  // each preview replaced the one before
  EXPECT_EQ(previewed(), 2u);

  // A stored index past the end is the last page.
  app.pdf_page_index = 7;
  ui.frame(app);
  EXPECT_TRUE(ui.probe.find("Page 3 / 3"));
  EXPECT_EQ(preview_uploads().size(), 3u);

  // A page that does not render shows no other page's picture, and is not tried on every
  // frame: only after a move away and back.
  hide(three);
  ASSERT_TRUE(click("◀"));
  ui.frame(app);
  EXPECT_EQ(previewed(), std::nullopt);
  unhide(three);
  for (int i = 0; i < 3; ++i) ui.frame(app);
  EXPECT_EQ(previewed(), std::nullopt);
  ASSERT_TRUE(click("◀"));
  ASSERT_TRUE(click("▶"));
  ui.frame(app);
  EXPECT_EQ(previewed(), 1u);

  // A failure belongs to its document: another one opened is previewed from its first page.
  auto other = make_pdf(app.font_set, 2, "other.pdf");
  hide(three);
  open(three, 3);
  EXPECT_EQ(previewed(), std::nullopt);
  unhide(three);
  open(other);
  EXPECT_EQ(previewed(), 0u);
}

TEST_F(PdfImport, ImportSelectedPlacesThePageIntoTheSelectedPanel) {
  app.current_page = 0;
  ComicPage& page = app.project.pages[0];
  ASSERT_FALSE(page.panels.empty());
  app.selected_panel = page.panels[0].id;
  size_t before = page.placed_images.size();
  open(three);
  ASSERT_TRUE(ui.click(app, "▶"));
  ASSERT_TRUE(ui.click(app, "Import Selected Page"));
  EXPECT_FALSE(app.pdf_import_path);
  EXPECT_FALSE(app.pdf_preview);  // the preview went with the window
  EXPECT_EQ(page.placed_images.size(), before);  // rendering on a worker: the frame went on
  wait_until_closed();
  ASSERT_EQ(page.placed_images.size(), before + 1);
  const ComicPlacedImage& img = page.placed_images.back();
  EXPECT_EQ(img.panel_id, app.selected_panel);
  EXPECT_DOUBLE_EQ(img.frame.size.width, page.width * 0.72);
  EXPECT_DOUBLE_EQ(img.frame.origin.y, (page.height - page.height * 0.48) / 2);
  EXPECT_EQ(app.status->text, "Imported PDF page #2");
  app.undo();
  EXPECT_EQ(app.project.pages[0].placed_images.size(), before);
}

TEST_F(PdfImport, ImportAllAddsEveryPageAsOneUndoStep) {
  size_t before = app.project.pages.size();
  open(three);
  ASSERT_TRUE(ui.click(app, "Import All Pages as Comic"));
  wait_until_closed();
  ASSERT_EQ(app.project.pages.size(), before + 3);
  for (size_t i = 0; i < 3; ++i) {
    const ComicPage& page = app.project.pages[before + i];
    EXPECT_EQ(page.name, "PDF " + std::to_string(i + 1));
    ASSERT_EQ(page.placed_images.size(), 1u);
    EXPECT_EQ(page.placed_images[0].frame, (CanvasRect{{0, 0}, {page.width, page.height}}));
    EXPECT_FALSE(page.placed_images[0].data_b64.empty());
  }
  EXPECT_EQ(app.status->text, "Imported 3 PDF pages");
  EXPECT_TRUE(app.dirty);
  app.undo();
  EXPECT_EQ(app.project.pages.size(), before);
}

TEST_F(PdfImport, ImportAllLandsWithItsWindowClosed) {
  size_t before = app.project.pages.size(), undo_steps = app.undo_stack.size();
  open(make_pdf(app.font_set, 40, "forty.pdf"));
  ASSERT_TRUE(ui.click(app, "Import All Pages as Comic"));
  close_window();
  ASSERT_FALSE(app.pdf_import_path);
  EXPECT_EQ(app.project.pages.size(), before);  // still rendering
  for (int i = 0; i < 20000 && app.pdf_import_job; ++i) {
    ui.frame(app);
    if (app.pdf_import_job) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  ASSERT_EQ(app.project.pages.size(), before + 40);
  EXPECT_EQ(app.status->text, "Imported 40 PDF pages");
  EXPECT_EQ(app.undo_stack.size(), undo_steps + 1);
  app.undo();
  EXPECT_EQ(app.project.pages.size(), before);
}

// A document that takes long to read: the window says that it reads it and the interface
// answers meanwhile; once its pages are counted the window shows its first page.
TEST_F(PdfImport, OpeningReadsTheDocumentOnAWorker) {
  std::promise<void> release;
  auto released = release.get_future().share();
  app.pdf_page_counter = [released](const std::string& path) {
    released.wait();
    return count_pdf_pages(path);
  };
  app.job_wait = std::chrono::milliseconds(0);
  app.open_pdf_import(three);
  for (int i = 0; i < 3; ++i) ui.frame(app);
  EXPECT_TRUE(ui.probe.find("Reading three.pdf…"));
  EXPECT_FALSE(ui.probe.find("Import All Pages as Comic##pdf_all"));
  EXPECT_FALSE(app.pdf_preview_job);
  ShellFrame closing;
  closing.close_requested = true;
  EXPECT_TRUE(close_outcome(true, ui.frame(app, std::move(closing)).commands).end_now);

  release.set_value();
  for (int i = 0; i < 2000 && app.pdf_open_job; ++i) {
    ui.frame(app);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_FALSE(app.pdf_open_job);
  settle();
  EXPECT_EQ(app.pdf_page_count, 3u);
  EXPECT_TRUE(ui.probe.find("Page 1 / 3"));
  EXPECT_EQ(previewed(), 0u);
}

// The preview renders on a worker: the frame that asks for it does not wait for it.
TEST_F(PdfImport, ThePreviewDoesNotHoldTheFrame) {
  open(three);
  ASSERT_TRUE(ui.click(app, "▶"));
  ui.frame(app);
  EXPECT_TRUE(app.pdf_preview_job);
  EXPECT_EQ(previewed(), std::nullopt);
  EXPECT_TRUE(ui.probe.find("Rendering preview…"));
  settle();
  EXPECT_EQ(previewed(), 1u);
}

// A page that would keep the renderer busy for minutes: the frames go on while it renders, it
// is stopped at the budget, and the window says so and stays usable.
TEST_F(PdfImport, AHostilePageIsStoppedAndSaidWhileTheWindowAnswers) {
  testing::ShortRenderBudget budget(std::chrono::milliseconds(1500));
  auto pdf = testing::write_nested_form_pdf(testing::test_files_dir() / "nested_forms.pdf");
  app.pdf_import_path = pdf;
  app.pdf_page_count = 1;
  app.pdf_page_index = 0;
  for (int i = 0; i < 3; ++i) ui.frame(app);
  EXPECT_TRUE(app.pdf_preview_job);  // still rendering: the frames did not wait for it
  EXPECT_TRUE(ui.probe.find("Rendering preview…"));
  settle();
  ASSERT_TRUE(app.pdf_preview_failed);
  const std::string said = "PDF page 1: the page took more than 1.5 s to draw and was stopped";
  EXPECT_EQ(app.pdf_preview_failed->error, said);
  EXPECT_TRUE(ui.probe.find(said));
  EXPECT_FALSE(disabled("Import Selected Page"));

  // Another document is previewed at once, without waiting for a page of this one.
  testing::ShortRenderBudget longer(std::chrono::seconds(10));
  app.pdf_preview_failed.reset();
  ui.frame(app);
  ASSERT_TRUE(app.pdf_preview_job);  // the hostile page again
  app.pdf_import_path = three;
  app.pdf_page_count = 3;
  ui.frame(app);
  ASSERT_TRUE(app.pdf_preview_job);
  EXPECT_EQ(app.pdf_preview_job->path, three);
  settle();
  EXPECT_EQ(previewed(), 0u);
}

TEST_F(PdfImport, ImportAllStopsAtFortyPages) {
  size_t before = app.project.pages.size();
  open(make_pdf(app.font_set, 55, "fifty_five.pdf"));
  ASSERT_TRUE(ui.click(app, "Import All Pages as Comic"));
  wait_until_closed();
  ASSERT_EQ(app.project.pages.size(), before + 40);
  EXPECT_EQ(app.project.pages.back().name, "PDF 40");
  EXPECT_EQ(app.status->text, "Imported 40 PDF pages");
}

TEST_F(PdfImport, ImportsThatRenderNothingChangeNothingAndSayWhy) {
  auto expected_error = [&] {
    auto r = render_pdf_page_image(three.string(), 0, 1536);
    return r ? std::string() : r.error();
  };
  for (const char* button : {"Import Selected Page", "Import All Pages as Comic"}) {
    open(three);
    hide(three);
    ComicProject book = app.project;
    size_t undo_steps = app.undo_stack.size();
    ASSERT_TRUE(ui.click(app, button)) << button;
    wait_until_closed();
    EXPECT_EQ(app.project, book) << button;
    EXPECT_EQ(app.undo_stack.size(), undo_steps) << button;
    ASSERT_TRUE(app.status) << button;
    EXPECT_EQ(app.status->text, expected_error()) << button;
    EXPECT_FALSE(app.status->text.empty());
    unhide(three);
  }
}

TEST_F(PdfImport, AJobThatEndsWithoutAWordSaysSoInTheInterfaceLanguage) {
  for (auto [lang, text] : {std::pair<UiLanguage, const char*>{0, "The PDF import ended without a result."},
                            std::pair<UiLanguage, const char*>{1, "PDF 导入已结束，但没有结果。"}}) {
    open(three);
    app.ui_lang = lang;
    app.status.reset();
    app.pdf_import_job = PdfImportJob{one_shot_channel<PdfPagesRendered>().second, three, app.project.id};
    wait_until_closed();
    ASSERT_TRUE(app.status) << int(lang);
    EXPECT_EQ(app.status->text, text);
  }
}

}  // namespace
}  // namespace vx
