/*
 * Turns an export request into files: it picks the pages, clamps the resolution, and passes both
 * in one ExportJob to the writer for the requested format. The selected pages are pointers into
 * the project's own page vector, so that vector must not change or go away while an export runs.
 * Failures travel back as results, and export_project also turns standard exceptions into them.
 * The row converters turn premultiplied pixels into the plain colours of formats without alpha,
 * sharing one lookup table.
 */
#include "core/export/export.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <exception>
#include <new>

#include <fmt/format.h>

#include "core/export/decode_image.h"
#include "core/export/export_files.h"
#include "core/export/export_formats.h"
#include "core/export/page_renderer.h"
#include "core/export/text_exports.h"
#include "core/model/unicode_text.h"

namespace vx {

namespace fs = std::filesystem;

std::string_view export_format_label(ExportFormat format) {
  for (auto [f, label] : EXPORT_FORMAT_LABELS)
    if (f == format) return label;
  // A format without a table entry gets an empty label, not an error.
  return "";
}

// ---- Selection and resolution ----

std::vector<const ComicPage*> collect_selected_pages(std::span<const uint64_t> indices, const ComicProject& project) {
  std::vector<const ComicPage*> out;
  out.reserve(indices.size());
  // Indices are zero-based. Those past the end are dropped, while order and repeats are kept: on a
  // three-page book {2, 0, 7, 2} gives the third, first and third page.
  for (uint64_t i : indices)
    if (i < project.pages.size()) out.push_back(&project.pages[i]);
  return out;
}

std::vector<const ComicPage*> select_export_pages(const ComicProject& project, const ExportRequest& request) {
  std::vector<const ComicPage*> pages;
  if (request.page_indices && !request.page_indices->empty()) {
    pages = collect_selected_pages(*request.page_indices, project);
  } else {
    for (const auto& p : project.pages) pages.push_back(&p);
  }
  // Reached with a non-empty book only when every requested index was out of range; the first page
  // then stands in, so the result is empty only for a book without pages.
  if (pages.empty() && !project.pages.empty()) pages.push_back(&project.pages.front());
  // Reversing comes last, so it applies to an explicit selection as well as to the whole book.
  if (request.reverse_order) std::reverse(pages.begin(), pages.end());
  return pages;
}

uint32_t clamp_export_dpi(uint32_t dpi) { return std::clamp(dpi, MIN_EXPORT_DPI, MAX_EXPORT_DPI); }

// Builds a sibling of the target: "book.png" with n = 2 becomes "book-page-2.png" in the same
// folder. A stem or extension that is empty or not UTF-8 is replaced, because both go into a
// formatted string.
fs::path numbered_page_path(const fs::path& target, uint64_t n) {
  std::string stem = target.stem().string();
  if (stem.empty() || !is_valid_utf8(stem)) stem = "comic";
  // extension() keeps its dot; "book." has an empty extension, "book" none.
  std::string ext = target.extension().string();
  ext = !ext.empty() && is_valid_utf8(ext) ? ext.substr(1) : "png";
  return target.parent_path() / fmt::format("{}-page-{}.{}", stem, n, ext);
}

// ---- Colour ----

namespace {
struct StraightTable {
  std::array<std::array<uint8_t, 256>, 256> by_alpha{};  // [a][c]
  StraightTable() {
    for (int a = 0; a < 256; ++a)
      for (int c = 0; c < 256; ++c)
        by_alpha[a][c] = unpremultiply_channel(static_cast<uint8_t>(c), static_cast<uint8_t>(a));
  }
};
}  // namespace

const std::array<uint8_t, 256>& straight_channel_lookup(uint8_t alpha) {
  // Built once, on the first call; initialisation of a local static is thread-safe, and the
  // returned row stays valid for later use.
  static const StraightTable table;
  return table.by_alpha[alpha];
}

// Only fully transparent pixels become white. A partly covered one gives its straight colour
// without blending: a channel of 128 at alpha 128 comes out as 255.
void rgb_on_white_row(const uint8_t* rgba, uint32_t width, uint8_t* rgb) {
  for (uint32_t x = 0; x < width; ++x, rgba += 4, rgb += 3) {
    if (rgba[3] == 255) {  // most of a page
      rgb[0] = rgba[0];
      rgb[1] = rgba[1];
      rgb[2] = rgba[2];
      continue;
    }
    if (rgba[3] == 0) {
      rgb[0] = rgb[1] = rgb[2] = 255;
      continue;
    }
    const auto& t = straight_channel_lookup(rgba[3]);
    rgb[0] = t[rgba[0]];
    rgb[1] = t[rgba[1]];
    rgb[2] = t[rgba[2]];
  }
}

void rgbx_on_white_row(const uint8_t* rgba, uint32_t width, uint8_t* rgbx) {
  for (uint32_t x = 0; x < width; ++x, rgba += 4, rgbx += 4) {
    if (rgba[3] == 255) {
      // Alpha is 255 here, so copying all four bytes also sets the filler byte to 255, as the
      // other two branches do.
      std::memcpy(rgbx, rgba, 4);
      continue;
    }
    if (rgba[3] == 0) {
      std::memset(rgbx, 255, 4);
      continue;
    }
    const auto& t = straight_channel_lookup(rgba[3]);
    rgbx[0] = t[rgba[0]];
    rgbx[1] = t[rgba[1]];
    rgbx[2] = t[rgba[2]];
    rgbx[3] = 255;
  }
}

void straight_rgb_row(const uint8_t* rgba, uint32_t width, uint8_t* rgb) {
  for (uint32_t x = 0; x < width; ++x, rgba += 4, rgb += 3) {
    const auto& t = straight_channel_lookup(rgba[3]);  // alpha 0 gives 0: black
    rgb[0] = t[rgba[0]];
    rgb[1] = t[rgba[1]];
    rgb[2] = t[rgba[2]];
  }
}

std::vector<uint8_t> pixmap_to_rgb_on_white(const PagePixmap& pixmap) {
  // Widening before multiplying keeps the size out of 32-bit arithmetic: 40,000 x 40,000 x 3 is
  // 4.8 billion, past the 32-bit limit. Rows are packed without padding.
  std::vector<uint8_t> out(size_t{pixmap.width} * pixmap.height * 3);
  for (uint32_t y = 0; y < pixmap.height; ++y)
    rgb_on_white_row(pixmap.data.data() + pixmap.offset(0, y), pixmap.width, out.data() + size_t{y} * pixmap.width * 3);
  return out;
}

// ---- Shared by the branches ----

fs::path per_page_path(const ExportJob& job, size_t index) {
  // The number is the position within this export, not in the book, so a page selected twice gets
  // two file names. A single page keeps the requested path unchanged.
  return job.pages.size() >= 2 ? numbered_page_path(job.request.output_path, index + 1) : job.request.output_path;
}

Status check_page_raster(const ExportJob& job, size_t index, uint32_t max_side) {
  const ComicPage& page = *job.pages[index];
  PageRasterSize size = page_raster_size(page, job.dpi);
  if (size.width <= max_side && size.height <= max_side && page_raster_fits(size.width, size.height)) return {};
  // The pointer's distance from the start of the book's vector gives the book position, so
  // exporting only the fifth page reports "Page 5" although its index in the job is 0.
  size_t number = static_cast<size_t>(&page - job.project.pages.data()) + 1;
  return fail(fmt::format("Page {} is too large to export at {} DPI: {} × {} pixels; lower the resolution", number,
                          job.dpi, size.width, size.height));
}

// ---- Text formats ----

ExportFiles export_vector_svg(const ExportJob& job) {
  std::vector<fs::path> files;
  for (size_t i = 0; i < job.pages.size(); ++i) {
    fs::path path = per_page_path(job, i);
    // The first failed write ends the export; pages written before it are not removed here.
    if (auto ok = write_export_file(path, page_svg(*job.pages[i])); !ok) return fail(ok.error());
    files.push_back(std::move(path));
  }
  return files;
}

ExportFiles export_script_txt(const ExportJob& job) {
  const fs::path& path = job.request.output_path;
  // Uses the whole book's script, whatever pages were selected.
  if (auto ok = write_export_file(path, script_text(job.project.title, job.project.script)); !ok)
    return fail(ok.error());
  return std::vector<fs::path>{path};
}

// ---- The entry point ----

static bool writes_one_file_per_page(ExportFormat f) {
  return f == ExportFormat::Png || f == ExportFormat::Jpeg || f == ExportFormat::LayeredPsd ||
         f == ExportFormat::VectorSvg;
}

static Result<ExportResult> run_export(const ComicProject& project, const ExportRequest& request,
                                       const ExportRenderers& renderers) {
  std::vector<const ComicPage*> pages = select_export_pages(project, request);
  // Clamping here gives the writers, the size check and the reported result the same resolution.
  ExportJob job{project, request, pages, clamp_export_dpi(request.dpi), renderers};
  // A per-page format with nothing to write would report success without a single file.
  if (pages.empty() && writes_one_file_per_page(request.format)) return fail("The book has no pages to export");
  // Stays in place as the answer when the format value matches no case below.
  ExportFiles files = fail("Unknown export format");
  switch (request.format) {
    case ExportFormat::Pdf: files = export_pdf(job); break;
    case ExportFormat::Png: files = export_png(job); break;
    case ExportFormat::Jpeg: files = export_jpeg(job); break;
    case ExportFormat::Cbz: files = export_cbz(job); break;
    case ExportFormat::Epub: files = export_epub(job); break;
    case ExportFormat::LayeredPsd: files = export_layered_psd(job); break;
    case ExportFormat::VectorSvg: files = export_vector_svg(job); break;
    case ExportFormat::WebtoonSlices: files = export_webtoon_slices(job); break;
    case ExportFormat::ScriptTxt: files = export_script_txt(job); break;
  }
  if (!files) return fail(files.error());
  // The script counts the whole book, possibly 0. Other formats count the selected pages but
  // report at least 1, even if an empty book got this far.
  uint64_t count = request.format == ExportFormat::ScriptTxt ? project.pages.size() : std::max<size_t>(pages.size(), 1);
  return ExportResult{std::move(*files), count, job.dpi};
}

Result<ExportResult> export_project(const ComicProject& project, const ExportRequest& request,
                                    const ExportRenderers& renderers) {
  // Nothing leaves the export worker as an exception; a half-built archive is discarded on the
  // way out.
  try {
    return run_export(project, request, renderers);
  } catch (const std::bad_alloc&) {
    // bad_alloc derives from std::exception, so its handler has to come first to give this
    // message.
    return fail("Out of memory while exporting");
  } catch (const std::exception& e) {
    return fail(fmt::format("Export failed: {}", e.what()));
  }
}

}  // namespace vx
