// The PDF format: one page object per selected page, each showing one RGB image that fills it.
#include <algorithm>

#include <fmt/format.h>
#include <zlib.h>

#include "core/export/export_files.h"
#include "core/export/export_formats.h"
#include "core/export/pdf_writer.h"

namespace vx {

namespace fs = std::filesystem;

// The page on white as one zlib stream (level 1), converted and compressed a row at a time and
// handed to `emit` in pieces, so neither a full RGB copy of the page nor its whole compressed
// image is ever held.
template <class Emit>
static Status deflate_rgb_on_white(const PagePixmap& p, Emit emit) {
  z_stream z{};
  if (deflateInit(&z, 1) != Z_OK) return fail(fmt::format("zlib: {}", z.msg ? z.msg : "could not start"));
  std::vector<uint8_t> row, chunk;
  auto fail_with = [&](int code) {
    std::string why = z.msg ? z.msg : zError(code);
    deflateEnd(&z);
    return fail(fmt::format("zlib: {}", why));
  };
  // Feeds what next_in holds; with Z_FINISH, until the stream is closed.
  auto run = [&](int flush) {
    for (;;) {
      z.next_out = chunk.data();
      z.avail_out = static_cast<uInt>(chunk.size());
      int code = deflate(&z, flush);
      if (code == Z_STREAM_ERROR) return code;
      if (size_t made = chunk.size() - z.avail_out)
        emit(std::string_view(reinterpret_cast<const char*>(chunk.data()), made));
      if (flush == Z_FINISH ? code == Z_STREAM_END : z.avail_in == 0 && z.avail_out > 0) return Z_OK;
    }
  };
  try {
    row.resize(size_t{p.width} * 3);
    chunk.resize(size_t{1} << 18);
    for (uint32_t y = 0; y < p.height; ++y) {
      rgb_on_white_row(p.data.data() + p.offset(0, y), p.width, row.data());
      z.next_in = row.data();
      z.avail_in = static_cast<uInt>(row.size());
      if (int code = run(Z_NO_FLUSH); code != Z_OK) return fail_with(code);
    }
    z.avail_in = 0;
    if (int code = run(Z_FINISH); code != Z_OK) return fail_with(code);
  } catch (const std::bad_alloc&) {
    deflateEnd(&z);
    return fail("zlib: out of memory");
  }
  deflateEnd(&z);
  return {};
}

ExportFiles export_pdf(const ExportJob& job) {
  // Each page goes to the file as soon as it is rendered and compressed: one raster and a
  // compression buffer at a time, whatever the book's length.
  const fs::path& target = job.request.output_path;
  auto file = StreamedExportFile::create(target, archive_temp_path(target, "pdf.tmp"));
  if (!file) return fail(file.error());
  PdfWriter pdf = PdfWriter::create();
  pdf.sink = [&](std::string_view bytes) { return file->write(bytes); };
  pdf.write_object(1, "/Type /Catalog /Pages 2 0 R");
  // Objects: 1 catalog, 2 page tree, then page, contents and image of each page, then the
  // images' lengths (known once each is written).
  const auto count = static_cast<uint32_t>(job.pages.size());
  std::string kids;
  KeptPageRasterScope kept;  // each page renders into the raster the last one used
  for (uint32_t k = 0; k < count; ++k) {
    const ComicPage& page = *job.pages[k];
    if (auto fits = check_page_raster(job, k); !fits) return fail(fits.error());
    // One page unit is one point, so the image fills the page whatever the resolution.
    const std::string width = pdf_number(static_cast<float>(page.width));
    const std::string height = pdf_number(static_cast<float>(page.height));
    auto raster = job.render.page(page, job.dpi, false);
    if (!raster) return fail(raster.error());
    const uint32_t p = 3 + 3 * k, length = 3 + 3 * count + k;
    pdf.write_object(p, fmt::format("/Type /Page /MediaBox [0 0 {} {}] /Parent 2 0 R /Contents {} 0 R "
                                    "/Resources << /XObject << /Im0 {} 0 R >> >>",
                                    width, height, p + 1, p + 2));
    pdf.begin_stream(p + 2,
                     fmt::format("/Type /XObject /Subtype /Image /Filter /FlateDecode /Width {} /Height {} "
                                 "/ColorSpace /DeviceRGB /BitsPerComponent 8",
                                 raster->width, raster->height),
                     length);
    if (auto ok = deflate_rgb_on_white(*raster, [&](std::string_view piece) { pdf.stream_data(piece); }); !ok)
      return fail(ok.error());
    pdf.end_stream(length);
    PagePixmap::keep_page_raster(std::move(*raster));  // for the next page: not two at a time
    pdf.write_stream(p + 1, "", fmt::format("q {} 0 0 {} 0 0 cm /Im0 Do Q", width, height));
    if (!pdf.sink_error.empty()) return fail(pdf.sink_error);
    if (!kids.empty()) kids += ' ';
    kids += fmt::format("{} 0 R", p);
  }
  pdf.write_object(2, fmt::format("/Type /Pages /Kids [{}] /Count {}", kids, count));
  (void)std::move(pdf).finish(1);
  if (!pdf.sink_error.empty()) return fail(pdf.sink_error);
  if (auto ok = file->commit(); !ok) return fail(ok.error());
  return std::vector<fs::path>{target};
}

}  // namespace vx
