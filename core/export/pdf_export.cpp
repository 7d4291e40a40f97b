// The PDF format: one page object per selected page, each showing one RGB image that fills it.
#include <algorithm>

#include <fmt/format.h>
#include <zlib.h>

#include "core/export/export_files.h"
#include "core/export/export_formats.h"
#include "core/export/pdf_writer.h"

namespace vx {

namespace fs = std::filesystem;

// The page on white as one zlib stream (level 1), converted and compressed a row at a time so
// no full RGB copy of the page is made.
static Result<std::string> deflate_rgb_on_white(const PagePixmap& p) {
  z_stream z{};
  if (deflateInit(&z, 1) != Z_OK) return fail(fmt::format("zlib: {}", z.msg ? z.msg : "could not start"));
  std::string out;
  std::vector<uint8_t> row(size_t{p.width} * 3);
  auto fail_with = [&](int code) {
    std::string why = z.msg ? z.msg : zError(code);
    deflateEnd(&z);
    return fail(fmt::format("zlib: {}", why));
  };
  // Feeds what next_in holds; with Z_FINISH, until the stream is closed.
  auto run = [&](int flush) {
    for (;;) {
      if (out.size() - z.total_out < 65536) out.resize(out.size() * 2);
      z.next_out = reinterpret_cast<Bytef*>(out.data() + z.total_out);
      z.avail_out = static_cast<uInt>(std::min<size_t>(out.size() - z.total_out, size_t{1} << 30));
      int code = deflate(&z, flush);
      if (code == Z_STREAM_ERROR) return code;
      if (flush == Z_FINISH ? code == Z_STREAM_END : z.avail_in == 0 && z.avail_out > 0) return Z_OK;
    }
  };
  try {
    out.resize(std::max<size_t>(row.size(), 65536) * 2);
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
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}

namespace {
struct PdfPage {
  std::string width, height;   // page units as PDF numbers: the media box and the image's scale
  uint32_t pixels_wide = 0, pixels_high = 0;
  std::string image;           // the zlib stream, exactly its size
};
}  // namespace

ExportFiles export_pdf(const ExportJob& job) {
  // First every page is rendered and compressed, one raster at a time; nothing touches the disk
  // until the whole document is built.
  std::vector<PdfPage> pages;
  size_t total = 4096;
  for (size_t k = 0; k < job.pages.size(); ++k) {
    const ComicPage& page = *job.pages[k];
    if (auto fits = check_page_raster(job, k); !fits) return fail(fits.error());
    PdfPage out;
    // One page unit is one point, so the image fills the page whatever the resolution.
    out.width = pdf_number(static_cast<float>(page.width));
    out.height = pdf_number(static_cast<float>(page.height));
    {
      auto raster = job.render.page(page, job.dpi, false);
      if (!raster) return fail(raster.error());
      out.pixels_wide = raster->width;
      out.pixels_high = raster->height;
      auto image = deflate_rgb_on_white(*raster);
      if (!image) return fail(image.error());
      out.image = std::move(*image);
    }  // the raster goes before the next page is drawn
    out.image.shrink_to_fit();
    total += out.image.size() + 1024;
    pages.push_back(std::move(out));
  }
  // Then the document, in a buffer of its final size, each image freed once copied into it:
  // about the output's size in memory instead of a doubling buffer beside all the images.
  PdfWriter pdf = PdfWriter::create();
  pdf.out.reserve(total + 64 * pages.size());
  pdf.write_object(1, "/Type /Catalog /Pages 2 0 R");
  std::string kids;
  for (size_t k = 0; k < pages.size(); ++k) {
    PdfPage& page = pages[k];
    auto p = static_cast<uint32_t>(3 + 3 * k);
    pdf.write_object(p, fmt::format("/Type /Page /MediaBox [0 0 {} {}] /Parent 2 0 R /Contents {} 0 R "
                                    "/Resources << /XObject << /Im0 {} 0 R >> >>",
                                    page.width, page.height, p + 1, p + 2));
    pdf.write_stream(p + 2,
                     fmt::format("/Type /XObject /Subtype /Image /Filter /FlateDecode /Width {} /Height {} "
                                 "/ColorSpace /DeviceRGB /BitsPerComponent 8",
                                 page.pixels_wide, page.pixels_high),
                     page.image);
    page.image = std::string();
    pdf.write_stream(p + 1, "", fmt::format("q {} 0 0 {} 0 0 cm /Im0 Do Q", page.width, page.height));
    if (!kids.empty()) kids += ' ';
    kids += fmt::format("{} 0 R", p);
  }
  pdf.write_object(2, fmt::format("/Type /Pages /Kids [{}] /Count {}", kids, pages.size()));
  std::string bytes = std::move(pdf).finish(1);
  if (auto ok = write_export_file(job.request.output_path, bytes); !ok) return fail(ok.error());
  return std::vector<fs::path>{job.request.output_path};
}

}  // namespace vx
