/*
 * Runs whole exports on tiny books and checks what reaches the disk, the reported result and the
 * error texts. Most tests pass FakeRenderers to export_project, so a page is one flat colour,
 * calls can be counted and a chosen call can fail. The files go to a TempFolder and are then
 * searched as bytes or handed to outside readers, which must be installed or the test fails. The
 * ExportFrame tests check the steps the formats share: page selection, numbered names, colour on
 * white and the resolution limits.
 */
#include "core/export/export.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/export/export_test_support.h"
#include "core/model/test_temp_folder.h"

namespace vx {
namespace {

using testing::FakeRenderers;
using testing::make_book;
using testing::make_page;
using testing::shell_quoted;
using testing::run_command;

ComicProject three_pages() {
  return make_book({make_page(10, 10, "#FF0000", "one"), make_page(10, 10, "#00FF00", "two"),
                    make_page(10, 10, "#0000FF", "three")});
}

// Pages are compared by name because the selection is a list of pointers into the book, which must
// stay alive while they are read.
std::vector<std::string> selected_names(const ComicProject& book, std::optional<std::vector<uint64_t>> indices,
                                        bool reverse) {
  ExportRequest r;
  r.page_indices = std::move(indices);
  r.reverse_order = reverse;
  std::vector<std::string> out;
  for (const ComicPage* p : select_export_pages(book, r)) out.push_back(p->name);
  return out;
}

TEST(ExportFrame, PageSelection) {
  using Names = std::vector<std::string>;
  struct Case {
    std::optional<std::vector<uint64_t>> indices;
    bool reverse;
    Names want;
  };
  // Indices count from 0 and their order is the writing order; reversing comes after picking, so
  // {2, 0} gives three, one and then one, three. An empty list means the whole book, just as no
  // list does. Repeated indices repeat the page, and in {5, 1, 9} the two beyond the book are
  // dropped.
  const Case cases[] = {
      {std::vector<uint64_t>{2, 0}, false, {"three", "one"}},
      {std::vector<uint64_t>{2, 0}, true, {"one", "three"}},
      {std::vector<uint64_t>{7}, false, {"one"}},  // every index out of range: the first page
      {std::vector<uint64_t>{}, false, {"one", "two", "three"}},
      {std::nullopt, true, {"three", "two", "one"}},
      {std::vector<uint64_t>{1, 1}, false, {"two", "two"}},
      {std::vector<uint64_t>{5, 1, 9}, false, {"two"}},
  };
  ComicProject book = three_pages();
  for (const auto& c : cases) EXPECT_EQ(selected_names(book, c.indices, c.reverse), c.want);
  // The fallback to the first page must not apply to a book that has none.
  EXPECT_TRUE(select_export_pages(make_book({}), ExportRequest{}).empty());
}

TEST(ExportFrame, NumberedPagePath) {
  namespace fs = std::filesystem;
  struct Case {
    fs::path target;
    uint64_t n;
    fs::path want;
  };
  // The number is put in as given, without padding, between the stem and the last extension:
  // a.b.psd splits into a.b and .psd. A stem that is not valid UTF-8 is replaced by "comic".
  const Case cases[] = {
      {"/out/book.png", 3, "/out/book-page-3.png"},
      {"/out/book.jpg", 2, "/out/book-page-2.jpg"},
      {"/out/book", 2, "/out/book-page-2.png"},   // no extension: png, whatever the format
      {"book.svg", 12, "book-page-12.svg"},       // no folder: the current one
      {"/out/a.b.psd", 1, "/out/a.b-page-1.psd"},
      {"/out/\xFF\xFE.png", 1, "/out/comic-page-1.png"},  // a stem that is not text
  };
  for (const auto& c : cases) EXPECT_EQ(numbered_page_path(c.target, c.n), c.want) << c.target;
}

TEST(ExportFrame, RgbOnWhite) {
  auto p = PagePixmap::create(4, 1);
  ASSERT_TRUE(p);
  p->set_pixel_premultiplied(0, 0, {9, 9, 9, 0});       // transparent: white, whatever it holds
  // 64 × 255 / 128 is 127.5, cut to 127. The colour is not blended with white, which would give
  // about 191; only full transparency turns white.
  p->set_pixel_premultiplied(1, 0, {64, 0, 0, 128});    // un-premultiplied and truncated
  p->set_pixel_premultiplied(2, 0, {10, 20, 30, 255});  // opaque: as stored
  p->set_pixel_premultiplied(3, 0, {1, 1, 1, 1});        // 1 / (1 / 255) in single precision
  EXPECT_EQ(pixmap_to_rgb_on_white(*p),
            (std::vector<uint8_t>{255, 255, 255, 127, 0, 0, 10, 20, 30, 254, 254, 254}));
}

TEST(ExportFrame, DpiIsClampedAndReported) {
  TempFolder dir;
  ComicProject book = three_pages();
  // Both ends of the range and a value inside it: 50 rises to 72, 1200 drops to 600, 150 passes
  // unchanged. The result must report the resolution used, not the one asked for.
  for (auto [asked, used] : {std::pair{50u, 72u}, {1200u, 600u}, {150u, 150u}}) {
    FakeRenderers fake;
    ExportRequest r;
    r.output_path = dir / "book.svg";
    r.format = ExportFormat::VectorSvg;
    r.dpi = asked;
    auto result = export_project(book, r, fake.renderers());
    ASSERT_TRUE(result) << result.error();
    EXPECT_EQ(result->dpi, used);
    EXPECT_EQ(result->page_count, 3u);
  }
}

// Unlike PDF, which writes an empty document for such a book, a per-page format has no file to
// write and returns an error before touching the folder.
TEST(ExportFrame, PerPageFormatsRefuseABookWithoutPages) {
  TempFolder dir;
  FakeRenderers fake;
  ExportRequest r;
  r.output_path = dir / "book.png";
  r.format = ExportFormat::Png;
  auto result = export_project(make_book({}), r, fake.renderers());
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "The book has no pages to export");
  EXPECT_TRUE(dir.names().empty());
}

// ---- PDF ----

TEST(PdfExport, TwoPagesReadBackByOutsideReaders) {
  VX_REQUIRE_TOOL("qpdf");
  VX_REQUIRE_TOOL("pdfinfo");
  VX_REQUIRE_TOOL("pdftoppm");
  TempFolder dir;
  ComicProject book = make_book({make_page(612, 792, "#FF0000"), make_page(100, 50, "#0000FF")});
  FakeRenderers fake;
  auto result = export_project(book, testing::export_request(dir / "book.pdf", ExportFormat::Pdf, 100), fake.renderers());
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(result->files, std::vector<std::filesystem::path>{dir / "book.pdf"});
  EXPECT_EQ(result->page_count, 2u);
  // One render per page, each asked for with opaque paper.
  EXPECT_EQ(fake.transparent_flags, (std::vector<bool>{false, false}));

  auto check = run_command("qpdf --check " + shell_quoted(dir / "book.pdf"));
  EXPECT_EQ(check.exit_code, 0) << check.output;
  auto info = run_command("pdfinfo -f 1 -l 2 " + shell_quoted(dir / "book.pdf"));
  EXPECT_THAT(info.output, ::testing::ContainsRegex("Pages: +2\n"));
  // Page sizes are in points and equal the page units; the 100 dpi of the request changes only the
  // pixel size of the embedded images.
  EXPECT_THAT(info.output, ::testing::ContainsRegex("Page +1 size: +612 x 792 pts"));
  EXPECT_THAT(info.output, ::testing::ContainsRegex("Page +2 size: +100 x 50 pts"));

  // Back to pixels at 10 dpi: the page colours survive the trip.
  auto ppm = run_command("pdftoppm -r 10 -png " + shell_quoted(dir / "book.pdf") + " " + shell_quoted(dir / "back"));
  ASSERT_EQ(ppm.exit_code, 0) << ppm.output;
  // At 10 dpi the smaller page is only about 14 x 7 pixels, so (3, 3) lies inside both pages and
  // away from their edges.
  EXPECT_TRUE(testing::pixel_near(testing::pixel_at(dir / "back-1.png", 3, 3), {255, 0, 0, 255}));
  EXPECT_TRUE(testing::pixel_near(testing::pixel_at(dir / "back-2.png", 3, 3), {0, 0, 255, 255}));

  // The content stream draws the image over the whole page, in the page's own units.
  std::string bytes = read_file_bytes(dir / "book.pdf");
  EXPECT_NE(bytes.find("stream\nq 612 0 0 792 0 0 cm /Im0 Do Q\nendstream"), std::string::npos);
  // 100 × 100 / 72 is 138.9 and 50 × 100 / 72 is 69.4, so the sides round to the nearest pixel.
  EXPECT_NE(bytes.find("/Width 139 /Height 69 "), std::string::npos);  // 100 x 50 at 100 dpi
  // The page objects are numbered 3 and 6, so this text also fixes the order in which objects are
  // numbered; a new object per page would change it.
  EXPECT_NE(bytes.find("/Kids [3 0 R 6 0 R] /Count 2"), std::string::npos);
}

// The page size appears twice, in the image matrix and in the MediaBox, and both must be written
// alike or the picture would not cover the page exactly.
TEST(PdfExport, ContentStreamNumbersAreShortest) {
  TempFolder dir;
  ComicProject book = make_book({make_page(595.2755905511812, 841.8897637795276)});
  FakeRenderers fake;
  ASSERT_TRUE(export_project(book, testing::export_request(dir / "a4.pdf", ExportFormat::Pdf), fake.renderers()));
  std::string bytes = read_file_bytes(dir / "a4.pdf");
  EXPECT_NE(bytes.find("q 595.2756 0 0 841.8898 0 0 cm /Im0 Do Q"), std::string::npos);
  EXPECT_NE(bytes.find("/MediaBox [0 0 595.2756 841.8898]"), std::string::npos);
}

TEST(PdfExport, BookWithoutPagesHasAnEmptyPageTree) {
  VX_REQUIRE_TOOL("qpdf");
  TempFolder dir;
  FakeRenderers fake;
  auto result = export_project(make_book({}), testing::export_request(dir / "empty.pdf", ExportFormat::Pdf), fake.renderers());
  ASSERT_TRUE(result) << result.error();
  // An empty book still reports one page, although the page tree below counts 0.
  EXPECT_EQ(result->page_count, 1u);
  EXPECT_NE(read_file_bytes(dir / "empty.pdf").find("/Kids [] /Count 0"), std::string::npos);
  auto check = run_command("qpdf --check " + shell_quoted(dir / "empty.pdf"));
  EXPECT_EQ(check.exit_code, 0) << check.output;
}

// A render failing on the second page: the single-file formats leave the old target as it
// was and no temporary file behind.
TEST(Export, FailureLeavesTheTargetAndNoTemporaryFile) {
  struct Case {
    ExportFormat format;
    const char* name;
  } cases[] = {{ExportFormat::Pdf, "book.pdf"},
               {ExportFormat::Cbz, "book.cbz"},
               {ExportFormat::Epub, "book.epub"},
               {ExportFormat::WebtoonSlices, "strip.zip"}};
  // Folder and renderers are new for each format, so the call count starts at 0 and the folder
  // listing holds only that format's files.
  for (auto c : cases) {
    TempFolder dir;
    write_file_bytes(dir / c.name, "the old file");
    FakeRenderers fake;
    // The first page succeeds, so the failure comes when the export is already under way.
    fake.fail_on_call = 2;
    auto result = export_project(make_book({make_page(30, 30), make_page(30, 30)}),
                                 testing::export_request(dir / c.name, c.format), fake.renderers());
    ASSERT_FALSE(result) << c.name;
    EXPECT_EQ(result.error(), "Pixmap alloc failed") << c.name;
    // The listing must match exactly, so a leftover temporary file fails the test whatever its
    // name.
    EXPECT_EQ(dir.names(), std::vector<std::string>{c.name});
    EXPECT_EQ(read_file_bytes(dir / c.name), "the old file") << c.name;
  }
}

TEST(PdfExport, OversizedPageIsRefusedBeforeRendering) {
  TempFolder dir;
  ComicProject book = make_book({make_page(10, 10), make_page(4000, 100)});  // 4000 units: 33334 px at 600
  FakeRenderers fake;
  auto result = export_project(book, testing::export_request(dir / "big.pdf", ExportFormat::Pdf, 600), fake.renderers());
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "Page 2 is too large to export at 600 DPI: 33333 × 833 pixels; lower the resolution");
  // Page 1 was rendered and page 2 was refused without a renderer call, so the size check runs
  // page by page. The unfinished PDF must be gone too.
  EXPECT_EQ(fake.calls, 1);
  EXPECT_TRUE(dir.names().empty());
}

