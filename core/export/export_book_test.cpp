// A small two-page book through the real page renderer in every format, each file opened by a
// reader written elsewhere.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/export/export.h"
#include "core/export/export_test_support.h"
#include "core/export/font_set.h"
#include "core/export/page_renderer.h"
#include "core/model/test_temp_folder.h"

namespace vx {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using testing::make_book;
using testing::make_page;
using testing::pixel_at;
using testing::pixel_near;
using testing::run_command;
using testing::shell_quoted;
using testing::zip_listing;

// The set is loaded at the first call and kept until the process ends, so every test shares one
// loaded set and the reference handed to export_project stays valid.
const FontSet& fonts() {
  static const FontSet set = FontSet::load({});
  return set;
}

// Page one: red paper, a black-bordered panel and a balloon with text; page two: blue paper,
// an ink layer with one stroke.
ComicProject two_page_book() {
  // One page is wide and the other tall, so swapped pages or swapped sides show up in the sizes
  // checked below. At 72 dpi one page unit is one pixel.
  ComicPage one = make_page(60, 40, "#FF0000", "Opening");
  // The panel covers x 30 to 56 and y 4 to 36, and the balloon starts at x 36, y 12. So (33, 8)
  // shows bare panel fill and (5, 20) bare paper; moving either shape can break those samples.
  one.panels.push_back(ComicPanel::create({{30, 4}, {26, 32}}, ComicPanelShape::rectangle()));
  one.panels.back().fill_hex = "#FFFFFF";
  ComicElement balloon = ComicElement::create(ElementKind::Balloon, 45, 20);
  balloon.text = "Hi";
  balloon.frame = {{36, 12}, {18, 14}};
  balloon.font_size = 8;
  balloon.hides_tail = true;
  one.elements.push_back(balloon);
  ComicPage two = make_page(40, 60, "#0000FF", "Closing");
  ComicLayer ink = ComicLayer::create("Inks", LayerKind::Ink);
  VectorStroke s;
  s.color_hex = "#000000";
  s.size = 4;
  s.opacity = 1;
  // The stroke's midpoint is ((5 + 35) / 2, (5 + 55) / 2) = (20, 30), where the tests look for
  // black. The corner sample (35, 5) lies about 25 units off the line and stays paper.
  s.points = {{5, 5, 1}, {35, 55, 1}};
  ink.strokes.push_back(s);
  two.layers.push_back(ink);
  ComicProject book = make_book({one, two}, "Two Pages");
  book.script = {ScriptBeat::create(BeatType::Scene, std::nullopt, "A harbor at dusk")};
  return book;
}

// For per-page formats the path is only the base of the numbered names: book.png gives
// book-page-1.png and book-page-2.png.
Result<ExportResult> export_as(const fs::path& path, ExportFormat format, uint32_t dpi = 72) {
  ExportRequest r;
  r.output_path = path;
  r.format = format;
  r.dpi = dpi;
  return export_project(two_page_book(), r, fonts());
}

TEST(BookExport, Pdf) {
  VX_REQUIRE_TOOL("qpdf");
  VX_REQUIRE_TOOL("pdfinfo");
  VX_REQUIRE_TOOL("pdftoppm");
  TempFolder dir;
  // A resolution other than the default 72 shows that the request's value is reported, while the
  // page sizes in points below must not grow with it.
  auto result = export_as(dir / "book.pdf", ExportFormat::Pdf, 144);
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(result->dpi, 144u);
  auto check = run_command("qpdf --check " + shell_quoted(dir / "book.pdf"));
  EXPECT_EQ(check.exit_code, 0) << check.output;
  auto info = run_command("pdfinfo -f 1 -l 2 " + shell_quoted(dir / "book.pdf"));
  EXPECT_THAT(info.output, ::testing::ContainsRegex("Pages: +2\n"));
  EXPECT_THAT(info.output, ::testing::ContainsRegex("Page +1 size: +60 x 40 pts"));
  EXPECT_THAT(info.output, ::testing::ContainsRegex("Page +2 size: +40 x 60 pts"));
  // At 72 dpi a point becomes one pixel, so page coordinates serve as sample positions. The tool
  // pads page numbers to the width of the page count; ten pages or more would change the names p-1
  // and p-2.
  ASSERT_EQ(run_command("pdftoppm -r 72 -png " + shell_quoted(dir / "book.pdf") + " " + shell_quoted(dir / "p"))
                .exit_code,
            0);
  EXPECT_TRUE(pixel_near(pixel_at(dir / "p-1.png", 5, 20), {255, 0, 0, 255}, 4));    // paper
  EXPECT_TRUE(pixel_near(pixel_at(dir / "p-1.png", 33, 8), {255, 255, 255, 255}, 4)); // panel fill
  EXPECT_TRUE(pixel_near(pixel_at(dir / "p-2.png", 35, 5), {0, 0, 255, 255}, 4));
  EXPECT_TRUE(pixel_near(pixel_at(dir / "p-2.png", 20, 30), {0, 0, 0, 255}, 40));    // the stroke
}

TEST(BookExport, PngAndJpeg) {
  VX_REQUIRE_TOOL("identify");
  TempFolder dir;
  auto png = export_as(dir / "book.png", ExportFormat::Png);
  ASSERT_TRUE(png) << png.error();
  auto jpeg = export_as(dir / "book.jpg", ExportFormat::Jpeg);
  ASSERT_TRUE(jpeg) << jpeg.error();
  std::string sizes;
  for (const char* f : {"book-page-1.png", "book-page-2.png", "book-page-1.jpg", "book-page-2.jpg"})
    sizes += run_command("identify -format '%m %w %h;' " + shell_quoted(dir / f)).output;
  EXPECT_EQ(sizes, "PNG 60 40;PNG 40 60;JPEG 60 40;JPEG 40 60;");
  // PNG is lossless, so the paper must match exactly; the JPEG below gets a tolerance of 8 for its
  // lossy coding.
  EXPECT_TRUE(pixel_near(pixel_at(dir / "book-page-1.png", 5, 20), {255, 0, 0, 255}, 0));
  EXPECT_TRUE(pixel_near(pixel_at(dir / "book-page-2.jpg", 35, 5), {0, 0, 255, 255}, 8));
}

TEST(BookExport, ArchivesAndSlices) {
  VX_REQUIRE_TOOL("unzip");
  VX_REQUIRE_TOOL("zipinfo");
  VX_REQUIRE_TOOL("java");
  VX_REQUIRE_TOOL("epubcheck");
  TempFolder dir;
  ASSERT_TRUE(export_as(dir / "book.cbz", ExportFormat::Cbz));
  ASSERT_TRUE(export_as(dir / "book.zip", ExportFormat::WebtoonSlices));
  ASSERT_TRUE(export_as(dir / "book.epub", ExportFormat::Epub));
  // The exact list also proves that no temporary file or loose page image stays behind. It is in
  // name order, not export order.
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"book.cbz", "book.epub", "book.zip"}));
  for (const char* name : {"book.cbz", "book.zip"}) {
    auto t = run_command("unzip -t " + shell_quoted(dir / name));
    EXPECT_EQ(t.exit_code, 0) << t.output;
  }
  // The fixed date comes from the DOS date 0x0021 in ZipExport::added: year 1980 + 0, month 1, day
  // 1.
  EXPECT_EQ(zip_listing(dir / "book.cbz"),
            (std::vector<std::string>{"page-001.jpg stor 19800101.000000", "page-002.jpg stor 19800101.000000"}));
  EXPECT_EQ(zip_listing(dir / "book.zip"),
            (std::vector<std::string>{"slice-001.jpg stor 19800101.000000", "slice-002.jpg stor 19800101.000000"}));
  // Java gets the very file found on the path, so epubcheck must itself be a runnable jar; a plain
  // wrapper script would fail here.
  auto check = run_command("java -jar \"$(command -v epubcheck)\" " + shell_quoted(dir / "book.epub"));
  EXPECT_EQ(check.exit_code, 0) << check.output;
  // Warnings alone do not change the exit code, so the summary line is checked too.
  EXPECT_THAT(check.output, HasSubstr("Messages: 0 fatals / 0 errors / 0 warnings"));
}

