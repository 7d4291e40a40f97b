// core/export/pdf_writer.h: a minimal PDF object writer (header, numbered objects, xref).
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vx {

// Objects may be written in any order; numbers are the caller's. The document grows in memory
// and is handed out whole by `finish`.
struct PdfWriter {
  std::string out;
  std::vector<size_t> offsets;  // by object number; 0 = not written

  static PdfWriter create();  // "%PDF-1.7" and a binary comment line
  // `dict` is the dictionary's body without the << >> brackets.
  void write_object(uint32_t number, std::string_view dict);
  // A stream object; /Length is added.
  void write_stream(uint32_t number, std::string_view dict, std::string_view data);
  // Cross-reference table and trailer with /Root `root`.
  std::string finish(uint32_t root) &&;
};

// A 32-bit value in the shortest decimal that reads back as the same value, without exponent,
// and without a decimal point for whole numbers ("595.2756", "612").
std::string pdf_number(float v);

}  // namespace vx
