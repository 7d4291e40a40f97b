/*
 * Compares rendering in the helper process with rendering in this one, then drives the failure
 * paths: drawings that overrun the budget, a failed picture asked for again, and a helper that is
 * not there. Failures are matched as whole texts, so rewording a message breaks these tests.
 * Budget, helper path and picture cache are settings the calls share rather than arguments, so
 * each test sets up what it needs before its first call.
 */
#include "core/export/render_worker.h"

#include <cairo-pdf.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "core/export/pdf_import.h"
#include "core/export/picture_cache.h"
#include "core/export/render_test_fixtures.h"
#include "core/model/base64.h"

namespace vx {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// VX_TEST_TMP replaces /tmp as the parent. A folder left by an earlier run is reused, since
// create_directories() accepts one that exists.
std::filesystem::path temp_dir() {
  const char* base = std::getenv("VX_TEST_TMP");
  auto dir = std::filesystem::path(base ? base : "/tmp") / "render_worker_test";
  std::filesystem::create_directories(dir);
  return dir;
}


std::span<const uint8_t> bytes_of(std::string_view s) { return {reinterpret_cast<const uint8_t*>(s.data()), s.size()}; }

const std::string PLAIN_SVG =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="30"><rect x="5" y="5" width="20" )"
    R"(height="10" fill="#3060c0" fill-opacity="0.5"/><circle cx="30" cy="20" r="8" fill="red"/></svg>)";

std::string write_plain_pdf() {
  auto path = (temp_dir() / "plain.pdf").string();
  cairo_surface_t* s = cairo_pdf_surface_create(path.c_str(), 300, 200);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, 0.2, 0.4, 0.9);
  cairo_arc(cr, 150, 100, 60, 0, 6.2832);
  cairo_fill(cr);
  // The page is emitted and the file finished when the last reference to the surface goes, so both
  // destroys must come before the path is read.
  cairo_destroy(cr);
  cairo_surface_destroy(s);
  return path;
}

TEST(RenderHelper, DrawsPlainSvgAndPdfExactlyAsInProcess) {
  auto here = decode_svg_image(bytes_of(PLAIN_SVG));
  auto there = decode_svg_in_helper(bytes_of(PLAIN_SVG));
  ASSERT_TRUE(here) << here.error();
  ASSERT_TRUE(there) << there.error();
  EXPECT_EQ(*there, *here);
  EXPECT_EQ(decode_picture_bytes(bytes_of(PLAIN_SVG)).value(), *here);

  const std::string pdf = write_plain_pdf();
  EXPECT_EQ(count_pdf_pages(pdf).value(), count_pdf_pages_in_process(pdf).value());
  auto page = render_pdf_page_image(pdf, 0, 600);
  ASSERT_TRUE(page) << page.error();
  EXPECT_EQ(*page, render_pdf_page_in_process(pdf, 0, 600).value());
  // The helper's own errors come back word for word.
  EXPECT_EQ(decode_svg_in_helper(bytes_of("<svg")).error(), decode_svg_image(bytes_of("<svg")).error());
  // The index counts from 0 and the message from 1: index 5 is reported as page 6.
  EXPECT_EQ(render_pdf_page_image(pdf, 5, 600).error(), "PDF page 6 out of bounds (total 1).");
}

TEST(RenderHelper, HostileDrawingsAreStoppedWithinTheBudget) {
  testing::ShortRenderBudget budget(1500ms);
  const std::string pdf = testing::write_nested_form_pdf(temp_dir() / "nested_forms.pdf");
  // Counting must succeed under the same short budget, so that only drawing the page can overrun
  // below.
  ASSERT_EQ(count_pdf_pages(pdf).value(), 1u);
  struct Case {
    const char* name;
    std::function<std::string()> run;
    std::string error;
  } cases[] = {
      {"svg", [] { return decode_svg_in_helper(bytes_of(testing::HEAVY_SVG)).error(); },
       "SVG: the drawing took more than 1.5 s to draw and was stopped"},
      {"pdf", [&] { return render_pdf_page_image(pdf, 0, 360).error(); },
       "PDF page 1: the page took more than 1.5 s to draw and was stopped"},
  };
  for (const Case& c : cases) {
    const auto start = Clock::now();
    EXPECT_EQ(c.run(), c.error) << c.name;
    // Two seconds of slack cover starting and stopping the helper; the bound still shows that the
    // call does not wait for the drawing to end.
    EXPECT_LT(Clock::now() - start, 1500ms + 2s) << c.name;
  }
}

TEST(RenderHelper, AHostilePictureIsDecodedOnceAndItsReasonKept) {
  testing::ShortRenderBudget budget(1000ms);
  clear_picture_cache();
  SharedText picture(base64_encode(std::string_view(testing::HEAVY_SVG)));
  // Misses are compared as a difference, so those of earlier tests do not count.
  const auto before = picture_cache_stats();
  // Two threads at once, then again at another opacity: one decode among them.
  Result<std::shared_ptr<const PagePixmap>> first = fail(""), second = fail("");
  // The thread writes only second, which is read after join(), so the two results need no lock.
  std::thread other([&] { second = cached_picture_or_reason(picture, PictureText::Base64); });
  first = cached_picture_or_reason(picture, PictureText::Base64);
  other.join();
  const auto start = Clock::now();
  auto third = cached_picture_or_reason(picture, PictureText::Base64, 0.5f);
  // Half the budget: a third call that decoded again would run for the full 1000 ms and fail here.
  EXPECT_LT(Clock::now() - start, 500ms);
  for (const auto* r : {&first, &second, &third}) {
    ASSERT_FALSE(*r);
    EXPECT_EQ(r->error(), "SVG: the drawing took more than 1 s to draw and was stopped");
  }
  EXPECT_EQ(picture_cache_stats().misses - before.misses, 1u);
  EXPECT_EQ(cached_picture(picture, PictureText::Base64), nullptr);
}

TEST(RenderHelper, AMissingHelperIsSaidSo) {
  set_render_helper_path("/nonexistent/vexlen-render");
  auto r = decode_svg_in_helper(bytes_of(PLAIN_SVG));
  // Restored before the assertions, because a failing ASSERT_FALSE returns at once and would leave
  // later tests with the wrong path.
  set_render_helper_path({});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(),
            "SVG: the picture renderer could not be started: No such file or directory (/nonexistent/vexlen-render)");
}

}  // namespace
}  // namespace vx
