/*
 * Works out how large a page's picture is to be, and passes counting and rendering on to the
 * render helper process.
 */
#include "core/export/pdf_import.h"

#include <algorithm>
#include <cmath>

#include "core/export/render_worker.h"

namespace vx {

PdfRenderSize pdf_render_size(float page_width, float page_height, uint32_t target_pixels) {
  float target = static_cast<float>(std::clamp<uint32_t>(target_pixels, 256, 2400));
  // A 612 x 792 page at target 1200 gets scale 1.961 and comes out 1200 x 1553. A width below 1
  // counts as 1, which avoids dividing by zero.
  float t = std::clamp(target / std::max(page_width, 1.0f), 0.5f, 4.0f);
  auto side = [](float v) {
    float r = std::round(v);  // halves away from zero
    // Negated so that NaN gives 64 as well.
    if (!(r >= 64)) return uint32_t{64};
    // As a float the bound is 2^32, so whatever stays below it fits the cast.
    return r >= 4294967295.0f ? uint32_t{4294967295u} : static_cast<uint32_t>(r);
  };
  return {side(page_width * t), side(page_height * t)};
}

Result<uint32_t> count_pdf_pages(const std::string& path) { return count_pdf_pages_in_helper(path); }

Result<std::vector<uint8_t>> render_pdf_page_image(const std::string& path, uint32_t page_index,
                                                   uint32_t target_pixels) {
  return render_pdf_page_in_helper(path, page_index, target_pixels);
}

}  // namespace vx
