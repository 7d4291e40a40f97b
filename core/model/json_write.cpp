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

// A key of the tables: printable ASCII without quote or backslash, written as it is.
static bool is_plain_key(std::string_view key) {
  for (char c : key)
    if (c < 0x20 || c == '"' || c == '\\' || static_cast<unsigned char>(c) >= 0x7F) return false;
  return true;
}

// [","] a line break, the indent, then `"key": ` when a key is given, or `close`: one append,
// as these pieces are most of the calls of a long book's text.
static void next_line(JsonWriter& w, bool comma, std::string_view key, char close = 0) {
  const size_t indent = w.first.size() * 2, at = w.out.size();
  const size_t n = size_t(comma) + 1 + indent + (key.empty() ? 0 : key.size() + 4) + (close ? 1 : 0);
  // Room for a fixed-size indent copy past the end (no call for the usual shallow indents).
  w.out.resize_and_overwrite(at + n + 32, [&](char* p, size_t) {
    char* q = p + at;
    if (comma) *q++ = ',';
    *q++ = '\n';
    if (indent <= 32) std::memset(q, ' ', 32);
    else std::memset(q, ' ', indent);
    q += indent;
    if (!key.empty()) {
      *q++ = '"';
      std::memcpy(q, key.data(), key.size());
      q += key.size();
      *q++ = '"';
      *q++ = ':';
      *q++ = ' ';
    }
    if (close) *q++ = close;
    return at + n;
  });
}

void json_begin_object(JsonWriter& w) {
  w.out += '{';
  w.first.push_back(1);
}

void json_key(JsonWriter& w, std::string_view key) {
  const bool comma = !w.first.back();
  w.first.back() = 0;
  if (!key.empty() && is_plain_key(key)) {
    next_line(w, comma, key);
  } else {
    next_line(w, comma, {});
    write_json(w, key);
    w.out += ": ";
  }
  w.key = key;
}

void json_end_object(JsonWriter& w) {
  bool empty = w.first.back();
  w.first.pop_back();
  if (empty) w.out += '}';
  else next_line(w, false, {}, '}');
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
  const bool comma = !w.first.back();
  w.first.back() = 0;
  next_line(w, comma, {});
}

void json_end_array(JsonWriter& w) {
  bool empty = w.first.back();
  w.first.pop_back();
  if (empty) w.out += ']';
  else next_line(w, false, {}, ']');
}

// Lays out shortest round-trip digits: plain notation for moderate exponents, else d.dddeN.
// Limits: `max_point` digits before the point, `min_kk` how small a plain fraction may be.
// Writes into `out` and returns the end. Numbers are most of a drawn book's text: no string
// is made per number, and every copy is of a fixed size (past the end of what counts), so none
// is a call; `out` therefore needs FLOAT_ROOM bytes and `sci` 48.
static constexpr size_t FLOAT_ROOM = 64;
static char* layout_float(const char* sci, const char* sci_end, int max_point, int min_kk, char* out) {
  const char* s = sci;
  if (*s == '-') *out++ = *s++;
  // The exponent ends the text: "e+07", "e-45", "e+308".
  const char* e = sci_end - 1;
  while (*e != 'e') --e;
  int exp = 0;
  for (const char* q = e + 2; q < sci_end; ++q) exp = exp * 10 + (*q - '0');
  if (e[1] == '-') exp = -exp;
  // At most 17 significant digits: "d" or "d.ddd".
  char digits[48];
  digits[0] = s[0];
  std::memcpy(digits + 1, s + 2, 24);
  const int length = s[1] == '.' ? int(e - s) - 1 : 1;
  const int kk = exp + 1;  // value is in [10^(kk-1), 10^kk)
  if (length <= kk && kk <= max_point) {
    std::memcpy(out, digits, 24);
    out += length;
    std::memset(out, '0', 16);
    out += kk - length;
    *out++ = '.';
    *out++ = '0';
  } else if (0 < kk && kk <= max_point) {
    std::memcpy(out, digits, 24);
    out += kk;
    *out++ = '.';
    std::memcpy(out, digits + kk, 24);
    out += length - kk;
  } else if (min_kk < kk && kk <= 0) {
    *out++ = '0';
    *out++ = '.';
    std::memset(out, '0', 8);
    out += -kk;
    std::memcpy(out, digits, 24);
    out += length;
  } else {
    *out++ = digits[0];
    if (length > 1) {
      *out++ = '.';
      std::memcpy(out, digits + 1, 24);
      out += length - 1;
    }
    *out++ = 'e';
    out = std::to_chars(out, out + 8, kk - 1).ptr;
  }
  return out;
}

// The JSON text of a finite number into `buf` (FLOAT_ROOM bytes); returns the end.
template <class F>
static char* format_float(F v, char* buf) {
  if (v == 0) {
    const bool minus = std::signbit(v);
    std::memcpy(buf, minus ? "-0.0" : "0.0", 4);
    return buf + (minus ? 4 : 3);
  }
  char sci[48] = {};
  auto res = std::to_chars(sci, sci + 40, v, std::chars_format::scientific);
  constexpr bool WIDE = sizeof(F) == sizeof(double);
  return layout_float(sci, res.ptr, WIDE ? 16 : 13, WIDE ? -5 : -6, buf);
}

// Straight into the text: room for any number, then cut to what was written.
template <class F>
static void append_float(std::string& out, F v) {
  const size_t at = out.size();
  out.resize_and_overwrite(at + FLOAT_ROOM, [&](char* p, size_t) { return size_t(format_float(v, p + at) - p); });
}

std::string format_json_f64(double v) {
  std::string out;
  append_float(out, v);
  return out;
}

std::string format_json_f32(float v) {
  std::string out;
  append_float(out, v);
  return out;
}

static void not_finite(JsonWriter& w) {
  if (w.error.empty())
    w.error = fmt::format("Could not write `{}`: the number is not finite", w.key);
  w.out += "null";
}

void write_json(JsonWriter& w, double v) {
  if (!std::isfinite(v)) return not_finite(w);
  append_float(w.out, v);
}

void write_json(JsonWriter& w, float v) {
  if (!std::isfinite(v)) return not_finite(w);
  append_float(w.out, v);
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
