#include "core/export/raster_exports.h"

#include <algorithm>
#include <future>
#include <memory>
#include <system_error>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

#include <jpeglib.h>
#include <jerror.h>

#include <fmt/format.h>

#include "core/export/export_files.h"
#include "core/export/export_formats.h"

namespace vx {

namespace fs = std::filesystem;

// ---- JPEG ----

namespace {

// libjpeg reports errors through a callback that must not return; we jump back to the encoder
// with the library's message.
struct JpegError {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void jpeg_error_exit(j_common_ptr cinfo) {
  auto* err = reinterpret_cast<JpegError*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, err->message);
  std::longjmp(err->jump, 1);
}

void jpeg_no_message(j_common_ptr) {}

// Output into a growing byte vector. A failed growth becomes a library error, so no C++
// exception ever unwinds through libjpeg's frames.
struct VectorDestination {
  jpeg_destination_mgr mgr;
  std::vector<uint8_t>* out;
  size_t used;
};

bool grow(VectorDestination* d, size_t size) {
  try {
    d->out->resize(size);
  } catch (const std::bad_alloc&) {
    return false;
  }
  d->mgr.next_output_byte = d->out->data() + d->used;
  d->mgr.free_in_buffer = d->out->size() - d->used;
  return true;
}

void dest_init(j_compress_ptr cinfo) {
  auto* d = reinterpret_cast<VectorDestination*>(cinfo->dest);
  if (!grow(d, std::max<size_t>(d->out->size(), 64 * 1024))) ERREXIT(cinfo, JERR_OUT_OF_MEMORY);
}

boolean dest_empty(j_compress_ptr cinfo) {
  auto* d = reinterpret_cast<VectorDestination*>(cinfo->dest);
  d->used = d->out->size();  // the library hands a full buffer over
  if (!grow(d, d->out->size() * 2)) ERREXIT(cinfo, JERR_OUT_OF_MEMORY);
  return TRUE;
}

void dest_term(j_compress_ptr cinfo) {
  auto* d = reinterpret_cast<VectorDestination*>(cinfo->dest);
  d->used = d->out->size() - d->mgr.free_in_buffer;
}

// Rows handed to the encoder per call: its 4:2:0 blocks take 16 rows at a time.
constexpr uint32_t JPEG_ROW_BATCH = 16;

}  // namespace

// The encoder over rows of `components` bytes a pixel in `space`, JPEG_ROW_BATCH rows or fewer a
// call: `rows(y, count, pointers)` points count rows from y at their bytes, which stay valid
// until the next call. libjpeg colour-converts each row into its own buffers, so a row can be
// the raster's own memory and no copy of it is made.
using JpegRowBatch = std::function<void(uint32_t y, uint32_t count, JSAMPROW* pointers)>;

static Result<std::vector<uint8_t>> encode_jpeg_batches(uint32_t width, uint32_t height, uint8_t quality,
                                                        J_COLOR_SPACE space, int components,
                                                        const JpegRowBatch& rows) {
  if (uint64_t{width} * height >= (uint64_t{1} << 32)) return fail("JPEG alloc failed");
  if (width == 0 || height == 0 || width > JPEG_MAX_SIDE || height > JPEG_MAX_SIDE)
    return fail(fmt::format("JPEG pictures have 1 to {} pixels a side; this one is {} × {}", JPEG_MAX_SIDE, width,
                            height));
  std::vector<uint8_t> out;
  try {
    // About what a page of lettering and flat colour takes at the qualities we use; pictures
    // take more and grow it.
    out.reserve(std::min<size_t>(size_t{width} * height / 10 + 4096, size_t{32} << 20));
  } catch (const std::bad_alloc&) {
    return fail("JPEG alloc failed");
  }
  jpeg_compress_struct cinfo{};
  JpegError err{};
  VectorDestination dest{};
  JSAMPROW pointers[JPEG_ROW_BATCH] = {};
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = jpeg_error_exit;
  err.mgr.output_message = jpeg_no_message;
  // Everything the jump may skip back over is set up before setjmp and is plain data.
  if (setjmp(err.jump)) {
    jpeg_destroy_compress(&cinfo);
    return fail(err.message);
  }
  jpeg_create_compress(&cinfo);
  dest.mgr.init_destination = dest_init;
  dest.mgr.empty_output_buffer = dest_empty;
  dest.mgr.term_destination = dest_term;
  dest.out = &out;
  cinfo.dest = &dest.mgr;
  cinfo.image_width = width;
  cinfo.image_height = height;
  cinfo.input_components = components;
  cinfo.in_color_space = space;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, std::clamp<int>(quality, 1, 100), TRUE);
  jpeg_start_compress(&cinfo, TRUE);
  while (cinfo.next_scanline < cinfo.image_height) {
    uint32_t y = cinfo.next_scanline;
    uint32_t count = std::min<uint32_t>(JPEG_ROW_BATCH, height - y);
    rows(y, count, pointers);
    // The library may take fewer rows than offered; the rest are asked for again.
    jpeg_write_scanlines(&cinfo, pointers, count);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  out.resize(dest.used);
  // Archives keep every page's bytes until they close: none keeps room it does not use.
  if (out.capacity() - out.size() > out.size() / 8 + 4096) out.shrink_to_fit();
  return out;
}

Result<std::vector<uint8_t>> encode_jpeg_rows(uint32_t width, uint32_t height, uint8_t quality,
                                              const JpegRowSource& fill_row) {
  std::vector<uint8_t> scratch;
  if (uint64_t{width} * height < (uint64_t{1} << 32) && width <= JPEG_MAX_SIDE) {
    try {
      scratch.resize(size_t{width} * 3 * JPEG_ROW_BATCH);
    } catch (const std::bad_alloc&) {
      return fail("JPEG alloc failed");
    }
  }
  return encode_jpeg_batches(width, height, quality, JCS_RGB, 3, [&](uint32_t y, uint32_t count, JSAMPROW* rows) {
    for (uint32_t i = 0; i < count; ++i) {
      rows[i] = scratch.data() + size_t{i} * width * 3;
      fill_row(y + i, rows[i]);
    }
  });
}

// True when every pixel of the row is opaque: its bytes are then already the colour on white.
static bool row_is_opaque(const uint8_t* rgba, uint32_t width) {
  uint32_t all = 0xFFFFFFFFu;
  for (uint32_t x = 0; x < width; ++x) {
    uint32_t px;
    std::memcpy(&px, rgba + size_t{x} * 4, 4);
    all &= px;
  }
  return (all >> 24) == 0xFF;  // alpha is the fourth byte: the top of a little-endian word
}

Result<std::vector<uint8_t>> encode_jpeg(const PagePixmap& pixmap, uint8_t quality) {
  // Four bytes a pixel, the fourth ignored: opaque rows (nearly all of a page) go to the
  // encoder straight from the raster, and only rows with transparency are converted.
  const uint32_t w = pixmap.width;
  if (w && pixmap.height && !pixmap.is_whole()) return fail("the raster's bytes do not match its size");
  std::vector<uint8_t> scratch;
  if (pixmap.is_whole() && uint64_t{w} * pixmap.height < (uint64_t{1} << 32) && w <= JPEG_MAX_SIDE) {
    try {
      scratch.resize(size_t{w} * 4 * JPEG_ROW_BATCH);
    } catch (const std::bad_alloc&) {
      return fail("JPEG alloc failed");
    }
  }
  return encode_jpeg_batches(w, pixmap.height, quality, JCS_EXT_RGBX, 4,
                             [&](uint32_t y, uint32_t count, JSAMPROW* rows) {
                               for (uint32_t i = 0; i < count; ++i) {
                                 const uint8_t* src = pixmap.data.data() + pixmap.offset(0, y + i);
                                 if (row_is_opaque(src, w)) {
                                   rows[i] = const_cast<uint8_t*>(src);  // only read
                                   continue;
                                 }
                                 rows[i] = scratch.data() + size_t{i} * w * 4;
                                 rgbx_on_white_row(src, w, rows[i]);
                               }
                             });
}

// ---- Webtoon slices ----

std::vector<uint32_t> slice_heights(uint32_t page_height, uint32_t requested) {
  uint32_t s = std::clamp(requested, MIN_SLICE_HEIGHT, MAX_SLICE_HEIGHT);
  std::vector<uint32_t> out;
  for (uint32_t y = 0; y < page_height; y += out.back()) out.push_back(std::min(s, page_height - y));
  return out;
}

std::string slice_entry_name(uint64_t counter) { return fmt::format("slice-{:03}.jpg", counter); }

// ---- The branches ----

static Result<PagePixmap> render_for_file(const ExportJob& job, const ComicPage& page, bool transparent) {
  if (job.request.crop_panel_id) return job.render.panel_crop(page, *job.request.crop_panel_id, job.dpi, transparent);
  return job.render.page(page, job.dpi, transparent);
}

// PNG and JPEG: one file per page, in order. A page is encoded and written on a helper thread
// while the next one is rendered (rendering stays on the calling thread); at most two rasters
// are alive. A failure returns the first error in page order, and every earlier page's file is
// complete on disk.
template <class Encode>
static ExportFiles export_picture_per_page(const ExportJob& job, bool transparent, Encode encode) {
  std::vector<fs::path> files;
  std::future<Status> writing;  // the page before, encoded and written
  auto finish_writing = [&]() -> Status {
    if (!writing.valid()) return {};
    return writing.get();
  };
  for (size_t i = 0; i < job.pages.size(); ++i) {
    if (auto fits = check_page_raster(job, i); !fits) {
      if (auto ok = finish_writing(); !ok) return fail(ok.error());
      return fail(fits.error());
    }
    auto raster = render_for_file(job, *job.pages[i], transparent);
    if (auto ok = finish_writing(); !ok) return fail(ok.error());
    if (!raster) return fail(raster.error());
    fs::path path = per_page_path(job, i);
    files.push_back(path);
    auto page = std::make_shared<const PagePixmap>(std::move(*raster));
    auto task = [&encode, path, page]() -> Status {
      Result<std::vector<uint8_t>> bytes = encode(*page);
      if (!bytes) return fail(bytes.error());
      return write_export_file(path, *bytes);
    };
    try {
      writing = std::async(std::launch::async, task);
    } catch (const std::system_error&) {  // no thread to be had: in line
      std::promise<Status> done;
      done.set_value(task());
      writing = done.get_future();
    }
    page.reset();  // the helper holds the raster now
  }
  if (auto ok = finish_writing(); !ok) return fail(ok.error());
  return files;
}

ExportFiles export_png(const ExportJob& job) {
  return export_picture_per_page(job, job.request.transparent_background,
                                 [](const PagePixmap& p) { return encode_page_png(p); });
}

ExportFiles export_jpeg(const ExportJob& job) {
  // Always on paper: JPEG has no transparency.
  return export_picture_per_page(job, false, [](const PagePixmap& p) { return encode_jpeg(p, JPEG_EXPORT_QUALITY); });
}

ExportFiles export_webtoon_slices(const ExportJob& job) {
  const fs::path& target = job.request.output_path;
  auto zip = ZipExport::create(target, archive_temp_path(target, "slices.tmp"));
  if (!zip) return fail(zip.error());
  uint64_t counter = 1;
  for (size_t i = 0; i < job.pages.size(); ++i) {
    if (auto fits = check_page_raster(job, i); !fits) return fail(fits.error());
    auto raster = job.render.page(*job.pages[i], job.dpi, false);
    if (!raster) return fail(raster.error());
    const PagePixmap& p = *raster;
    if (uint64_t{p.width} * p.height * 4 >= (uint64_t{1} << 32)) return fail("Slice alloc failed");
    uint32_t top = 0;
    for (uint32_t h : slice_heights(p.height, job.request.slice_height)) {
      // Straight colour with alpha dropped: a transparent pixel comes out black here, unlike
      // the JPEG pages, which stand on white.
      auto jpeg = encode_jpeg_rows(p.width, h, JPEG_EXPORT_QUALITY, [&](uint32_t y, uint8_t* rgb) {
        straight_rgb_row(p.data.data() + p.offset(0, top + y), p.width, rgb);
      });
      if (!jpeg) return fail(jpeg.error());
      if (auto ok = zip->add(slice_entry_name(counter), std::move(*jpeg), ZipMethod::Stored); !ok)
        return fail(ok.error());
      ++counter;
      top += h;
    }
  }
  if (auto ok = zip->commit(); !ok) return fail(ok.error());
  return std::vector<fs::path>{target};
}

}  // namespace vx