TEST(BookExport, LayeredPsd) {
  VX_REQUIRE_TOOL("identify");
  TempFolder dir;
  auto result = export_as(dir / "book.psd", ExportFormat::LayeredPsd);
  ASSERT_TRUE(result) << result.error();
  auto id = run_command("{ identify -format '%[label]|%w %h\\n' " + shell_quoted(dir / "book-page-2.psd") +
                        " 2>/dev/null; }");
  // The unlabelled first line is the merged picture, index 0; the layers follow from bottom to
  // top, which makes Inks index 2 in the sample below.
  EXPECT_EQ(id.output, "|40 60\nPaper & Art|40 60\nInks|40 60\nLettering|40 60\n");
  // The merged picture is the rendered page: blue paper, the black stroke across it.
  EXPECT_TRUE(pixel_near(pixel_at(dir / "book-page-2.psd[0]", 35, 5), {0, 0, 255, 255}, 0));
  EXPECT_TRUE(pixel_near(pixel_at(dir / "book-page-2.psd[2]", 20, 30), {0, 0, 0, 255}, 40));
  EXPECT_TRUE(pixel_near(pixel_at(dir / "book-page-1.psd[0]", 33, 8), {255, 255, 255, 255}, 0));
}

TEST(BookExport, SvgAndScript) {
  VX_REQUIRE_TOOL("rsvg-convert");
  TempFolder dir;
  ASSERT_TRUE(export_as(dir / "book.svg", ExportFormat::VectorSvg));
  for (const char* name : {"book-page-1.svg", "book-page-2.svg"}) {
    auto r = run_command("rsvg-convert -o " + shell_quoted(dir / (std::string(name) + ".png")) + " " +
                         shell_quoted(dir / name));
    EXPECT_EQ(r.exit_code, 0) << r.output;
  }
  EXPECT_TRUE(pixel_near(pixel_at(dir / "book-page-1.svg.png", 5, 20), {255, 0, 0, 255}, 0));
  auto txt = export_as(dir / "script.txt", ExportFormat::ScriptTxt);
  ASSERT_TRUE(txt) << txt.error();
  // The whole file is compared: title, blank line, one beat. Page titles and the balloon's text
  // must not appear.
  EXPECT_EQ(read_file_bytes(dir / "script.txt"), "# Two Pages\n\n[SCENE] A harbor at dusk\n");
}

}  // namespace
}  // namespace vx
