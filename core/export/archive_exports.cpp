/*
 * Turns the pages of an export job into a CBZ or EPUB archive. Both exports open a ZipExport with
 * a temporary path, check that the pages can be rendered, add the entries and then commit. Page
 * pictures are added as makers that render and encode on demand, while the EPUB's texts are built
 * as strings on the spot. File names, manifest ids and spine references all derive from one page
 * number n and must be changed together.
 */
#include "core/export/archive_exports.h"

#include <cmath>

#include <fmt/format.h>

#include "core/export/export_files.h"
#include "core/export/export_formats.h"
#include "core/export/raster_exports.h"
#include "core/export/text_exports.h"
#include "core/model/timestamp.h"
#include "core/model/unicode_text.h"

namespace vx {

namespace fs = std::filesystem;

// n is the page's place in this export, not in the book. The padding keeps names sorted as text in
// reading order up to page 999: page-002 comes before page-010.
std::string page_picture_name(uint64_t n) { return fmt::format("page-{:03}.jpg", n); }
std::string page_document_name(uint64_t n) { return fmt::format("page-{:03}.xhtml", n); }

const std::string_view EPUB_CONTAINER_XML =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<container version=\"1.0\" xmlns=\"urn:oasis:names:tc:opendocument:xmlns:container\">\n"
    "  <rootfiles><rootfile full-path=\"OEBPS/content.opf\" media-type=\"application/oebps-package+xml\"/>"
    "</rootfiles>\n"
    "</container>";

// Rounds halves up: 595.4 gives 595, 841.5 gives 842. The negated test sends NaN to 0 along with
// zero and negative sizes, and the upper bound is checked before the cast because converting an
// out-of-range double to an integer is undefined.
static uint32_t whole_units(double v) {
  if (!(v > 0)) return 0;
  double r = std::round(v);
  return r >= 4294967295.0 ? 4294967295u : static_cast<uint32_t>(r);
}

// The name is escaped once and used both as element text and inside the quoted alt attribute.
// Doubled braces in the style are fmt's escape for single ones.
std::string epub_page_document(const ComicPage& page, uint64_t n) {
  std::string title = xml_escape(page.name);
  return fmt::format(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE html>\n"
      "<html xmlns=\"http://www.w3.org/1999/xhtml\">\n"
      "<head><meta name=\"viewport\" content=\"width={}, height={}\"/><title>{}</title><style>"
      "body{{margin:0;padding:0;overflow:hidden;}}img{{width:100vw;height:100vh;object-fit:contain;}}"
      "</style></head>\n"
      "<body><img src=\"images/{}\" alt=\"{}\"/></body>\n"
      "</html>",
      whole_units(page.width), whole_units(page.height), title, page_picture_name(n), title);
}

// The hrefs are relative to the package document, which lies in OEBPS/ itself, so they leave that
// prefix out. epub_spine_line refers to the id "p{}".
std::string epub_manifest_lines(uint64_t n) {
  return fmt::format(
      "    <item id=\"img{}\" href=\"images/{}\" media-type=\"image/jpeg\"/>\n"
      "    <item id=\"p{}\" href=\"{}\" media-type=\"application/xhtml+xml\"/>\n",
      n, page_picture_name(n), n, page_document_name(n));
}

std::string epub_spine_line(uint64_t n) { return fmt::format("    <itemref idref=\"p{}\"/>\n", n); }

// The manifest and spine texts go in unescaped, so each must be empty or consist of whole lines
// ending in a newline. The fraction of a second is set to 0 because EPUB 3 wants the modified time
// in whole seconds.
std::string epub_package_document(const ComicProject& project, std::string_view manifest, std::string_view spine) {
  return fmt::format(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<package xmlns=\"http://www.idpf.org/2007/opf\" version=\"3.0\" unique-identifier=\"uid\">\n"
      "  <metadata xmlns:dc=\"http://purl.org/dc/elements/1.1/\">\n"
      "    <dc:identifier id=\"uid\">urn:uuid:{}</dc:identifier>\n"
      "    <dc:title>{}</dc:title>\n"
      "    <dc:language>en</dc:language>\n"
      "    <meta property=\"rendition:layout\">pre-paginated</meta>\n"
      "    <meta property=\"dcterms:modified\">{}</meta>\n"
      "  </metadata>\n"
      "  <manifest>\n"
      "{}"
      "    <item id=\"nav\" href=\"nav.xhtml\" media-type=\"application/xhtml+xml\" properties=\"nav\"/>\n"
      "  </manifest>\n"
      "  <spine{}>\n"
      "{}  </spine>\n"
      "</package>",
      project.id.to_string(), xml_escape(project.title), format_rfc3339({project.updated_at.seconds, 0}), manifest,
      project.rtl_manga ? " page-progression-direction=\"rtl\"" : "", spine);
}

// Trimming only decides whether there is a name: a single space on page 7 gives "Page 7", while a
// name with text keeps its outer spaces.
std::string epub_nav_line(const ComicPage& page, uint64_t n) {
  // A link needs text; a page without a name is called by its number.
  std::string label = trim_unicode(page.name).empty() ? fmt::format("Page {}", n) : xml_escape(page.name);
  return fmt::format("<li><a href=\"{}\">{}</a></li>\n", page_document_name(n), label);
}

std::string epub_nav_document(const ComicProject& project, std::string_view nav_lines) {
  return fmt::format(
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<!DOCTYPE html>\n"
      "<html xmlns=\"http://www.w3.org/1999/xhtml\" xmlns:epub=\"http://www.idpf.org/2007/ops\">\n"
      "<head><title>{}</title></head>\n"
      "<body><nav epub:type=\"toc\"><ol>\n"
      "{}"
      "</ol></nav></body>\n"
      "</html>",
      xml_escape(project.title), nav_lines);
}

// ---- The branches ----

// Page i as a JPEG, made when the archive comes to write it and rendered into the raster the
// last page used: an archive export holds one print-size raster and one encoded page at a time.
static ZipEntryMaker page_jpeg(const ExportJob& job, size_t i) {
  // Holds the job by reference, so the maker must run while the job is alive; both exports commit
  // before they return.
  return [&job, i]() -> Result<std::vector<uint8_t>> {
    auto raster = job.render.page(*job.pages[i], job.dpi, false);
    if (!raster) return fail(raster.error());
    // Encoding must come before the raster is moved away. The raster is kept even when encoding
    // fails, and the result then carries that error.
    auto bytes = encode_jpeg(*raster, JPEG_ARCHIVE_QUALITY);
    PagePixmap::keep_page_raster(std::move(*raster));
    return bytes;
  };
}

// Refused before anything is rendered or written.
static Status check_page_rasters(const ExportJob& job) {
  for (size_t i = 0; i < job.pages.size(); ++i)
    if (Status fits = check_page_raster(job, i); !fits) return fits;
  return {};
}

ExportFiles export_cbz(const ExportJob& job) {
  const fs::path& target = job.request.output_path;
  auto zip = ZipExport::create(target, archive_temp_path(target, "cbz.tmp"));
  if (!zip) return fail(zip.error());
  if (auto fits = check_page_rasters(job); !fits) return fail(fits.error());
  // JPEG data is already compressed, so deflating it would cost time for almost no gain.
  for (size_t i = 0; i < job.pages.size(); ++i)
    if (auto ok = zip->add_made(page_picture_name(i + 1), page_jpeg(job, i), ZipMethod::Stored); !ok)
      return fail(ok.error());
  KeptPageRasterScope kept;  // the pages are made while the archive is written
  // A page that fails to render or encode is reported here, not where its entry was added.
  if (auto ok = zip->commit(); !ok) return fail(ok.error());
  return std::vector<fs::path>{target};
}

ExportFiles export_epub(const ExportJob& job) {
  const fs::path& target = job.request.output_path;
  auto zip = ZipExport::create(target, archive_temp_path(target, "epub.tmp"));
  if (!zip) return fail(zip.error());
  if (auto fits = check_page_rasters(job); !fits) return fail(fits.error());
  // Readers find the type by the first entry, which therefore stays uncompressed.
  if (auto ok = zip->add("mimetype", EPUB_MIMETYPE, ZipMethod::Stored); !ok) return fail(ok.error());
  if (auto ok = zip->add("META-INF/container.xml", EPUB_CONTAINER_XML, ZipMethod::Deflated); !ok)
    return fail(ok.error());
  // Filled in the same loop as the entries, so manifest, spine and table of contents agree on the
  // pages and their order.
  std::string manifest, spine, nav;
  for (size_t i = 0; i < job.pages.size(); ++i) {
    uint64_t n = i + 1;
    if (auto ok = zip->add_made("OEBPS/images/" + page_picture_name(n), page_jpeg(job, i), ZipMethod::Stored); !ok)
      return fail(ok.error());
    if (auto ok = zip->add("OEBPS/" + page_document_name(n), epub_page_document(*job.pages[i], n), ZipMethod::Deflated);
        !ok)
      return fail(ok.error());
    manifest += epub_manifest_lines(n);
    spine += epub_spine_line(n);
    nav += epub_nav_line(*job.pages[i], n);
  }
  if (auto ok = zip->add("OEBPS/nav.xhtml", epub_nav_document(job.project, nav), ZipMethod::Deflated); !ok)
    return fail(ok.error());
  // This path must match the full-path in EPUB_CONTAINER_XML.
  if (auto ok = zip->add("OEBPS/content.opf", epub_package_document(job.project, manifest, spine), ZipMethod::Deflated);
      !ok)
    return fail(ok.error());
  KeptPageRasterScope kept;  // the pages are made while the archive is written
  if (auto ok = zip->commit(); !ok) return fail(ok.error());
  return std::vector<fs::path>{target};
}

}  // namespace vx
