/*
 * Builds a PDF front to back while noting the byte offset at which each object starts; finish()
 * turns those offsets into the cross-reference table. Text gathers in `out`, and drain() moves it
 * to the sink when there is one, so position() has to count both what was handed over and what
 * still waits. A streamed object needs begin_stream(), its pieces and end_stream() in that order,
 * with no other object between.
 */
#include "core/export/pdf_writer.h"

#include <charconv>

#include <fmt/format.h>

namespace vx {

PdfWriter PdfWriter::create() {
  PdfWriter w;
  // These 15 bytes put the first object at offset 15, so 0 is free to mean "not written".
  w.out = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
  return w;
}

// Hands what `out` holds to the sink, if there is one.
static void drain(PdfWriter& w) {
  if (!w.sink || w.out.empty()) return;
  if (w.sink_error.empty())
    if (Status ok = w.sink(w.out); !ok) w.sink_error = ok.error();
  // Counted even when the sink has failed, so positions stay consistent.
  w.written += w.out.size();
  w.out.clear();
}

static void begin(PdfWriter& w, uint32_t number) {
  if (w.offsets.size() <= number) w.offsets.resize(number + 1, 0);
  // Taken before the header is appended, as the table must point at the object's number.
  w.offsets[number] = w.position();
  w.out += fmt::format("{} 0 obj\n", number);
}

void PdfWriter::write_object(uint32_t number, std::string_view dict) {
  begin(*this, number);
  out += "<< ";
  out += dict;
  out += " >>\nendobj\n";
  drain(*this);
}

void PdfWriter::write_stream(uint32_t number, std::string_view dict, std::string_view data) {
  begin(*this, number);
  out += fmt::format("<< {} /Length {} >>\nstream\n", dict, data.size());
  drain(*this);
  stream_data(data);
  out += "\nendstream\nendobj\n";
  drain(*this);
}

void PdfWriter::begin_stream(uint32_t number, std::string_view dict, uint32_t length_number) {
  begin(*this, number);
  out += fmt::format("<< {} /Length {} 0 R >>\nstream\n", dict, length_number);
  drain(*this);
  // Just past "stream\n", so the length covers the data alone.
  stream_start_ = position();
}

void PdfWriter::stream_data(std::string_view data) {
  if (!sink) {
    out += data;
    return;
  }
  // Text still waiting in `out` has to reach the sink ahead of the data.
  drain(*this);
  if (sink_error.empty())
    if (Status ok = sink(data); !ok) sink_error = ok.error();
  written += data.size();
}

void PdfWriter::end_stream(uint32_t length_number) {
  // Measured before the closing newline is added: data from 1000 to 1250 gives 250.
  const size_t length = position() - stream_start_;
  out += "\nendstream\nendobj\n";
  begin(*this, length_number);
  out += fmt::format("{}\nendobj\n", length);
  drain(*this);
}

std::string PdfWriter::finish(uint32_t root) && {
  size_t xref = position();
  size_t count = std::max<size_t>(offsets.size(), 1);
  out += fmt::format("xref\n0 {}\n0000000000 65535 f \n", count);
  // Entries are 20 bytes each, as readers find them by multiplication. Unused numbers are marked
  // free.
  for (size_t i = 1; i < count; ++i)
    out += offsets[i] ? fmt::format("{:010} 00000 n \n", offsets[i]) : "0000000000 65535 f \n";
  out += fmt::format("trailer\n<< /Size {} /Root {} 0 R >>\nstartxref\n{}\n%%EOF\n", count, root, xref);
  drain(*this);
  // With a sink this is empty, and a failure of the last write shows in `sink_error`.
  return std::move(out);
}

std::string pdf_number(float v) {
  char buf[64];
  // 64 characters hold the longest fixed form of a float, so the error code is not looked at.
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  return std::string(buf, res.ptr);
}

}  // namespace vx
