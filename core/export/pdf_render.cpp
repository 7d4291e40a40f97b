// core/export/pdf_render.cpp: the PDF pages through poppler, in this process and without a
// budget: what the render helper runs (the program itself reaches them through the helper and
// so never loads poppler).
#include "core/export/pdf_import.h"

#include <cairo.h>
#include <poppler.h>

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "core/export/decode_image.h"
#include "core/model/file_read.h"

namespace vx {

namespace {

// Owns the document and the bytes it was loaded from, so each early return releases both. The
// document goes first because it reads from the bytes. Copying is deleted, as two copies would
// release the same references twice.
struct PdfDoc {
  PopplerDocument* doc = nullptr;
  GBytes* bytes = nullptr;
  PdfDoc() = default;
  PdfDoc(const PdfDoc&) = delete;
  ~PdfDoc() {
    if (doc) g_object_unref(doc);
    if (bytes) g_bytes_unref(bytes);
  }
};

// On failure `out` may already hold the bytes; its destructor frees them.
Status load_pdf_document(const std::string& path, PdfDoc& out) {
  // Regular files only (a FIFO or a device is refused before a byte is read), bounded.
  auto data = read_regular_file(path, MAX_PDF_FILE_BYTES);
  if (!data) return fail(fmt::format("Failed to read PDF: {}", data.error()));
  // g_bytes_new copies, so `data` may go at return; until then the file is in memory twice.
  out.bytes = g_bytes_new(data->data(), data->size());
  GError* err = nullptr;
  // No password is passed, so a document that needs one to open ends in the error below.
  out.doc = poppler_document_new_from_bytes(out.bytes, nullptr, &err);
  if (!out.doc) {
    // The message is copied because g_error_free releases it.
    std::string why = err ? err->message : "the document could not be loaded";
    if (err) g_error_free(err);
    return fail(fmt::format("Invalid or password-protected PDF: {}", why));
  }
  return {};
}

Result<uint32_t> pdf_page_count(const std::string& path) {
  PdfDoc d;
  if (auto s = load_pdf_document(path, d); !s) return fail(s.error());
  int n = poppler_document_get_n_pages(d.doc);
  if (n < 0) return fail("PageCount error: the page count is not available");
  return static_cast<uint32_t>(n);
}

// cairo calls this repeatedly, with one piece of the PNG each time; `closure` is the vector that
// collects them in order.
cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length) {
  auto* out = static_cast<std::vector<uint8_t>*>(closure);
  out->insert(out->end(), data, data + length);
  return CAIRO_STATUS_SUCCESS;
}

// Loads the document, checks the index and the page's size, draws on a white cairo surface and
// encodes that as PNG. `page`, `surface` and `cr` are plain references, so each early return has
// to release those taken so far.
Result<std::vector<uint8_t>> render_pdf_page(const std::string& path, uint32_t index, uint32_t target) {
  PdfDoc d;
  if (auto s = load_pdf_document(path, d); !s) return fail(s.error());
  int count = poppler_document_get_n_pages(d.doc);
  if (count < 0) return fail("PageCount: the page count is not available");
  // The cast is sound because a negative count has already returned. The message adds 1 in 64
  // bits, so index 4294967295 reads as 4294967296 and not 0.
  if (index >= static_cast<uint32_t>(count))
    return fail(fmt::format("PDF page {} out of bounds (total {}).", uint64_t{index} + 1, count));
  PopplerPage* page = poppler_document_get_page(d.doc, static_cast<int>(index));
  if (!page) return fail(fmt::format("GetPage({}): the page could not be read", index));
  double w = 0, h = 0;
  poppler_page_get_size(page, &w, &h);
  // Negated so that NaN is refused too; past this point w and h can be divided by.
  if (!(w > 0 && h > 0)) {
    g_object_unref(page);
    return fail("Page size: the page has no size");
  }
  auto size = pdf_render_size(static_cast<float>(w), static_cast<float>(h), target);
  // A page box of any size can be written into a PDF; a picture the decoder would refuse
  // afterwards is not rendered at all.
  if (size.width > RASTER_MAX_SIDE || size.height > RASTER_MAX_SIDE ||
      uint64_t{size.width} * size.height > RASTER_MAX_PIXELS) {
    g_object_unref(page);
    return fail(fmt::format("Stream alloc: a page picture of {} × {} pixels is too large", size.width,
                            size.height));
  }
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(size.width),
                                                        static_cast<int>(size.height));
  // cairo reports failure through the status of the surface it returns, not through a null
  // pointer, and that surface is still destroyed.
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    g_object_unref(page);
    return fail("Stream alloc: out of memory");
  }
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);  // pages render on white paper
  cairo_paint(cr);
  // Each axis has its own factor because the sides were rounded separately: 612 x 792 to 1200 x
  // 1553 gives 1.96078 and 1.96086, so the page reaches the last row exactly.
  cairo_scale(cr, size.width / w, size.height / h);
  poppler_page_render(page, cr);
  // A cairo context keeps its first error, so one look after all the drawing is enough, but it
  // must come before the context is destroyed.
  cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  g_object_unref(page);
  std::vector<uint8_t> png;
  // `status` then carries the encoder's result, so the check below covers both drawing and
  // encoding.
  if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_write_to_png_stream(surface, append_bytes, &png);
  cairo_surface_destroy(surface);
  if (status != CAIRO_STATUS_SUCCESS) return fail(fmt::format("PDF render failed: {}", cairo_status_to_string(status)));
  return png;
}

}  // namespace

// Exceptions on the worker come back as PDF_WORKER_FAULT; ordinary errors pass through unchanged.
Result<uint32_t> count_pdf_pages_in_process(const std::string& path) {
  return run_on_pdf_worker<uint32_t>([path] { return pdf_page_count(path); });
}

Result<std::vector<uint8_t>> render_pdf_page_in_process(const std::string& path, uint32_t page_index,
                                                        uint32_t target_pixels) {
  return run_on_pdf_worker<std::vector<uint8_t>>(
      [path, page_index, target_pixels] { return render_pdf_page(path, page_index, target_pixels); });
}

}  // namespace vx
