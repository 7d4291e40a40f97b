// The pretty writer: two-space indent, shortest round-trip numbers, bulk string copies.
#include "core/model/json.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace vx {

// ---- Writer ----

static void newline_indent(JsonWriter& w) {
  w.out += '\n';
  w.out.append(w.first.size() * 2, ' ');
}

void json_begin_object(JsonWriter& w) {
  w.out += '{';
  w.first.push_back(1);
}

void json_key(JsonWriter& w, std::string_view key) {
  if (!w.first.back()) w.out += ',';
  w.first.back() = 0;
  newline_indent(w);
  write_json(w, key);
  w.out += ": ";
  w.key = key;
}

void json_end_object(JsonWriter& w) {
  bool empty = w.first.back();
  w.first.pop_back();
  if (!empty) newline_indent(w);
  w.out += '}';
}

void json_begin_array(JsonWriter& w) {
  w.out += '[';
  w.first.push_back(1);
}

void json_flush(JsonWriter& w) {
  if (w.sink && !w.sink_refused && !w.out.empty() && !w.sink(w.out)) w.sink_refused = true;
  if (w.sink) w.out.clear();
}

void json_element(JsonWriter& w) {
  if (w.sink && w.out.size() >= JSON_SINK_BYTES) json_flush(w);
  if (!w.first.back()) w.out += ',';
  w.first.back() = 0;
  newline_indent(w);
}

void json_end_array(JsonWriter& w) {
  bool empty = w.first.back();
  w.first.pop_back();
  if (!empty) newline_indent(w);
  w.out += ']';
}

// Lays out shortest round-trip digits: plain notation for moderate exponents, else d.dddeN.
// Limits: `max_point` digits before the point, `min_kk` how small a plain fraction may be.
// Writes into `out` (room for 64 bytes) and returns the end: numbers are most of a drawn
// book's text, so no string is made per number.
static char* layout_float(const char* sci, const char* sci_end, int max_point, int min_kk, char* out) {
  const char* s = sci;
  if (*s == '-') *out++ = *s++;
  const char* e = static_cast<const char*>(std::memchr(s, 'e', static_cast<size_t>(sci_end - s)));
  int exp = 0;
  std::from_chars(e + 1 + (e[1] == '+'), sci_end, exp);
  char digits[24];
  int length = 0;
  for (const char* q = s; q < e; ++q)
    if (*q != '.') digits[length++] = *q;
  int kk = exp + 1;  // value is in [10^(kk-1), 10^kk)
  if (length <= kk && kk <= max_point) {
    out = std::copy_n(digits, length, out);
    out = std::fill_n(out, kk - length, '0');
    *out++ = '.';
    *out++ = '0';
  } else if (0 < kk && kk <= max_point) {
    out = std::copy_n(digits, kk, out);
    *out++ = '.';
    out = std::copy_n(digits + kk, length - kk, out);
  } else if (min_kk < kk && kk <= 0) {
    *out++ = '0';
    *out++ = '.';
    out = std::fill_n(out, -kk, '0');
    out = std::copy_n(digits, length, out);
  } else {
    *out++ = digits[0];
    if (length > 1) {
      *out++ = '.';
      out = std::copy_n(digits + 1, length - 1, out);
    }
    *out++ = 'e';
    out = std::to_chars(out, out + 8, kk - 1).ptr;
  }
  return out;
}

// The JSON text of a finite number into `buf` (64 bytes); returns the end.
template <class F>
static char* format_float(F v, char* buf) {
  if (v == 0) {
    const char* zero = std::signbit(v) ? "-0.0" : "0.0";
    return std::copy_n(zero, std::strlen(zero), buf);
  }
  char sci[48];
  auto res = std::to_chars(sci, sci + sizeof sci, v, std::chars_format::scientific);
  constexpr bool WIDE = sizeof(F) == sizeof(double);
  return layout_float(sci, res.ptr, WIDE ? 16 : 13, WIDE ? -5 : -6, buf);
}

