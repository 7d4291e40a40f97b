/*
 * Exports small books through export_project into a temporary folder, with fake renderers in place
 * of real drawing, and then inspects the result from outside with unzip, zipinfo, identify and
 * epubcheck. The failure cases also check the renderers' call count, to show that an export was
 * refused before any drawing began. The last test calls the EPUB text functions directly and needs
 * no archive. Tests that need a command-line tool name it first with VX_REQUIRE_TOOL.
 */
#include "core/export/archive_exports.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/export/export.h"
#include "core/export/export_test_support.h"
#include "core/model/test_temp_folder.h"

namespace vx {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using testing::FakeRenderers;
using testing::make_book;
using testing::make_page;
using testing::run_command;
using testing::zip_listing;
using testing::shell_quoted;
using testing::export_request;

// unzip -p writes the entry's bare content to standard output, without the file names it normally
// prints. The entry name is put between single quotes as it is, so it must not contain one.
std::string entry_text(const fs::path& zip, std::string_view name) {
  return run_command("unzip -p " + shell_quoted(zip) + " '" + std::string(name) + "'").output;
}

TEST(CbzExport, HoldsThePagePicturesStored) {
  VX_REQUIRE_TOOL("unzip");
  VX_REQUIRE_TOOL("zipinfo");
  VX_REQUIRE_TOOL("identify");
  TempFolder dir;
  // The pages differ in shape so that a picture stored under the wrong number shows up: only the
  // third is 40 wide and 30 high.
  ComicProject book = make_book({make_page(30, 40), make_page(30, 30), make_page(40, 30)});
  FakeRenderers fake;
  auto result = export_project(book, export_request(dir / "book.cbz", ExportFormat::Cbz), fake.renderers());
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(result->files, std::vector<fs::path>{dir / "book.cbz"});
  // The archive is the only file left, so the temporary one is gone after a successful export.
  EXPECT_EQ(dir.names(), std::vector<std::string>{"book.cbz"});
  auto test = run_command("unzip -t " + shell_quoted(dir / "book.cbz"));
  EXPECT_EQ(test.exit_code, 0) << test.output;
  // "stor" means stored without compression. The entries carry 1 January 1980, the earliest date
  // the ZIP format can hold, so the listing does not depend on when the test runs.
  EXPECT_EQ(zip_listing(dir / "book.cbz"),
            (std::vector<std::string>{"page-001.jpg stor 19800101.000000", "page-002.jpg stor 19800101.000000",
                                      "page-003.jpg stor 19800101.000000"}));
  ASSERT_EQ(run_command("cd " + shell_quoted(dir.path) + " && unzip -q book.cbz page-003.jpg").exit_code, 0);
  EXPECT_EQ(run_command("identify -format '%m %w %h' " + shell_quoted(dir / "page-003.jpg")).output, "JPEG 40 30");
}

TEST(CbzExport, LinkAtTheTemporaryNameIsNotFollowed) {
  TempFolder dir;
  write_file_bytes(dir / "victim", "keep me");
  // The link sits at the name the export uses for its temporary file. Simply opening that name for
  // writing would go through the link and overwrite "victim".
  fs::create_symlink(dir / "victim", dir / "book.cbz.tmp");
  FakeRenderers fake;
  ASSERT_TRUE(export_project(make_book({make_page(30, 30)}), export_request(dir / "book.cbz", ExportFormat::Cbz),
                             fake.renderers()));
  EXPECT_EQ(read_file_bytes(dir / "victim"), "keep me");
  // The link itself must be gone too, and book.cbz must stand beside the untouched file.
  EXPECT_EQ(dir.names(), (std::vector<std::string>{"book.cbz", "victim"}));
}

// With no pages the export loop adds nothing, yet the commit still has to succeed and leave a file
// that zipinfo recognises as a ZIP archive.
TEST(CbzExport, BookWithoutPagesIsAnEmptyArchive) {
  VX_REQUIRE_TOOL("zipinfo");
  TempFolder dir;
  FakeRenderers fake;
  auto result = export_project(make_book({}), export_request(dir / "empty.cbz", ExportFormat::Cbz), fake.renderers());
  ASSERT_TRUE(result) << result.error();
  EXPECT_THAT(run_command("zipinfo " + shell_quoted(dir / "empty.cbz")).output, HasSubstr("Empty zipfile"));
}

TEST(CbzExport, UnwritableFolderFailsBeforeRendering) {
  TempFolder dir;
  // "file" is a regular file, so no folder can exist at that path and the archive below it has
  // nowhere to go. This makes the failure independent of the user's permissions.
  write_file_bytes(dir / "file", "x");
  FakeRenderers fake;
  auto result = export_project(make_book({make_page(30, 30)}), export_request(dir / "file" / "b.cbz", ExportFormat::Cbz),
                               fake.renderers());
  ASSERT_FALSE(result);
  EXPECT_THAT(result.error(), HasSubstr("Could not create folder: "));
  EXPECT_EQ(fake.calls, 0);
}

// The pages are made as the archive is written, but a page too large to render is refused
// before any page is rendered or any entry written.
TEST(CbzExport, OversizedPageIsRefusedBeforeRendering) {
  TempFolder dir;
  ComicProject book = make_book({make_page(10, 10), make_page(4000, 100)});  // 4000 units: 33334 px at 600
  // Both formats run the same page check. Each gets fresh renderers, so the call count starts from
  // zero, and page 1 fits, so the message also shows that the check goes on to later pages.
  for (ExportFormat format : {ExportFormat::Cbz, ExportFormat::Epub}) {
    FakeRenderers fake;
    auto result = export_project(book, export_request(dir / "big.zip", format, 600), fake.renderers());
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error(), "Page 2 is too large to export at 600 DPI: 33333 × 833 pixels; lower the resolution");
    EXPECT_EQ(fake.calls, 0);
    // Neither the target nor a temporary file may remain after the refusal.
    EXPECT_TRUE(dir.names().empty());
  }
}

