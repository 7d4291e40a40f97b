/*
 * Drives the editor without a window and checks what it says about pictures that do not decode,
 * through three routes: opening a book, importing a file and exporting pages. Each test builds a
 * book or files from small in-memory pictures, some good and some broken, hands them to the app,
 * then draws frames until the background work has landed. The assertions compare exact status
 * texts, so the decoders' wording, the counts and the page numbers are all part of what is tested.
 */
#include "ui/app/picture_check.h"

#include <zlib.h>

#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "core/export/picture_cache.h"
#include "core/export/render_test_fixtures.h"
#include "core/export/render_worker.h"
#include "core/model/base64.h"
#include "core/model/builtin_pictures.h"
#include "ui/app/app_test_support.h"
#include "ui/app/editor_app.h"

namespace vx {
namespace {

using namespace std::chrono_literals;


std::string to_bytes(std::span<const uint8_t> s) { return std::string(s.begin(), s.end()); }

// A PNG that is only its header and an empty data chunk, claiming width x height pixels.
std::string png_header(uint32_t width, uint32_t height) {
  // Most significant byte first, as PNG stores its integers: 30000 is 0x7530 and becomes 00 00 75
  // 30.
  auto be32 = [](std::string& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>(v >> shift));
  };
  std::string png = "\x89PNG\r\n\x1a\n";
  auto chunk = [&](std::string body) {
    // The body starts with the four-letter chunk type. PNG's length field leaves the type out,
    // hence the minus 4, while the checksum below covers type and data together. "IDAT" alone
    // therefore gives a chunk of length 0.
    be32(png, static_cast<uint32_t>(body.size() - 4));
    png += body;
    be32(png, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), body.size())));
  };
  std::string header = "IHDR";
  be32(header, width);
  be32(header, height);
  // The explicit length keeps the zero bytes; built from the literal alone, the string would end
  // at the first of them.
  header += std::string("\x08\x06\x00\x00\x00", 5);
  chunk(header);
  chunk("IDAT");
  chunk("IEND");
  return png;
}

const std::string PLAIN_SVG =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="30"><rect width="20" height="10"/></svg>)";

// Stores the bytes as base64 text, the form a page keeps, whether or not they are a picture;
// broken input therefore reaches the decoder unchanged.
ComicPlacedImage placed(std::string_view file_bytes) {
  ComicPlacedImage img;
  img.id = Uuid::create();
  img.data_b64 = SharedText(base64_encode(file_bytes));
  img.frame = CanvasRect{{10, 10}, {100, 100}};
  return img;
}

// Members are built in the order declared, so the fresh settings directory exists before the app
// is made, and the app is destroyed before the `ui` that made it.
struct Pictures : ::testing::Test {
  std::filesystem::path settings = testing::fresh_settings_dir();
  std::filesystem::path dir = testing::test_files_dir() / "pictures";
  testing::HeadlessUi ui;
  EditorApp app = ui.make_app();

  void SetUp() override { std::filesystem::create_directories(dir); }
  std::string status() { return app.status ? app.status->text : ""; }
  // Frames until the open book's pictures are checked.
  void settle() {
    // This first frame has to come before the loop: it starts the check, and until then `rx` is
    // empty and the loop would end at once. The frame that takes the result empties `rx` again.
    // The sleeps add up to 40 s at most before the assertion fails.
    ui.frame(app);
    for (int i = 0; i < 20000 && app.picture_check.rx; ++i) {
      std::this_thread::sleep_for(2ms);
      ui.frame(app);
    }
    ASSERT_FALSE(app.picture_check.rx);
  }
};

TEST_F(Pictures, ABookOpenedSaysOnceHowManyPicturesCannotBeShown) {
  // Sets the render budget that the expected "more than 1 s" text depends on.
  testing::ShortRenderBudget budget(1000ms);
  ComicProject book = ComicProject::create("Pictures");
  book.pages.push_back(ComicPage::create(2));
  book.pages.push_back(ComicPage::create(3));
  book.pages[0].placed_images.push_back(placed(to_bytes(APP_ICON_PNG)));
  book.pages[1].placed_images.push_back(placed(png_header(30000, 30000)));
  // The same bytes appear again on page 3. The check decodes equal texts once but counts each
  // placement, so the total is 2 on page 2 plus 2 on page 3, which makes 4.
  book.pages[1].placed_images.push_back(placed("not a picture at all"));
  book.pages[2].placed_images.push_back(placed(testing::HEAVY_SVG));
  book.pages[2].placed_images.push_back(placed("not a picture at all"));  // a copy counts too
  settle();  // the sample book's pictures all show: nothing said
  app.install_project(book, std::nullopt);
  // Set after the install so that the check's message can be seen to replace it.
  app.set_status_string("Opened comic book");
  settle();
  EXPECT_EQ(status(),
            "4 picture(s) of this book cannot be shown; the first, on page 2: PNG: picture size 30000 x 30000 is "
            "too large");
  // Said once; the book stays editable and the pictures can be deleted.
  app.set_status_string("later");
  // The check remembers the book's id, so further frames start no second one. The edit below keeps
  // that id and is not checked again either.
  for (int i = 0; i < 5; ++i) ui.frame(app);
  EXPECT_EQ(status(), "later");
  app.project.pages[2].placed_images.clear();  // the heavy drawing goes
  app.mark_changed();
  ui.frame(app);
  EXPECT_EQ(status(), "later");

  // The drawing over the budget is named with its reason too.
  ComicProject heavy = ComicProject::create("Heavy");
  heavy.pages[0].placed_images.push_back(placed(testing::HEAVY_SVG));
  // A book with another id is installed, which makes the next frame start a new check.
  app.install_project(heavy, std::nullopt);
  settle();
  EXPECT_EQ(status(),
            "1 picture(s) of this book cannot be shown; the first, on page 1: SVG: the drawing took more than 1 s to "
            "draw and was stopped");
}

