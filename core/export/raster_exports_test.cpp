/*
 * Checks the JPEG and PNG encoders, the webtoon slicing rule and the raster exports built on them.
 * The encoder tests build small pixmaps in memory and compare bytes, decoded pixels or error
 * messages. The export tests run export_project with fake renderers into a temporary folder and
 * read the results back, mostly with command-line tools. JPEG pixels are compared with a margin
 * because the coding is lossy, PNG pixels exactly. Which files are left in the folder matters too,
 * above all after a failed page.
 */
#include "core/export/raster_exports.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/export/decode_image.h"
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
  // Columns 0 to 7 stay transparent. The samples below lie at x 1 and 13, away from the edge at x
  // 8, where lossy coding mixes the two colours.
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

// Opaque rows go to the encoder from the raster itself and the others through a converted
// copy: the file is the same as from rows converted one by one, whatever the mix, and with
// heights that leave a short last batch of rows.
TEST(JpegEncoder, RasterRowsEncodeAsConvertedRows) {
  // The encoder takes batches of 16 rows, so height 21 ends in a batch of 5, 40 in one of 8 and 35
  // in one of 3, while 16 fills one exactly.
  struct Case {
    const char* name;
    uint32_t width, height;
    Rgba8 (*pixel)(uint32_t x, uint32_t y);
  } cases[] = {
      {"opaque", 37, 21, [](uint32_t x, uint32_t y) { return Rgba8{uint8_t(x * 7), uint8_t(y * 11), 90, 255}; }},
      {"transparent", 16, 16, [](uint32_t, uint32_t) { return Rgba8{0, 0, 0, 0}; }},
      {"one pixel of alpha a row", 33, 40,
       [](uint32_t x, uint32_t y) { return Rgba8{200, uint8_t(x * 5), uint8_t(y * 3), x == y % 33 ? uint8_t(100) : uint8_t(255)}; }},
      {"alternate rows", 18, 35,
       [](uint32_t x, uint32_t y) { return Rgba8{uint8_t(x * 13), 40, uint8_t(y * 6), y % 2 ? uint8_t(30) : uint8_t(255)}; }},
  };
  // In the third case y % 33 wraps at the width, so rows 33 to 39 also get a pixel of alpha 100
  // and no row takes the direct path. In the last case raster pointers and converted rows
  // alternate within a batch.
  for (const auto& c : cases) {
    auto p = PagePixmap::create(c.width, c.height);
    ASSERT_TRUE(p);
    for (uint32_t y = 0; y < c.height; ++y)
      for (uint32_t x = 0; x < c.width; ++x) p->set_pixel_straight(x, y, c.pixel(x, y));
    // One path gives the library four bytes a pixel, the other three. Its colour conversion uses
    // just red, green and blue in both, so the files can be compared byte for byte.
    auto direct = encode_jpeg(*p, 90);
    auto by_rows = encode_jpeg_rows(c.width, c.height, 90, [&](uint32_t y, uint8_t* rgb) {
      rgb_on_white_row(p->data.data() + p->offset(0, y), c.width, rgb);
    });
    ASSERT_TRUE(direct && by_rows) << c.name;
    EXPECT_EQ(*direct, *by_rows) << c.name;
  }
}

TEST(JpegEncoder, RefusesSizesBeyondTheFormatBeforeAllocating) {
  int rows = 0;
  auto count = [&](uint32_t, uint8_t*) { ++rows; };
  // Exactly 2^32 pixels. The pixel count is tested before the sides, so this gives the allocation
  // message although both sides are too long as well.
  auto huge = encode_jpeg_rows(65536, 65536, 92, count);
  ASSERT_FALSE(huge);
  EXPECT_EQ(huge.error(), "JPEG alloc failed");
  // Just 131002 pixels, so the count passes and the side check answers.
  auto wide = encode_jpeg_rows(JPEG_MAX_SIDE + 1, 2, 92, count);
  ASSERT_FALSE(wide);
  EXPECT_EQ(wide.error(), "JPEG pictures have 1 to 65500 pixels a side; this one is 65501 × 2");
  EXPECT_EQ(rows, 0);
}