TEST(PdfExport, UnwritableTargetIsAnError) {
  TempFolder dir;
  // A regular file stands where the target's folder should be, so creating the folder fails
  // whatever the user's permissions are.
  write_file_bytes(dir / "file", "x");
  FakeRenderers fake;
  auto result = export_project(three_pages(), testing::export_request(dir / "file" / "book.pdf", ExportFormat::Pdf), fake.renderers());
  ASSERT_FALSE(result);
  EXPECT_NE(result.error().find("Could not create folder: "), std::string::npos) << result.error();
}

// ---- Text formats ----

TEST(SvgFileExport, PagesAreNumberedAndReadable) {
  VX_REQUIRE_TOOL("rsvg-convert");
  TempFolder dir;
  ComicProject book = make_book({make_page(612, 792, "#FF0000"), make_page(100, 50, "#00FF00")});
  // Page and layer names hold characters that XML reserves; one written unescaped would make
  // rsvg-convert reject the file.
  book.pages[0].name = "Tom & <Jerry>";
  ComicLayer ink = ComicLayer::create("Inks & Tones", LayerKind::Ink);
  VectorStroke s;
  s.color_hex = "#000000";
  s.points = {{10, 20, 1}, {30.5f, 40.25f, 1}};
  ink.strokes.push_back(s);
  // This copies the layer, so its stroke has to be added before.
  book.pages[0].layers.push_back(ink);
  ExportRequest r;
  r.output_path = dir / "book.svg";
  r.format = ExportFormat::VectorSvg;
  FakeRenderers fake;
  auto result = export_project(book, r, fake.renderers());
  ASSERT_TRUE(result) << result.error();
  // With two pages selected the target name itself is not used; each page gets a numbered file,
  // listed in writing order.
  EXPECT_EQ(result->files, (std::vector<std::filesystem::path>{dir / "book-page-1.svg", dir / "book-page-2.svg"}));
  EXPECT_EQ(fake.calls, 0);  // built from the records, never rendered
  for (const auto& f : result->files) {
    auto png = run_command("rsvg-convert -o " + shell_quoted(f.string() + ".png") + " " + shell_quoted(f));
    EXPECT_EQ(png.exit_code, 0) << png.output;
  }
  EXPECT_TRUE(testing::pixel_near(testing::pixel_at(dir / "book-page-2.svg.png", 50, 25), {0, 255, 0, 255}));
  EXPECT_NE(read_file_bytes(dir / "book-page-1.svg").find("<g id=\"Inks &amp; Tones\""), std::string::npos);
}

TEST(ScriptExport, WritesTheScriptAndCountsTheBooksPages) {
  TempFolder dir;
  ComicProject book = three_pages();
  book.title = "Harbor";
  book.script = {ScriptBeat::create(BeatType::Dialogue, "  Mira ", "Hello"),
                 ScriptBeat::create(BeatType::SoundEffect, std::nullopt, "BOOM")};
  ExportRequest r;
  r.output_path = dir / "script.txt";
  r.format = ExportFormat::ScriptTxt;
  // The selection has no effect on a script: the count below is the book's 3 pages and both beats
  // are written.
  r.page_indices = std::vector<uint64_t>{1};
  FakeRenderers fake;
  auto result = export_project(book, r, fake.renderers());
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(result->page_count, 3u);
  // The speaker's name is trimmed, and a beat without a speaker has no name or colon after its
  // tag. Comparing the whole file also fixes the blank line after the title and the final newline.
  EXPECT_EQ(read_file_bytes(dir / "script.txt"), "# Harbor\n\n[DIALOGUE] Mira: Hello\n[SFX] BOOM\n");
}

}  // namespace
}  // namespace vx