TEST_F(Pictures, ImportSaysTheDecodersReasonAndDecodesOnce) {
  testing::ShortRenderBudget budget(1000ms);
  app.install_project(ComicProject::create("Test"), std::nullopt);
  struct Case {
    std::string file, bytes, status;
  } refused[] = {
      {"huge.png", png_header(30000, 30000), "Picture not imported: PNG: picture size 30000 x 30000 is too large"},
      {"heavy.svg", testing::HEAVY_SVG, "Picture not imported: SVG: the drawing took more than 1 s to draw and was stopped"},
      {"notes.png", "not a picture", "Unsupported or corrupt image/PSD"},
  };
  for (const Case& c : refused) {
    testing::write_file(dir / c.file, c.bytes);
    // The status is read straight after this call with no frame in between, so the import must
    // land while the call waits for its worker.
    app.import_art(dir / c.file, std::nullopt);
    EXPECT_EQ(status(), c.status) << c.file;
  }
  // A refused picture returns before the undo step is pushed, so neither the history nor the page
  // changes.
  EXPECT_TRUE(app.undo_stack.empty());
  EXPECT_TRUE(app.project.pages[0].placed_images.empty());

  // A drawing that imports is decoded once: the page drawn afterwards finds it decoded.
  testing::write_file(dir / "plain.svg", PLAIN_SVG);
  app.import_art(dir / "plain.svg", std::nullopt);
  ASSERT_EQ(app.project.pages[0].placed_images.size(), 1u);
  // The page keeps the very text the import decoded. Looking it up again must be a cache hit, so
  // the count of misses may not move.
  const auto before = picture_cache_stats();
  EXPECT_TRUE(cached_picture(app.project.pages[0].placed_images[0].data_b64, PictureText::Base64));
  EXPECT_EQ(picture_cache_stats().misses, before.misses);
}

// An export draws its pages without the pictures that cannot be drawn, and says so under its
// result, with the book's page number of the first.
TEST_F(Pictures, AnExportSaysWhichPicturesItLeftOut) {
  ComicProject book = ComicProject::create("Pictures");
  book.pages.push_back(ComicPage::create(2));
  book.pages.push_back(ComicPage::create(3));
  book.pages[0].placed_images.push_back(placed("not a picture at all"));
  book.pages[2].placed_images.push_back(placed(to_bytes(APP_ICON_PNG)));
  book.pages[2].placed_images.push_back(placed("not a picture either"));
  app.install_project(book, std::nullopt);
  // Page indices count from 0, while reported pages count from 1. Indices {1, 2} export book pages
  // 2 and 3; the broken picture is on the second exported page and must be reported as page 3. An
  // empty list exports the whole book, which finds both broken pictures, the first on page 1.
  for (auto [pages, first_page] : {std::pair{std::vector<uint64_t>{1, 2}, 3u}, {std::vector<uint64_t>{}, 1u}}) {
    ExportRequest r;
    r.output_path = dir / "pages.png";
    r.format = ExportFormat::Png;
    r.dpi = 72;
    r.page_indices = pages;
    start_export(app, r);
    // Frames must keep running here, since they take in the worker's result and end
    // `export_running`.
    for (int i = 0; i < 20000 && app.export_running; ++i) {
      std::this_thread::sleep_for(2ms);
      ui.frame(app);
    }
    ASSERT_TRUE(app.last_export && app.last_export->has_value()) << first_page;
    ASSERT_TRUE(app.last_export_left_out) << first_page;
    EXPECT_EQ(app.last_export_left_out->failed, pages.empty() ? 2u : 1u);
    EXPECT_EQ(app.last_export_left_out->first_page, first_page);
    app.show_export = true;
    ui.frame(app);
    ui.frame(app);
    // The result has to reach the export dialog's text as well as the app's state.
    EXPECT_TRUE(ui.probe.find(fmt::format("{} picture(s) could not be drawn and were left out; the first, on page {}: {}",
                                          app.last_export_left_out->failed, first_page,
                                          app.last_export_left_out->first_reason)))
        << first_page;
  }
  // Removes both broken pictures; the icon on page 3 stays, so the last export still has a picture
  // to draw.
  book.pages[0].placed_images.clear();
  book.pages[2].placed_images.pop_back();
  app.install_project(book, std::nullopt);
  ExportRequest r;
  r.output_path = dir / "clean.png";
  r.format = ExportFormat::Png;
  r.dpi = 72;
  start_export(app, r);
  for (int i = 0; i < 20000 && app.export_running; ++i) {
    std::this_thread::sleep_for(2ms);
    ui.frame(app);
  }
  ASSERT_TRUE(app.last_export && app.last_export->has_value());
  EXPECT_FALSE(app.last_export_left_out);  // every picture drawn: nothing more to say
}

}  // namespace
}  // namespace vx
