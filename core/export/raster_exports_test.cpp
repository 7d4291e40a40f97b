#include "core/export/raster_exports.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/export/decode_raster.h"
#include "core/export/export.h"
#include "core/export/export_test_support.h"
#include "core/model/test_temp_folder.h"

namespace vx {
namespace {

namespace fs = std::filesystem;
using testing::FakeRenderers;
using testing::make_book;
using testing::make_page;
using testing::pixel_at;
using testing::pixel_near;
using testing::run_command;
using testing::zip_listing;
using testing::shell_quoted;
using testing::export_request;

TEST(JpegEncoder, ReadsBackOnWhite) {
  VX_REQUIRE_TOOL("identify");
  TempFolder dir;
  auto p = PagePixmap::create(16, 8);
  ASSERT_TRUE(p);
  for (uint32_t x = 8; x < 16; ++x)
    for (uint32_t y = 0; y < 8; ++y) p->set_pixel_straight(x, y, {200, 30, 30, 255});
  auto jpeg = encode_jpeg(*p, 92);
  ASSERT_TRUE(jpeg) << jpeg.error();
  write_file_bytes(dir / "a.jpg", std::string(jpeg->begin(), jpeg->end()));
  auto id = run_command("identify -format '%m %w %h' " + shell_quoted(dir / "a.jpg"));
  EXPECT_EQ(id.output, "JPEG 16 8");
  EXPECT_TRUE(pixel_near(pixel_at(dir / "a.jpg", 1, 4), {255, 255, 255, 255}, 3));  // transparent: white
  EXPECT_TRUE(pixel_near(pixel_at(dir / "a.jpg", 13, 4), {200, 30, 30, 255}, 8));
}

TEST(JpegEncoder, RefusesSizesBeyondTheFormatBeforeAllocating) {
  int rows = 0;
  auto count = [&](uint32_t, uint8_t*) { ++rows; };
  auto huge = encode_jpeg_rows(65536, 65536, 92, count);
  ASSERT_FALSE(huge);
  EXPECT_EQ(huge.error(), "JPEG alloc failed");
  auto wide = encode_jpeg_rows(JPEG_MAX_SIDE + 1, 2, 92, count);
  ASSERT_FALSE(wide);
  EXPECT_EQ(wide.error(), "JPEG pictures have 1 to 65500 pixels a side; this one is 65501 × 2");
  EXPECT_EQ(rows, 0);
}

TEST(WebtoonSlices, HeightsAndNames) {
  using H = std::vector<uint32_t>;
  EXPECT_EQ(slice_heights(1000, 400), (H{400, 400, 200}));
  EXPECT_EQ(slice_heights(1000, 100), (H{400, 400, 200}));  // raised to 400
  EXPECT_EQ(slice_heights(5000, 5000), (H{4096, 904}));     // never taller than 4096
  EXPECT_EQ(slice_heights(800, 400), (H{400, 400}));
  EXPECT_EQ(slice_heights(30, 1280), (H{30}));
  EXPECT_EQ(slice_entry_name(1), "slice-001.jpg");
  EXPECT_EQ(slice_entry_name(12), "slice-012.jpg");
  EXPECT_EQ(slice_entry_name(1000), "slice-1000.jpg");
}

TEST(PngExport, PagesAreNumberedOnlyWhenThereAreSeveral) {
  VX_REQUIRE_TOOL("identify");
  TempFolder dir;
  ComicProject book = make_book({make_page(30, 40, "#FF0000"), make_page(50, 20, "#00FF00"), make_page(30, 30)});
  FakeRenderers fake;
  auto result = export_project(book, export_request(dir / "book.png", ExportFormat::Png), fake.renderers());
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(result->files,
            (std::vector<fs::path>{dir / "book-page-1.png", dir / "book-page-2.png", dir / "book-page-3.png"}));
  EXPECT_EQ(run_command("identify -format '%m %w %h\\n' " + shell_quoted(dir / "book-page-2.png")).output,
            "PNG 50 24\n");
  EXPECT_TRUE(pixel_near(pixel_at(dir / "book-page-1.png", 5, 5), {255, 0, 0, 255}, 0));

  ExportRequest one = export_request(dir / "single.png", ExportFormat::Png);
  one.page_indices = std::vector<uint64_t>{1};
  result = export_project(book, one, fake.renderers());
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(result->files, std::vector<fs::path>{dir / "single.png"});
}

TEST(PngExport, TransparentBackgroundStaysTransparent) {
  VX_REQUIRE_TOOL("identify");
  TempFolder dir;
  ExportRequest r = export_request(dir / "clear.png", ExportFormat::Png);
  r.transparent_background = true;
  FakeRenderers fake;
  ASSERT_TRUE(export_project(make_book({make_page(30, 30)}), r, fake.renderers()));
  EXPECT_EQ(fake.transparent_flags, std::vector<bool>{true});
  EXPECT_TRUE(pixel_near(pixel_at(dir / "clear.png", 10, 10), {0, 0, 0, 0}, 0));
  EXPECT_TRUE(pixel_near(pixel_at(dir / "clear.png", 0, 0), {0, 0, 0, 255}, 0));
}

TEST(JpegExport, IgnoresTransparencyAndStandsOnWhite) {
  VX_REQUIRE_TOOL("identify");
  TempFolder dir;
  ExportRequest r = export_request(dir / "page.jpg", ExportFormat::Jpeg);
  r.transparent_background = true;
  r.crop_panel_id = Uuid::create();
  FakeRenderers fake;
  int crops = 0;
  ExportRenderers renderers = fake.renderers();
  auto page = renderers.page;
  renderers.panel_crop = [&](const ComicPage& p, const Uuid&, uint32_t dpi, bool transparent) {
    ++crops;
    return page(p, dpi, transparent);
  };
  auto result = export_project(make_book({make_page(30, 30)}), r, renderers);
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(crops, 1);
  EXPECT_EQ(fake.transparent_flags, std::vector<bool>{false});
  EXPECT_EQ(run_command("identify -format '%m' " + shell_quoted(dir / "page.jpg")).output, "JPEG");
}

TEST(PngExport, LaterPageFailureKeepsEarlierFilesAndTheTarget) {
  TempFolder dir;
  write_file_bytes(dir / "book-page-2.png", "old second page");
  ComicProject book = make_book({make_page(30, 30), make_page(30, 30)});
  FakeRenderers fake;
  fake.fail_on_call = 2;
  auto result = export_project(book, export_request(dir / "book.png", ExportFormat::Png), fake.renderers());
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "Pixmap alloc failed");
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"book-page-1.png", "book-page-2.png"}));
  EXPECT_EQ(read_file_bytes(dir / "book-page-2.png"), "old second page");
}