// Covers the whole EPUB path with awkward input: fractional page sizes, markup characters in the
// title and a page name, right-to-left reading, a fraction of a second in the change time, and
// pages chosen out of order.
TEST(EpubExport, PassesTheCheckerAndLaysOutEntries) {
  VX_REQUIRE_TOOL("java");
  VX_REQUIRE_TOOL("epubcheck");
  VX_REQUIRE_TOOL("zipinfo");
  TempFolder dir;
  ComicProject book = make_book({make_page(595.4, 841.5, "#FF0000", "Tom & \"Jerry\""),
                                 make_page(30, 30, "#00FF00", "Mira's page"), make_page(30, 30, "#0000FF", "three")},
                                "Harbor <Lights>");
  book.rtl_manga = true;
  book.updated_at = *parse_rfc3339("2024-05-06T07:08:09.5Z");
  ExportRequest r = export_request(dir / "book.epub", ExportFormat::Epub);
  // Indices count from 0, so this picks the third page and then the first, and leaves the second
  // out. The order given here is the order in the book.
  r.page_indices = std::vector<uint64_t>{2, 0};
  FakeRenderers fake;
  auto result = export_project(book, r, fake.renderers());
  ASSERT_TRUE(result) << result.error();
  fs::path epub = dir / "book.epub";

  // The path found for epubcheck is handed to java as a jar, so the installed command must itself
  // be a runnable jar file.
  auto check = run_command("java -jar \"$(command -v epubcheck)\" " + shell_quoted(epub));
  EXPECT_EQ(check.exit_code, 0) << check.output;
  // The exit code alone would let warnings pass, so the summary line is checked as well.
  EXPECT_THAT(check.output, HasSubstr("Messages: 0 fatals / 0 errors / 0 warnings"));

  // The order matters as well as the names: mimetype must come first and uncompressed. "defN" is
  // normal deflate, used for the texts, while the pictures are stored.
  EXPECT_EQ(zip_listing(epub), (std::vector<std::string>{
                                   "mimetype stor 19800101.000000",
                                   "META-INF/container.xml defN 19800101.000000",
                                   "OEBPS/images/page-001.jpg stor 19800101.000000",
                                   "OEBPS/page-001.xhtml defN 19800101.000000",
                                   "OEBPS/images/page-002.jpg stor 19800101.000000",
                                   "OEBPS/page-002.xhtml defN 19800101.000000",
                                   "OEBPS/nav.xhtml defN 19800101.000000",
                                   "OEBPS/content.opf defN 19800101.000000",
                               }));
  // Checked twice: first as unzip reads it, then as raw bytes. Offset 26 of the first local header
  // holds the name length (8) and the extra field length (0), two bytes each, followed by the
  // 8-byte name and the 20-byte type, 32 bytes in all.
  EXPECT_EQ(entry_text(epub, "mimetype"), "application/epub+zip");
  // The first entry's type is readable at a fixed place: no extra field before it.
  EXPECT_EQ(read_file_bytes(epub).substr(26, 4 + 8 + 20), std::string("\x08\0\0\0mimetypeapplication/epub+zip", 32));
  EXPECT_EQ(entry_text(epub, "META-INF/container.xml").size(), 243u);
  // Page 3 was chosen first, so it is page-001; page 1 is page-002.
  EXPECT_THAT(entry_text(epub, "OEBPS/page-001.xhtml"), HasSubstr("<title>three</title>"));
  // 595.4 rounds down to 595 and 841.5 up to 842. The quotes are escaped even in the title element
  // because the same text also fills the alt attribute.
  EXPECT_THAT(entry_text(epub, "OEBPS/page-002.xhtml"),
              HasSubstr("<meta name=\"viewport\" content=\"width=595, height=842\"/>"
                        "<title>Tom &amp; &quot;Jerry&quot;</title>"));
  EXPECT_THAT(entry_text(epub, "OEBPS/page-002.xhtml"),
              HasSubstr("<body><img src=\"images/page-002.jpg\" alt=\"Tom &amp; &quot;Jerry&quot;\"/></body>\n"
                        "</html>"));
  // Compared as a whole, so a change in spacing or line order fails too. The half second of
  // updated_at is cut off, giving 07:08:09Z, and both the manifest and the spine number the pages
  // by export order.
  EXPECT_EQ(entry_text(epub, "OEBPS/content.opf"),
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
            "<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\" unique-identifier=\"uid\">\n"
            "  <metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n"
            "    <dc:identifier id=\"uid\">urn:uuid:" +
                book.id.to_string() +
                "</dc:identifier>\n"
                "    <dc:title>Harbor &lt;Lights&gt;</dc:title>\n"
                "    <dc:language>en</dc:language>\n"
                "    <meta property=\"rendition:layout\">pre-paginated</meta>\n"
                "    <meta property=\"dcterms:modified\">2024-05-06T07:08:09Z</meta>\n"
                "  </metadata>\n"
                "  <manifest>\n"
                "    <item id=\"img1\" href=\"images/page-001.jpg\" media-type=\"image/jpeg\"/>\n"
                "    <item id=\"p1\" href=\"page-001.xhtml\" media-type=\"application/xhtml+xml\"/>\n"
                "    <item id=\"img2\" href=\"images/page-002.jpg\" media-type=\"image/jpeg\"/>\n"
                "    <item id=\"p2\" href=\"page-002.xhtml\" media-type=\"application/xhtml+xml\"/>\n"
                "    <item id=\"nav\" href=\"nav.xhtml\" media-type=\"application/xhtml+xml\" properties=\"nav\"/>\n"
                "  </manifest>\n"
                "  <spine page-progression-direction=\"rtl\">\n"
                "    <itemref idref=\"p1\"/>\n"
                "    <itemref idref=\"p2\"/>\n"
                "  </spine>\n"
                "</package>");
}

TEST(EpubExport, ApostrophesStayAndLeftToRightHasNoDirection) {
  ComicPage page = make_page(30, 30, "#FFFFFF", "Mira's page");
  // An apostrophe needs no escaping, since the attributes are enclosed in double quotes.
  EXPECT_THAT(epub_page_document(page, 4), HasSubstr("<title>Mira's page</title>"));
  EXPECT_THAT(epub_page_document(page, 4), HasSubstr("src=\"images/page-004.jpg\""));
  ComicProject book = make_book({page});
  // Empty manifest and spine texts leave the surrounding lines intact, and a book not marked right
  // to left gets a plain spine tag.
  EXPECT_THAT(epub_package_document(book, "", ""), HasSubstr("  <spine>\n  </spine>\n"));
  // A name of one space counts as no name, so the link falls back to the page number.
  EXPECT_EQ(epub_nav_line(make_page(30, 30, "#FFFFFF", " "), 7), "<li><a href=\"page-007.xhtml\">Page 7</a></li>\n");
}

}  // namespace
}  // namespace vx
