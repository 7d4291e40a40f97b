/*
 * Checks page counting, rendering and sizing on small documents that cairo writes into a scratch
 * folder. Most tests go through the public calls, so the whole route from path to PNG bytes or
 * error text is covered. The size rules and the worker thread wrapper are called directly. Error
 * texts are compared word for word or by their prefix, so rewording one breaks a test here.
 */
#include "core/export/pdf_import.h"

#include <cairo-pdf.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace vx {
namespace {

std::filesystem::path temp_dir() {
  const char* base = std::getenv("VX_TEST_TMP");
  auto dir = std::filesystem::path(base ? base : "/tmp") / "pdf_import_test";
  std::filesystem::create_directories(dir);
  return dir;
}

// A PDF of `pages` pages of 612 x 792 points, each filled red on its left half.
std::string make_pdf(int pages) {
  // The name depends on the page count alone, so two calls with the same count write the same
  // file.
  auto file = (temp_dir() / ("doc" + std::to_string(pages) + ".pdf")).string();
  cairo_surface_t* s = cairo_pdf_surface_create(file.c_str(), 612, 792);
  cairo_t* cr = cairo_create(s);
  for (int i = 0; i < pages; ++i) {
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_rectangle(cr, 0, 0, 306, 792);
    cairo_fill(cr);
    cairo_show_page(cr);
  }
  cairo_destroy(cr);
  // Destroying the surface, after the context that refers to it, completes the file; before that
  // it can't be read back as a PDF.
  cairo_surface_destroy(s);
  return file;
}

TEST(PdfImport, CountsAndRendersPages) {
  auto file = make_pdf(3);
  EXPECT_EQ(*count_pdf_pages(file), 3u);
  // Page indexes start at 0, so this is the second page of three.
  auto png = render_pdf_page_image(file, 1, 1200);
  ASSERT_TRUE(png) << png.error();
  // The size fields read below end at byte 23.
  ASSERT_GT(png->size(), 24u);
  EXPECT_EQ(std::string(png->begin() + 1, png->begin() + 4), "PNG");
  // PNG header: width and height big-endian at offsets 16 and 20.
  auto be32 = [&](size_t at) {
    // 1200 is stored as 0, 0, 4, 176, and 4 * 256 + 176 = 1200.
    return uint32_t((*png)[at]) << 24 | uint32_t((*png)[at + 1]) << 16 | uint32_t((*png)[at + 2]) << 8 | (*png)[at + 3];
  };
  EXPECT_EQ(be32(16), 1200u);
  // 792 * 1200 / 612 = 1552.94, rounded to 1553.
  EXPECT_EQ(be32(20), 1553u);
  // Index 3 is one past the end; the message counts from 1 and so says page 4.
  EXPECT_EQ(render_pdf_page_image(file, 3, 1200).error(), "PDF page 4 out of bounds (total 3).");
}

TEST(PdfImport, Refusals) {
  auto missing = count_pdf_pages((temp_dir() / "missing.pdf").string());
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().starts_with("Failed to read PDF: ")) << missing.error();
  auto folder = count_pdf_pages(temp_dir().string());
  ASSERT_FALSE(folder);
  EXPECT_EQ(folder.error(), "Failed to read PDF: Is a directory");
  // A FIFO with no writer, and a device that never ends: refused before a byte is read.
  auto fifo = temp_dir() / "pipe.pdf";
  // mkfifo fails if the name exists, as it would after an earlier run.
  std::filesystem::remove(fifo);
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Opening the pipe for plain reading would block, and reading the device would not end, so a
  // missing check shows up as a hang or an exhausted budget.
  for (const std::string& path : {fifo.string(), std::string("/dev/zero")}) {
    EXPECT_EQ(count_pdf_pages(path).error(), "Failed to read PDF: not a regular file") << path;
    EXPECT_EQ(render_pdf_page_image(path, 0, 800).error(), "Failed to read PDF: not a regular file") << path;
  }
  auto text = temp_dir() / "text.pdf";
  // The temporary stream closes at the end of the statement, so the text is in the file before the
  // next call reads it.
  std::ofstream(text) << "just some text";
  auto bad = render_pdf_page_image(text.string(), 0, 800);
  ASSERT_FALSE(bad);
  EXPECT_TRUE(bad.error().starts_with("Invalid or password-protected PDF: ")) << bad.error();
}

TEST(PdfImport, AFaultInTheWorkerIsReportedInTheProgramsWords) {
  // The exception has to be caught on the worker itself: one that leaves a thread's function ends
  // the process.
  auto r = run_on_pdf_worker<uint32_t>([]() -> Result<uint32_t> { throw std::bad_alloc(); });
  EXPECT_EQ(r.error(), "PDF worker thread panicked");
  EXPECT_EQ(run_on_pdf_worker<uint32_t>([]() -> Result<uint32_t> { return 7u; }).value(), 7u);
}

TEST(PdfImport, RefusesAPagePictureTooLargeToDecode) {
  // 30000 points square: even at the smallest scale the picture would be 15000 x 15000.
  auto file = (temp_dir() / "huge.pdf").string();
  cairo_surface_t* s = cairo_pdf_surface_create(file.c_str(), 30000, 30000);
  cairo_surface_destroy(s);
  // 800 / 30000 is about 0.027, which is raised to the smallest scale 0.5, and 30000 * 0.5 =
  // 15000.
  auto png = render_pdf_page_image(file, 0, 800);
  ASSERT_FALSE(png);
  EXPECT_EQ(png.error(), "Stream alloc: a page picture of 15000 × 15000 pixels is too large");
}

TEST(PdfImport, RenderSizes) {
  struct Case {
    float w, h;
    uint32_t target, want_w, want_h;
  } cases[] = {{612, 792, 1200, 1200, 1553}, {612, 792, 100, 306, 396}, {612, 792, 5000, 2400, 3106},
               {20, 30, 256, 80, 120},       {10, 10, 256, 64, 64},     {5000, 3000, 2400, 2500, 1500}};
  for (auto c : cases) {
    auto s = pdf_render_size(c.w, c.h, c.target);
    EXPECT_EQ(s.width, c.want_w) << c.w << "x" << c.h << " @" << c.target;
    EXPECT_EQ(s.height, c.want_h) << c.w << "x" << c.h << " @" << c.target;
  }
}

}  // namespace
}  // namespace vx