TEST(WebtoonExport, SlicesEveryPageIntoStoredJpegs) {
  VX_REQUIRE_TOOL("unzip");
  VX_REQUIRE_TOOL("zipinfo");
  VX_REQUIRE_TOOL("identify");
  TempFolder dir;
  // 1000 pixels high at 72 dpi: slices of 400, 400 and 200; the second page continues the count.
  ComicProject book = make_book({make_page(24, 1000, "#FF0000"), make_page(24, 900, "#0000FF")});
  ExportRequest r = export_request(dir / "strip.zip", ExportFormat::WebtoonSlices);
  r.slice_height = 100;
  FakeRenderers fake;
  auto result = export_project(book, r, fake.renderers());
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(result->files, std::vector<fs::path>{dir / "strip.zip"});
  EXPECT_EQ(dir.names(), std::vector<std::string>{"strip.zip"});
  auto test = run_command("unzip -t " + shell_quoted(dir / "strip.zip"));
  EXPECT_EQ(test.exit_code, 0) << test.output;
  EXPECT_EQ(zip_listing(dir / "strip.zip"),
            (std::vector<std::string>{"slice-001.jpg stor 19800101.000000", "slice-002.jpg stor 19800101.000000",
                                      "slice-003.jpg stor 19800101.000000", "slice-004.jpg stor 19800101.000000",
                                      "slice-005.jpg stor 19800101.000000", "slice-006.jpg stor 19800101.000000"}));
  ASSERT_EQ(run_command("cd " + shell_quoted(dir.path) + " && unzip -q strip.zip").exit_code, 0);
  EXPECT_EQ(run_command("identify -format '%w %h' " + shell_quoted(dir / "slice-003.jpg")).output, "24 200");
  EXPECT_EQ(run_command("identify -format '%w %h' " + shell_quoted(dir / "slice-006.jpg")).output, "24 100");
  EXPECT_TRUE(pixel_near(pixel_at(dir / "slice-005.jpg", 10, 10), {0, 0, 255, 255}, 3));
}

TEST(WebtoonExport, TransparentPixelsTurnBlack) {
  VX_REQUIRE_TOOL("unzip");
  VX_REQUIRE_TOOL("identify");
  TempFolder dir;
  ExportRenderers renderers;
  renderers.page = [](const ComicPage&, uint32_t, bool) -> Result<PagePixmap> { return *PagePixmap::create(30, 30); };
  auto result = export_project(make_book({make_page(30, 30)}), export_request(dir / "s.zip", ExportFormat::WebtoonSlices),
                               renderers);
  ASSERT_TRUE(result) << result.error();
  ASSERT_EQ(run_command("cd " + shell_quoted(dir.path) + " && unzip -q s.zip").exit_code, 0);
  EXPECT_TRUE(pixel_near(pixel_at(dir / "slice-001.jpg", 15, 15), {0, 0, 0, 255}, 3));
}

}  // namespace
}  // namespace vx
