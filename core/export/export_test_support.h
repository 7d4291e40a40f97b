// core/export/export_test_support.h: tiny books, stand-in renderers and the outside readers
// (qpdf, poppler, unzip, ImageMagick, epubcheck, rsvg-convert) that export tests check files with.
// Tests only.
#pragma once
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/wait.h>

#include "core/export/export.h"
#include "core/export/page_renderer.h"
#include "core/model/color.h"
#include "core/model/project.h"

namespace vx::testing {

// ---- Outside readers ----

struct Run {
  int exit_code = -1;
  std::string output;  // standard output and standard error together
};

// Runs a shell command and collects what it prints.
inline Run run_command(const std::string& command) {
  Run r;
  FILE* p = ::popen((command + " 2>&1").c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
  int status = ::pclose(p);
  r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

inline std::string shell_quoted(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

// A reader that is missing fails the test with its name: nothing is skipped silently.
#define VX_REQUIRE_TOOL(tool)                                                                   \
  do {                                                                                          \
    if (::vx::testing::run_command("command -v " tool).exit_code != 0)                          \
      FAIL() << tool " is not installed (scripts/setup installs it); this test checks its files " \
                "with it";                                                                      \
  } while (0)

// The pixel at (x, y) of a picture file as ImageMagick reads it: "r,g,b" or "r,g,b,a" (0..255).
inline std::string pixel_at(const std::filesystem::path& file, int x, int y) {
  std::string at = "p{" + std::to_string(x) + "," + std::to_string(y) + "}";
  std::string format;
  for (const char* c : {".r", ".g", ".b", ".a"})
    format += std::string(format.empty() ? "" : ",") + "%[fx:int(255*" + at + c + "+0.5)]";
  return run_command("identify -format '" + format + "' " + shell_quoted(file)).output;
}

// "name method date-time" of each entry, in archive order, as zipinfo lists them
// ("page-001.jpg stor 19800101.000000").
inline std::vector<std::string> zip_listing(const std::filesystem::path& zip) {
  std::vector<std::string> out;
  std::istringstream in(run_command("zipinfo -T " + shell_quoted(zip)).output);
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::vector<std::string> w{std::istream_iterator<std::string>(words), {}};
    // permissions, version, system, size, type, method, date-time, name
    if (w.size() == 8 && w[0].size() == 10) out.push_back(w[7] + " " + w[5] + " " + w[6]);
  }
  return out;
}

// Whether a pixel_at text is within `tolerance` of the colour on every channel (readers that
// resample or convert colour may be off by a step or two).
inline ::testing::AssertionResult pixel_near(const std::string& got, Rgba8 want, int tolerance = 2) {
  int v[4] = {-1, -1, -1, -1};
  std::sscanf(got.c_str(), "%d,%d,%d,%d", &v[0], &v[1], &v[2], &v[3]);
  int w[4] = {want.r, want.g, want.b, want.a};
  for (int i = 0; i < 4; ++i)
    if (std::abs(v[i] - w[i]) > tolerance)
      return ::testing::AssertionFailure() << "pixel " << got << " is not near " << w[0] << "," << w[1] << ","
                                           << w[2] << "," << w[3];
  return ::testing::AssertionSuccess();
}

// ---- Books ----

// A page of the given size in page units, with a paper colour and a name.
inline ComicPage make_page(double width, double height, std::string hex = "#3366CC", std::string name = "Page") {
  ComicPage p;
  p.id = Uuid::create();
  p.name = std::move(name);
  p.width = width;
  p.height = height;
  p.background_hex = std::move(hex);
  return p;
}

// An order for one format at 72 dpi (72 unless given).
inline ExportRequest export_request(const std::filesystem::path& path, ExportFormat format, uint32_t dpi = 72) {
  ExportRequest r;
  r.output_path = path;
  r.format = format;
  r.dpi = dpi;
  return r;
}

inline ComicProject make_book(std::vector<ComicPage> pages, std::string title = "Tiny Book") {
  ComicProject b;
  b.id = Uuid::create();
  b.title = std::move(title);
  b.pages = std::move(pages);
  return b;
}

// ---- Stand-in renderers ----

// Pages of the renderer's size, covered with their paper colour (opaque) unless transparent;
// a transparent page has a 2 x 2 opaque black square in its top-left corner and nothing else.
// Each call is counted; `fail_on_call` makes that call (from 1) fail with "Pixmap alloc failed".
struct FakeRenderers {
  int calls = 0;
  int fail_on_call = 0;
  std::vector<bool> transparent_flags;

  Result<PagePixmap> page(const ComicPage& page, uint32_t dpi, bool transparent) {
    ++calls;
    transparent_flags.push_back(transparent);
    if (calls == fail_on_call) return fail("Pixmap alloc failed");
    PageRasterSize size = page_raster_size(page, dpi);
    auto p = PagePixmap::create(size.width, size.height);
    if (!p) return fail("Pixmap alloc failed");
    if (transparent) {
      for (uint32_t y = 0; y < 2; ++y)
        for (uint32_t x = 0; x < 2; ++x) p->set_pixel_straight(x, y, {0, 0, 0, 255});
    } else {
      Rgba8 c = parse_hex_color(page.background_hex);
      c.a = 255;
      p->fill(c);
    }
    return std::move(*p);
  }

  ExportRenderers renderers() {
    ExportRenderers r;
    r.page = [this](const ComicPage& pg, uint32_t dpi, bool t) { return page(pg, dpi, t); };
    r.panel_crop = [this](const ComicPage& pg, const Uuid&, uint32_t dpi, bool t) { return page(pg, dpi, t); };
    auto solid = [](uint32_t w, uint32_t h, Rgba8 c) {
      auto p = PagePixmap::create(w, h);
      if (p) p->fill(c);
      return p;
    };
    r.paper = [solid](const ComicPage& pg, float, uint32_t w, uint32_t h) {
      Rgba8 c = parse_hex_color(pg.background_hex);
      c.a = 255;
      return solid(w, h, c);
    };
    r.drawing_layer = [solid](const ComicPage&, size_t, float, uint32_t w, uint32_t h) {
      return solid(w, h, {0, 0, 0, 0});
    };
    r.lettering = [solid](const ComicPage&, float, uint32_t w, uint32_t h) { return solid(w, h, {0, 0, 0, 0}); };
    return r;
  }
};

}  // namespace vx::testing