std::string format_json_f64(double v) {
  char buf[64];
  return std::string(buf, format_float(v, buf));
}

std::string format_json_f32(float v) {
  char buf[64];
  return std::string(buf, format_float(v, buf));
}

static void not_finite(JsonWriter& w) {
  if (w.error.empty())
    w.error = fmt::format("Could not write `{}`: the number is not finite", w.key);
  w.out += "null";
}

void write_json(JsonWriter& w, double v) {
  if (!std::isfinite(v)) return not_finite(w);
  char buf[64];
  w.out.append(buf, format_float(v, buf));
}

void write_json(JsonWriter& w, float v) {
  if (!std::isfinite(v)) return not_finite(w);
  char buf[64];
  w.out.append(buf, format_float(v, buf));
}

template <class I>
static void write_integer(JsonWriter& w, I v) {
  char buf[24];
  auto res = std::to_chars(buf, buf + sizeof buf, v);
  w.out.append(buf, res.ptr);
}

void write_json(JsonWriter& w, int32_t v) { write_integer(w, v); }
void write_json(JsonWriter& w, uint32_t v) { write_integer(w, v); }
void write_json(JsonWriter& w, uint64_t v) { write_integer(w, v); }
void write_json(JsonWriter& w, bool v) { w.out += v ? "true" : "false"; }
void json_write_null(JsonWriter& w) { w.out += "null"; }

static inline bool word_needs_escape(uint64_t v) {
  constexpr uint64_t ONES = 0x0101010101010101ull, HIGHS = 0x8080808080808080ull;
  uint64_t quote = v ^ (ONES * '"'), slash = v ^ (ONES * '\\');
  uint64_t has_quote = (quote - ONES) & ~quote;
  uint64_t has_slash = (slash - ONES) & ~slash;
  uint64_t has_control = (v - ONES * 0x20) & ~v;
  return (has_quote | has_slash | has_control) & HIGHS;
}

void write_json(JsonWriter& w, std::string_view v) {
  w.out += '"';
  const char* p = v.data();
  const char* end = p + v.size();
  while (p < end) {
    const char* run = p;
#ifdef __SSE2__
    {
      const __m128i quote = _mm_set1_epi8('"'), slash = _mm_set1_epi8('\\');
      const __m128i bias = _mm_set1_epi8(static_cast<char>(0x80));
      const __m128i space = _mm_set1_epi8(static_cast<char>(0x20 ^ 0x80));
      while (end - p >= 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // Unsigned "below 0x20" via a biased signed compare; non-ASCII needs no escape.
        __m128i control = _mm_cmplt_epi8(_mm_xor_si128(v, bias), space);
        __m128i special = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, slash)), control);
        if (_mm_movemask_epi8(special)) break;
        p += 16;
      }
    }
#endif
    while (end - p >= 8) {
      uint64_t word;
      std::memcpy(&word, p, 8);
      if (word_needs_escape(word)) break;
      p += 8;
    }
    while (p < end) {
      auto c = static_cast<unsigned char>(*p);
      if (c == '"' || c == '\\' || c < 0x20) break;
      ++p;
    }
    w.out.append(run, static_cast<size_t>(p - run));
    if (p >= end) break;
    auto c = static_cast<unsigned char>(*p++);
    switch (c) {
      case '"': w.out += "\\\""; break;
      case '\\': w.out += "\\\\"; break;
      case '\b': w.out += "\\b"; break;
      case '\f': w.out += "\\f"; break;
      case '\n': w.out += "\\n"; break;
      case '\r': w.out += "\\r"; break;
      case '\t': w.out += "\\t"; break;
      default: w.out += fmt::format("\\u{:04x}", c);
    }
  }
  w.out += '"';
}

void write_json(JsonWriter& w, const Uuid& v) { write_json(w, std::string_view(v.to_string())); }
void write_json(JsonWriter& w, const Timestamp& v) { write_json(w, std::string_view(format_rfc3339(v))); }

}  // namespace vx
