// core/export/export_formats.h: the nine formats as export_project dispatches them. Each takes
// the selection and the clamped resolution from the frame and returns the files it wrote, in
// writing order, or its first error.
#pragma once
#include <array>
#include <filesystem>
#include <span>
#include <vector>

#include "core/export/export.h"

namespace vx {

struct ExportJob {
  const ComicProject& project;
  const ExportRequest& request;
  std::span<const ComicPage* const> pages;  // the selection, in writing order
  uint32_t dpi;                             // clamped
  const ExportRenderers& render;
};

using ExportFiles = Result<std::vector<std::filesystem::path>>;

ExportFiles export_pdf(const ExportJob& job);            // pdf_export.cpp
ExportFiles export_png(const ExportJob& job);            // raster_exports.cpp
ExportFiles export_jpeg(const ExportJob& job);           // raster_exports.cpp
ExportFiles export_webtoon_slices(const ExportJob& job); // raster_exports.cpp
ExportFiles export_cbz(const ExportJob& job);            // archive_exports.cpp
ExportFiles export_epub(const ExportJob& job);           // archive_exports.cpp
ExportFiles export_layered_psd(const ExportJob& job);    // psd_export.cpp
ExportFiles export_vector_svg(const ExportJob& job);     // export.cpp
ExportFiles export_script_txt(const ExportJob& job);     // export.cpp

// ---- Shared by the branches ----

// Page `index` (from 0) of a per-page format: the target itself for a one-page selection,
// numbered_page_path otherwise.
std::filesystem::path per_page_path(const ExportJob& job, size_t index);

// A page's raster must fit what the page renderer allocates (page_raster_fits) and, for some
// formats, a smaller side limit. Checked before anything is rendered, with a text that
// names the page by its number in the book and gives the size.
// Straight colour byte by premultiplied colour byte, for one alpha (unpremultiply_channel).
const std::array<uint8_t, 256>& straight_channel_lookup(uint8_t alpha);
// One row of premultiplied pixels to straight RGB, alpha dropped (transparent becomes black).
void straight_rgb_row(const uint8_t* rgba, uint32_t width, uint8_t* rgb);
// rgb_on_white_row with four bytes a pixel out, the fourth 255: what the JPEG encoder reads
// beside the raster's own opaque rows.
void rgbx_on_white_row(const uint8_t* rgba, uint32_t width, uint8_t* rgbx);

Status check_page_raster(const ExportJob& job, size_t index, uint32_t max_side = MAX_PIXMAP_SIDE);

}  // namespace vx