// The page exports' PNG reads back as the raster's straight colour, RGB when every pixel is
// opaque, whatever the number of bands it was compressed in.
TEST(PagePng, ReadsBackAsTheRaster) {
  struct Case {
    const char* name;
    uint32_t width, height;
    // With at least 64 rows a band, 300 rows allow four bands and 200 allow three; one row cannot
    // be divided among its eight threads.
    unsigned threads;
    Rgba8 (*pixel)(uint32_t x, uint32_t y);
    uint8_t color_type;  // 2 RGB, 6 RGBA
  } cases[] = {
      {"opaque, one band", 40, 30, 1,
       [](uint32_t x, uint32_t y) { return Rgba8{uint8_t(x * 6), uint8_t(y * 8), uint8_t(x ^ y), 255}; }, 2},
      {"opaque, four bands", 61, 300, 4,
       [](uint32_t x, uint32_t y) { return Rgba8{uint8_t(x * y), uint8_t(y / 3), 200, 255}; }, 2},
      {"one pixel with alpha", 50, 200, 3,
       [](uint32_t x, uint32_t y) { return Rgba8{uint8_t(x), uint8_t(y), 7, x == 9 && y == 150 ? uint8_t(0) : uint8_t(255)}; },
       6},
      {"soft alpha, many bands", 33, 700, 8,
       [](uint32_t x, uint32_t y) { return Rgba8{uint8_t(x * 7), 90, uint8_t(y), uint8_t((x * 11 + y) | 1)}; }, 6},
      {"one row", 9, 1, 8, [](uint32_t x, uint32_t) { return Rgba8{uint8_t(x * 20), 0, 0, 255}; }, 2},
  };
  // The lone transparent pixel sits in row 150 of 200, so an opacity test that stopped early would
  // choose RGB. The soft alpha is odd because of the | 1, hence never 0, which would erase the
  // colour.
  for (const auto& c : cases) {
    auto p = PagePixmap::create(c.width, c.height);
    ASSERT_TRUE(p);
    for (uint32_t y = 0; y < c.height; ++y)
      for (uint32_t x = 0; x < c.width; ++x) p->set_pixel_straight(x, y, c.pixel(x, y));
    auto png = encode_page_png(*p, c.threads);
    ASSERT_TRUE(png) << c.name << ": " << png.error();
    // The 8-byte signature and the 25-byte IHDR chunk. Before the colour type come the signature,
    // 8 bytes of chunk length and name, 8 of width and height and 1 of bit depth: index 25.
    ASSERT_GT(png->size(), 33u);
    EXPECT_EQ((*png)[25], c.color_type) << c.name;  // IHDR's colour type
    auto back = decode_image_bytes(*png);
    ASSERT_TRUE(back) << c.name << ": " << back.error();
    ASSERT_EQ(back->width, c.width);
    ASSERT_EQ(back->height, c.height);
    size_t wrong = 0;
    for (uint32_t y = 0; y < c.height; ++y)
      for (uint32_t x = 0; x < c.width; ++x) {
        // Read back from the pixmap, not from c.pixel, because premultiplied storage rounds: at
        // alpha 1 a channel of 90 is 90 / 255, which becomes 0.
        Rgba8 want = p->pixel_straight(x, y);
        const uint8_t* got = back->pixels.data() + p->offset(x, y);
        if (Rgba8{got[0], got[1], got[2], got[3]} != want) ++wrong;
      }
    EXPECT_EQ(wrong, 0u) << c.name;
  }
  // A default pixmap has no pixels, which is an error and not an empty PNG.
  EXPECT_FALSE(encode_page_png(PagePixmap{}));
}

TEST(WebtoonSlices, HeightsAndNames) {
  using H = std::vector<uint32_t>;
  EXPECT_EQ(slice_heights(1000, 400), (H{400, 400, 200}));
  EXPECT_EQ(slice_heights(1000, 100), (H{400, 400, 200}));  // raised to 400
  EXPECT_EQ(slice_heights(5000, 5000), (H{4096, 904}));     // never taller than 4096
  // The loop ends when y reaches the page height, so an exact division adds no empty slice.
  EXPECT_EQ(slice_heights(800, 400), (H{400, 400}));
  // The limits apply to the requested height, not to the result, so a short page gives one slice
  // below the minimum.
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
  // The number in the name depends on how many pages are exported, not on how many the book has:
  // one chosen page of three takes the target path unchanged.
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
  // Hands over to the saved page renderer so that the fake records the flag for the crop too. It
  // is false although the request asks for transparency, because export_jpeg passes false down.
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
  // Page 2 fails in rendering, before its path is written, so the old bytes stay. Page 1 may still
  // be on the helper thread then; the export waits for that write before returning the error, so
  // its file is in the listing.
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
  // Raised to the minimum of 400, so the second page's 900 rows give slices of 400, 400 and 100.
  r.slice_height = 100;
  FakeRenderers fake;
  auto result = export_project(book, r, fake.renderers());
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(result->files, std::vector<fs::path>{dir / "strip.zip"});
  EXPECT_EQ(dir.names(), std::vector<std::string>{"strip.zip"});
  auto test = run_command("unzip -t " + shell_quoted(dir / "strip.zip"));
  EXPECT_EQ(test.exit_code, 0) << test.output;
  // Entries are stored, as JPEG data hardly shrinks further, and bear a fixed date, so the listing
  // does not depend on the clock.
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
  // The slicing code calls no renderer but this one, so the others stay unset. The pixmap is left
  // as created, fully transparent.
  renderers.page = [](const ComicPage&, uint32_t, bool) -> Result<PagePixmap> { return *PagePixmap::create(30, 30); };
  auto result = export_project(make_book({make_page(30, 30)}), export_request(dir / "s.zip", ExportFormat::WebtoonSlices),
                               renderers);
  ASSERT_TRUE(result) << result.error();
  ASSERT_EQ(run_command("cd " + shell_quoted(dir.path) + " && unzip -q s.zip").exit_code, 0);
  // A clear pixel is 0, 0, 0 once its alpha is dropped, hence black, where encode_jpeg would put
  // white.
  EXPECT_TRUE(pixel_near(pixel_at(dir / "slice-001.jpg", 15, 15), {0, 0, 0, 255}, 3));
}

}  // namespace
}  // namespace vx
