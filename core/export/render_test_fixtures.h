// core/export/render_test_fixtures.h: small hostile drawings for the tests of the render
// budget: each would keep its renderer busy for minutes.
#pragma once
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "core/export/render_worker.h"

namespace vx::testing {

// A short render budget while it lives, so that the hostile drawings are stopped soon.
struct ShortRenderBudget {
  RenderBudget saved = render_budget();
  explicit ShortRenderBudget(std::chrono::milliseconds time) {
    RenderBudget b = saved;
    b.time = time;
    set_render_budget(b);
  }
  ~ShortRenderBudget() { set_render_budget(saved); }
  ShortRenderBudget(const ShortRenderBudget&) = delete;
  ShortRenderBudget& operator=(const ShortRenderBudget&) = delete;
};

// A few hundred bytes whose filter visits every pixel's whole 601 x 601 neighbourhood.
inline const std::string HEAVY_SVG =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="2000" height="2000"><filter id="f" x="0" y="0" )"
    R"(width="1" height="1"><feMorphology operator="dilate" radius="300"/></filter>)"
    R"x(<rect width="2000" height="2000" fill="red" filter="url(#f)"/></svg>)x";

// One page whose form draws a form four times, twenty forms deep: 4^20 rectangles.
inline std::string write_nested_form_pdf(const std::filesystem::path& path) {
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Resources << /XObject << /X 5 0 R >> >> "
      "/Contents 4 0 R >>",
  };
  auto stream = [](std::string dict, std::string body) {
    return fmt::format("<< {} /Length {} >>\nstream\n{}\nendstream", dict, body.size(), body);
  };
  objects.push_back(stream("", "/X Do"));
  constexpr int DEPTH = 20;
  for (int i = 0; i < DEPTH; ++i) {
    const int self = static_cast<int>(objects.size()) + 1;
    std::string dict = "/Type /XObject /Subtype /Form /BBox [0 0 200 200]";
    if (i + 1 < DEPTH) dict += fmt::format(" /Resources << /XObject << /X {} 0 R >> >>", self + 1);
    objects.push_back(stream(dict, i + 1 < DEPTH ? "/X Do /X Do /X Do /X Do" : "10 10 50 50 re f"));
  }
  std::string pdf = "%PDF-1.4\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(pdf.size());
    pdf += fmt::format("{} 0 obj\n{}\nendobj\n", i + 1, objects[i]);
  }
  const size_t xref = pdf.size();
  pdf += fmt::format("xref\n0 {}\n0000000000 65535 f \n", objects.size() + 1);
  for (size_t at : offsets) pdf += fmt::format("{:010} 00000 n \n", at);
  pdf += fmt::format("trailer\n<< /Size {} /Root 1 0 R >>\nstartxref\n{}\n%%EOF\n", objects.size() + 1, xref);
  std::ofstream(path, std::ios::binary) << pdf;
  return path.string();
}

}  // namespace vx::testing
