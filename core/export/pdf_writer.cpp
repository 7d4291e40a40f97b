#include "core/export/pdf_writer.h"

#include <charconv>

#include <fmt/format.h>

namespace vx {

PdfWriter PdfWriter::create() {
  PdfWriter w;
  w.out = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
  return w;
}

static void begin(PdfWriter& w, uint32_t number) {
  if (w.offsets.size() <= number) w.offsets.resize(number + 1, 0);
  w.offsets[number] = w.out.size();
  w.out += fmt::format("{} 0 obj\n", number);
}

void PdfWriter::write_object(uint32_t number, std::string_view dict) {
  begin(*this, number);
  out += "<< ";
  out += dict;
  out += " >>\nendobj\n";
}

void PdfWriter::write_stream(uint32_t number, std::string_view dict, std::string_view data) {
  begin(*this, number);
  out += fmt::format("<< {} /Length {} >>\nstream\n", dict, data.size());
  out += data;
  out += "\nendstream\nendobj\n";
}

std::string PdfWriter::finish(uint32_t root) && {
  size_t xref = out.size();
  size_t count = std::max<size_t>(offsets.size(), 1);
  out += fmt::format("xref\n0 {}\n0000000000 65535 f \n", count);
  for (size_t i = 1; i < count; ++i)
    out += offsets[i] ? fmt::format("{:010} 00000 n \n", offsets[i]) : "0000000000 65535 f \n";
  out += fmt::format("trailer\n<< /Size {} /Root {} 0 R >>\nstartxref\n{}\n%%EOF\n", count, root, xref);
  return std::move(out);
}

std::string pdf_number(float v) {
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  return std::string(buf, res.ptr);
}

}  // namespace vx
