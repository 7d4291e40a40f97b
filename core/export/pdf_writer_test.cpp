/*
 * Checks the number format against exact strings, and a small handwritten document against the
 * external qpdf tool, which must be installed.
 */
#include "core/export/pdf_writer.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace vx {
namespace {

TEST(PdfWriter, NumbersAreShortestWithoutExponent) {
  // The cast rounds to float first, so the shortest text has seven digits and not the sixteen of
  // the double.
  EXPECT_EQ(pdf_number(static_cast<float>(595.2755905511812)), "595.2756");
  EXPECT_EQ(pdf_number(static_cast<float>(841.8897637795276)), "841.8898");
  EXPECT_EQ(pdf_number(612.f), "612");
  // A general shortest format would choose 1e-05 here, and PDF numbers have no exponent.
  EXPECT_EQ(pdf_number(0.00001f), "0.00001");
}

TEST(PdfWriter, DocumentPassesQpdf) {
  PdfWriter w = PdfWriter::create();
  w.write_object(1, "/Type /Catalog /Pages 2 0 R");
  w.write_object(3, "/Type /Page /MediaBox [0 0 612 792] /Parent 2 0 R /Contents 4 0 R /Resources << >>");
  w.write_stream(4, "", "q Q");
  // Object 2 comes after 3 and 4, so the table's offsets are not in ascending order.
  w.write_object(2, "/Type /Pages /Kids [3 0 R] /Count 1");
  std::string pdf = std::move(w).finish(1);
  EXPECT_TRUE(pdf.starts_with("%PDF-1.7\n%"));
  const char* base = std::getenv("VX_TEST_TMP");
  auto dir = std::filesystem::path(base ? base : "/tmp");
  std::filesystem::create_directories(dir);
  auto file = dir / "pdf_writer_test.pdf";
  // The temporary stream closes here, so qpdf sees the complete file.
  std::ofstream(file, std::ios::binary) << pdf;
  std::string cmd = "qpdf --check '" + file.string() + "' > /dev/null 2>&1";
  // Asserted first, so that a missing tool is not mistaken for a broken document.
  ASSERT_EQ(std::system("command -v qpdf > /dev/null"), 0) << "qpdf is missing: run scripts/setup";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
}

}  // namespace
}  // namespace vx
