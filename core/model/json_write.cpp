// The pretty writer: two-space indent, shortest round-trip numbers, bulk string copies.
#include "core/model/json.h"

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

void json_element(JsonWriter& w) {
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
static std::string layout_float(const char* sci, const char* sci_end, int max_point, int min_kk) {
  std::string_view s(sci, static_cast<size_t>(sci_end - sci));
  std::string out;
  if (s[0] == '-') {
    out += '-';
    s.remove_prefix(1);
  }
  size_t e = s.find('e');
  int exp = 0;
  std::from_chars(s.data() + e + 1 + (s[e + 1] == '+'), s.data() + s.size(), exp);
  std::string digits;
  for (size_t i = 0; i < e; ++i)
    if (s[i] != '.') digits += s[i];
  int length = static_cast<int>(digits.size());
  int kk = exp + 1;  // value is in [10^(kk-1), 10^kk)
  if (length <= kk && kk <= max_point) {
    out += digits;
    out.append(static_cast<size_t>(kk - length), '0');
    out += ".0";
  } else if (0 < kk && kk <= max_point) {
    out += digits.substr(0, static_cast<size_t>(kk));
    out += '.';
    out += digits.substr(static_cast<size_t>(kk));
  } else if (min_kk < kk && kk <= 0) {
    out += "0.";
    out.append(static_cast<size_t>(-kk), '0');
    out += digits;
  } else {
    out += digits[0];
    if (length > 1) {
      out += '.';
      out += digits.substr(1);
    }
    out += 'e';
    out += std::to_string(kk - 1);
  }
  return out;
}

std::string format_json_f64(double v) {
  if (v == 0) return std::signbit(v) ? "-0.0" : "0.0";
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  return layout_float(buf, res.ptr, 16, -5);
}

std::string format_json_f32(float v) {
  if (v == 0) return std::signbit(v) ? "-0.0" : "0.0";
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  return layout_float(buf, res.ptr, 13, -6);
}

static void not_finite(JsonWriter& w) {
  if (w.error.empty())
    w.error = fmt::format("Could not write `{}`: the number is not finite", w.key);
  w.out += "null";
}

void write_json(JsonWriter& w, double v) {
  if (!std::isfinite(v)) return not_finite(w);
  w.out += format_json_f64(v);
}

void write_json(JsonWriter& w, float v) {
  if (!std::isfinite(v)) return not_finite(w);
  w.out += format_json_f32(v);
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
