// core/export/export.h: publishing a book in one of nine formats, and the frame they share
// (the export order, the page selection, the resolution, the result).
//
// [SECTION] Records
// [SECTION] Exporting
// [SECTION] Frame helpers
//
// The formats themselves: export_formats.h (one function per format, used by export_project).
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/drawing/page_pixmap.h"
#include "core/model/project.h"
#include "core/model/result.h"
#include "core/model/uuid.h"

namespace vx {

struct FontSet;

// [SECTION] Records

// In this order; the number is what the export window stores.
enum class ExportFormat : uint8_t { Pdf, Png, Jpeg, Cbz, Epub, LayeredPsd, VectorSvg, WebtoonSlices, ScriptTxt };
constexpr std::pair<ExportFormat, std::string_view> EXPORT_FORMAT_LABELS[] = {
    {ExportFormat::Pdf, "PDF"},
    {ExportFormat::Png, "PNG"},
    {ExportFormat::Jpeg, "JPEG"},
    {ExportFormat::Cbz, "CBZ"},
    {ExportFormat::Epub, "EPUB"},
    {ExportFormat::LayeredPsd, "Layered PSD"},
    {ExportFormat::VectorSvg, "Vector SVG"},
    {ExportFormat::WebtoonSlices, "Webtoon Slices"},
    {ExportFormat::ScriptTxt, "Script TXT"}};
std::string_view export_format_label(ExportFormat format);

struct ExportRequest {
  std::filesystem::path output_path;  // the chosen file; base of numbered per-page names
  std::optional<std::vector<uint64_t>> page_indices;  // 0-based, in the order wanted; none or empty: all
  uint32_t dpi = 300;                 // clamped to 72..600 when used
  uint32_t slice_height = 1280;       // webtoon slices, pixels (raised to at least 400)
  bool transparent_background = false;  // PNG only
  bool reverse_order = false;           // last selected page first
  std::optional<Uuid> crop_panel_id;    // PNG and JPEG only: the part of each page under this panel
  ExportFormat format = ExportFormat::Pdf;
};

struct ExportResult {
  std::vector<std::filesystem::path> files;  // every file written, in writing order
  uint64_t page_count = 0;                   // pages in the selection, at least 1 (script: the book's)
  uint32_t dpi = 0;                          // the clamped resolution, also for formats without rasters
  bool operator==(const ExportResult&) const = default;
};

// What the exports draw with. export_project(..., FontSet) uses the page renderer; tests hand
// in their own to make tiny rasters or to fail on purpose.
struct ExportRenderers {
  // A page raster with or without paper, or the renderer's error text.
  std::function<Result<PagePixmap>(const ComicPage&, uint32_t dpi, bool transparent)> page;
  // The part of the page under one panel.
  std::function<Result<PagePixmap>(const ComicPage&, const Uuid& panel_id, uint32_t dpi, bool transparent)>
      panel_crop;
  // The layered PSD's own layers at scale s on a width x height canvas; none when the raster
  // cannot be made. Paper and background picture; drawing layer `index` of the page; every
  // element.
  std::function<std::optional<PagePixmap>(const ComicPage&, float s, uint32_t width, uint32_t height)> paper;
  std::function<std::optional<PagePixmap>(const ComicPage&, size_t index, float s, uint32_t width, uint32_t height)>
      drawing_layer;
  std::function<std::optional<PagePixmap>(const ComicPage&, float s, uint32_t width, uint32_t height)> lettering;
};

// [SECTION] Exporting

// Writes the file or files the request names and reports them, or returns the first error.
// Every file is written under a temporary name beside its target and renamed over it only when
// complete, so a failed export never leaves a partial file where a good one was. Files of
// earlier pages of a per-page format stay when a later page fails. Never changes the book.
Result<ExportResult> export_project(const ComicProject& project, const ExportRequest& request,
                                    const FontSet& fonts);
Result<ExportResult> export_project(const ComicProject& project, const ExportRequest& request,
                                    const ExportRenderers& renderers);

// The page renderer's functions, drawing lettering with `fonts` (which must outlive the result).
ExportRenderers page_renderers(const FontSet& fonts);

// [SECTION] Frame helpers

// Each index below the page count adds that page, in the order given; others are skipped.
std::vector<const ComicPage*> collect_selected_pages(std::span<const uint64_t> indices, const ComicProject& project);
// The pages an order exports, in writing order: the chosen ones (or all), the first page when
// every index was out of range, reversed on request. Empty only for a book without pages.
std::vector<const ComicPage*> select_export_pages(const ComicProject& project, const ExportRequest& request);

constexpr uint32_t MIN_EXPORT_DPI = 72, MAX_EXPORT_DPI = 600;
uint32_t clamp_export_dpi(uint32_t dpi);

// "{stem}-page-{n}.{ext}" beside the target: stem "comic" and extension "png" when the target
// has none that is valid text. n counts from 1 in the selection.
std::filesystem::path numbered_page_path(const std::filesystem::path& target, uint64_t n);

// Opaque RGB, width x height x 3 bytes: transparent pixels white, the others un-premultiplied
// (truncated), not blended with white.
std::vector<uint8_t> pixmap_to_rgb_on_white(const PagePixmap& pixmap);
// One row of `width` premultiplied pixels to `width` x 3 bytes, as above.
void rgb_on_white_row(const uint8_t* rgba, uint32_t width, uint8_t* rgb);

}  // namespace vx
