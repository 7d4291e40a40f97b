// core/export/render_worker.h: SVG drawings and PDF pages rendered in a helper process that can
// be stopped.
//
// librsvg and poppler cannot be interrupted from inside, and a few hundred bytes of drawing
// can keep them busy for minutes or ask for gigabytes. Each call here starts the helper program
// (vexlen-render), hands it the work over a socket and waits at most the budget's time for the
// answer; the helper limits its own address space and processor time before it reads a byte.
// A helper that overruns is killed and the call fails with a text saying why. Calls from any
// number of threads run side by side, each with a helper of its own.
#pragma once
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "core/export/decode_image.h"
#include "core/model/result.h"

namespace vx {

struct RenderBudget {
  std::chrono::milliseconds time{5000};  // wall clock, from the start of the helper
  // The helper's whole address space: the decoder's pixel limit in RGBA plus room for the
  // libraries themselves (and, per call, twice the size of the file or drawing it reads; 0:
  // no limit). Not applied in sanitizer builds, whose shadow memory needs more.
  uint64_t memory_bytes = RASTER_MAX_PIXELS * 4 + (uint64_t{1} << 30);
};

// The budget every call uses; tests shorten it.
RenderBudget render_budget();
void set_render_budget(RenderBudget budget);

// Where the helper program is: beside the running program, else where the build put it. Only a
// caller of the program's own can point elsewhere (tests); nothing outside the program decides
// which executable runs.
std::filesystem::path render_helper_path();
void set_render_helper_path(std::filesystem::path path);  // empty: the usual places

// decode_svg_image() in the helper. Besides its errors: "SVG: the drawing took more than {} s
// to draw and was stopped", "SVG: the drawing needed more memory than allowed and was stopped",
// "SVG: the picture renderer could not be started: {}".
Result<DecodedImage> decode_svg_in_helper(std::span<const uint8_t> bytes);

// count_pdf_pages_in_process() and render_pdf_page_in_process() (pdf_import.h) in the helper,
// with the same texts for overruns ("PDF page {n}: ..." for a page, "Failed to read PDF: ..."
// for the count).
Result<uint32_t> count_pdf_pages_in_helper(const std::string& path);
Result<std::vector<uint8_t>> render_pdf_page_in_helper(const std::string& path, uint32_t page_index,
                                                       uint32_t target_pixels);

// The helper program's body: reads one request from fd 0, answers on fd 1. argv[1] and argv[2]
// are the budget's seconds and address-space bytes (0: none).
int render_helper_main(int argc, char** argv);

}  // namespace vx
