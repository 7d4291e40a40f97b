// core/export/pdf_import.h: counting and rasterising the pages of a PDF document.
//
// Each call reads the whole file again, in the render helper process (render_worker.h) under
// its budget of time and memory, so a document that would keep the renderer busy for minutes
// is stopped and two calls share nothing.
#pragma once
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "core/model/result.h"

namespace vx {

// A larger document is refused before anything is allocated for it.
inline constexpr uint64_t MAX_PDF_FILE_BYTES = uint64_t{4} << 30;

// Errors: "Failed to read PDF: {reason}", "Invalid or password-protected PDF: {}", and
// "PDF worker thread panicked" when the work failed unexpectedly; the helper's texts for a
// document over the budget.
Result<uint32_t> count_pdf_pages(const std::string& path);

// PNG bytes of the page, about `target_pixels` wide (see pdf_render_size).
Result<std::vector<uint8_t>> render_pdf_page_image(const std::string& path, uint32_t page_index,
                                                   uint32_t target_pixels);

// The same work in this process, without a budget: what the helper runs.
Result<uint32_t> count_pdf_pages_in_process(const std::string& path);
Result<std::vector<uint8_t>> render_pdf_page_in_process(const std::string& path, uint32_t page_index,
                                                        uint32_t target_pixels);

// Runs the work on a fresh thread and waits for it; work that throws gives PDF_WORKER_FAULT.
inline constexpr const char* PDF_WORKER_FAULT = "PDF worker thread panicked";
template <class T, class F>
Result<T> run_on_pdf_worker(F work) {
  Result<T> result = fail(PDF_WORKER_FAULT);
  std::thread t([&] {
    try {
      result = work();
    } catch (...) {
      result = fail(PDF_WORKER_FAULT);
    }
  });
  t.join();
  return result;
}

struct PdfRenderSize {
  uint32_t width = 0, height = 0;
};
// The target is held to 256..2400 and the scale to 0.5..4; each side is at least 64.
PdfRenderSize pdf_render_size(float page_width, float page_height, uint32_t target_pixels);

}  // namespace vx
