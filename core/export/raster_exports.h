// core/export/raster_exports.h: JPEG encoding and the webtoon slicing rule, shared by the
// JPEG, webtoon, CBZ and EPUB exports, and the PNG pages' encoder.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "core/drawing/page_pixmap.h"
#include "core/model/result.h"

namespace vx {

// ---- JPEG ----

// The export's fixed qualities.
constexpr uint8_t JPEG_EXPORT_QUALITY = 92;   // JPEG pages and webtoon slices
constexpr uint8_t JPEG_ARCHIVE_QUALITY = 90;  // CBZ and EPUB pages
// The encoder library's largest side (the format's own limit is 65535).
constexpr uint32_t JPEG_MAX_SIDE = 65500;

// A baseline JPEG of the pixmap on white (pixmap_to_rgb_on_white), quality clamped to 1..100.
// Errors: "JPEG alloc failed" for 2^32 pixels or more, a size error beyond JPEG_MAX_SIDE, or
// the encoder's message. Opaque rows go to the encoder straight from the raster; only rows
// with transparency are converted, a few at a time: no full RGB copy is made.
Result<std::vector<uint8_t>> encode_jpeg(const PagePixmap& pixmap, uint8_t quality);

// The same encoder over rows that `fill_row(y, rgb)` writes (width x 3 bytes each, top first).
using JpegRowSource = std::function<void(uint32_t y, uint8_t* rgb)>;
Result<std::vector<uint8_t>> encode_jpeg_rows(uint32_t width, uint32_t height, uint8_t quality,
                                              const JpegRowSource& fill_row);

// ---- PNG ----

// The page exports' PNG of the pixmap, colour unpremultiplied: 8-bit RGB when every pixel is
// opaque, RGBA otherwise. Bands of rows (64 at least) are filtered and compressed on up to
// `threads` threads at once (0: one a core, at most PNG_MAX_THREADS). On print-size comic pages
// the file is within a few percent of the encoder library's defaults, in a small part of the
// time. Errors: an empty or inconsistent raster, "PNG alloc failed", or zlib's.
constexpr unsigned PNG_MAX_THREADS = 8;
Result<std::vector<uint8_t>> encode_page_png(const PagePixmap& pixmap, unsigned threads = 0);

// ---- Webtoon slices ----

constexpr uint32_t MIN_SLICE_HEIGHT = 400, MAX_SLICE_HEIGHT = 4096;

// The heights of the slices one page of `page_height` pixels is cut into, top first: the
// requested height raised to 400 and capped at 4096; the last one shorter when it does not
// divide the page.
std::vector<uint32_t> slice_heights(uint32_t page_height, uint32_t requested);

// "slice-001.jpg": at least three digits.
std::string slice_entry_name(uint64_t counter);

}  // namespace vx
