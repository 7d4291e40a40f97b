// core/export/pdf_import.h: counting and rasterising the pages of a PDF document.
//
// Each call reads the whole file again and does its work on a fresh thread that the caller
// waits for, so a renderer fault never runs on the UI thread and two calls share nothing.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/model/result.h"

namespace vx {

Result<uint32_t> count_pdf_pages(const std::string& path);

// PNG bytes of the page, about `target_pixels` wide (see pdf_render_size).
Result<std::vector<uint8_t>> render_pdf_page_image(const std::string& path, uint32_t page_index,
                                                   uint32_t target_pixels);

struct PdfRenderSize {
  uint32_t width = 0, height = 0;
};
// The target is held to 256..2400 and the scale to 0.5..4; each side is at least 64.
PdfRenderSize pdf_render_size(float page_width, float page_height, uint32_t target_pixels);

}  // namespace vx
