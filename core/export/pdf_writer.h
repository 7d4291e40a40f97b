// core/export/pdf_writer.h: a minimal PDF object writer (header, numbered objects, xref).
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/result.h"

namespace vx {

// Objects may be written in any order; numbers are the caller's. Without a sink the document
// grows in `out` and is handed out whole by `finish`; with one, every piece goes to the sink as
// it is written (the first failure is kept in `sink_error` and later pieces are dropped).
struct PdfWriter {
  std::string out;
  std::vector<size_t> offsets;  // by object number; 0 = not written
  std::function<Status(std::string_view)> sink;
  std::string sink_error;
  size_t written = 0;  // bytes handed to the sink

  static PdfWriter create();  // "%PDF-1.7" and a binary comment line
  // `dict` is the dictionary's body without the << >> brackets.
  void write_object(uint32_t number, std::string_view dict);
  // A stream object; /Length is added.
  void write_stream(uint32_t number, std::string_view dict, std::string_view data);
  // A stream object whose data comes in pieces: /Length refers to object `length_number`,
  // which end_stream() writes.
  void begin_stream(uint32_t number, std::string_view dict, uint32_t length_number);
  void stream_data(std::string_view data);
  void end_stream(uint32_t length_number);
  size_t position() const { return written + out.size(); }
  // Cross-reference table and trailer with /Root `root`.
  std::string finish(uint32_t root) &&;

 private:
  size_t stream_start_ = 0;
};

// A 32-bit value in the shortest decimal that reads back as the same value, without exponent,
// and without a decimal point for whole numbers ("595.2756", "612").
std::string pdf_number(float v);

}  // namespace vx
