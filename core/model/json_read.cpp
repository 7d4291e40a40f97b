// The reader: positions, strings, numbers, sequences and objects, and the value readers.
#include "core/model/json.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <fast_float/fast_float.h>

namespace vx {

// ---- Positions and errors ----

bool json_fail_at(JsonReader& r, const char* at, std::string_view text) {
  // The first error wins. Callers pass a failure up by returning false, and a report made on the
  // way must not replace the message nearest the cause.
  if (!r.error.empty()) return false;
  size_t line = 1;
  const char* line_start = r.begin;
  // memchr jumps from newline to newline and the loop's own increment steps past the one just
  // found. Only newlines before `at` count, so an error on a newline belongs to the line it ends.
  for (const char* q = r.begin; q < at; ++q) {
    q = static_cast<const char*>(std::memchr(q, '\n', static_cast<size_t>(at - q)));
    if (!q) break;
    ++line;
    line_start = q + 1;
  }
  r.error = fmt::format("{} at line {} column {}", text, line, at - line_start);
  return false;
}

bool json_enter(JsonReader& r) {
  // The budget drops before the test, so a remaining_depth of 3 admits two open containers and
  // refuses the third. A refused level is not given back, since the error ends the read.
  if (--r.remaining_depth <= 0) return json_fail_peek(r, "recursion limit exceeded");
  // Steps over the opening bracket without looking at it; the caller must already have peeked it.
  ++r.p;
  return true;
}

bool json_colon(JsonReader& r) {
  char c = json_peek(r);
  if (c == ':') {
    ++r.p;
    return true;
  }
  return json_fail_peek(r, c ? "expected `:`" : "EOF while parsing an object");
}

static bool parse_ident(JsonReader& r, std::string_view word) {
  // Compares byte by byte, so on a mismatch the position stays on the offending byte. What follows
  // the word is left for the next reading step to judge.
  for (char w : word) {
    if (r.p >= r.end) return json_fail_peek(r, "EOF while parsing a value");
    if (*r.p != w) return json_fail_peek(r, "expected ident");
    ++r.p;
  }
  return true;
}

// ---- Strings ----

// True when any byte of the 8-byte word is '"', '\\', below 0x20 or above 0x7F.
static inline bool word_needs_care(uint64_t v) {
  constexpr uint64_t ONES = 0x0101010101010101ull, HIGHS = 0x8080808080808080ull;
  // The XOR turns a byte equal to the wanted character into zero, and subtracting one from a zero
  // byte sets its high bit. The `& ~` below drops bytes whose high bit was set beforehand.
  uint64_t quote = v ^ (ONES * '"'), slash = v ^ (ONES * '\\');
  uint64_t has_quote = (quote - ONES) & ~quote;
  uint64_t has_slash = (slash - ONES) & ~slash;
  // A byte below 0x20 wraps and gets its high bit: 0x1F - 0x20 leaves 0xFF. A borrow can mark the
  // next higher byte wrongly, but only when a lower byte matched already, so the yes or no answer
  // stays right.
  uint64_t has_control = (v - ONES * 0x20) & ~v;
  return ((has_quote | has_slash | has_control) & HIGHS) | (v & HIGHS);
}

// Length of a valid UTF-8 sequence at p (at most `left` bytes), or 0.
static size_t utf8_sequence(const unsigned char* p, size_t left) {
  unsigned char c = p[0];
  size_t n;
  uint32_t cp;
  // 0xC0 and 0xC1 are left out because they could only encode values below 0x80, which take one
  // byte. Lead bytes above 0xF4 would pass 0x10FFFF.
  if (c >= 0xC2 && c <= 0xDF) n = 2, cp = c & 0x1F;
  else if (c >= 0xE0 && c <= 0xEF) n = 3, cp = c & 0x0F;
  else if (c >= 0xF0 && c <= 0xF4) n = 4, cp = c & 0x07;
  else return 0;
  // Checked before the continuation bytes are touched, so a sequence cut off by the end of input
  // gives 0 and is not read past.
  if (left < n) return 0;
  for (size_t k = 1; k < n; ++k) {
    if ((p[k] & 0xC0) != 0x80) return 0;
    cp = cp << 6 | (p[k] & 0x3F);
  }
  // Refuses overlong forms, surrogates and values past the Unicode range. E0 80 AF decodes to
  // 0x2F, below 0x800, and ED A0 80 to 0xD800. Two-byte forms need no test, as the lead 0xC2
  // already gives at least 0x80.
  if ((n == 3 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)))
    return 0;
  return n;
}

static void append_utf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | cp >> 6);
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | cp >> 12);
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | cp >> 18);
    out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

static bool parse_hex4(JsonReader& r, uint32_t& out) {
  out = 0;
  for (int k = 0; k < 4; ++k) {
    if (r.p >= r.end) return json_fail_peek(r, "EOF while parsing a string");
    char c = *r.p;
    int v = (c >= '0' && c <= '9') ? c - '0' : (c >= 'a' && c <= 'f') ? c - 'a' + 10 : (c >= 'A' && c <= 'F') ? c - 'A' + 10 : -1;
    if (v < 0) return json_fail_peek(r, "invalid escape");
    // Each digit shifts the earlier ones up four bits, so "00e9" gives 0xE9.
    out = out << 4 | static_cast<uint32_t>(v);
    ++r.p;
  }
  return true;
}

// Must be entered with the position on the opening quote, which is skipped unchecked. On success
// the position is past the closing quote; on failure `out` may hold the part decoded so far.
bool json_parse_string(JsonReader& r, std::string& out) {
  ++r.p;  // the opening quote
  out.clear();
  for (;;) {
    const char* run = r.p;
    // Plain bytes go in whole runs: sixteen or eight at a time, then one by one up to the next
    // special byte.
#ifdef __SSE2__
    {
      const __m128i quote = _mm_set1_epi8('"'), slash = _mm_set1_epi8('\\'), space = _mm_set1_epi8(0x20);
      // The length test keeps the 16-byte load inside the input. A block with any special byte is
      // left whole to the narrower loops below, which find the exact spot.
      while (r.end - r.p >= 16) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r.p));
        // Signed compare: bytes from 0x80 count as below 0x20, so non-ASCII stops the run too.
        __m128i special = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(v, quote), _mm_cmpeq_epi8(v, slash)),
                                       _mm_cmplt_epi8(v, space));
        if (_mm_movemask_epi8(special)) break;
        r.p += 16;
      }
    }
#endif
    while (r.end - r.p >= 8) {
      uint64_t v;
      // memcpy reads the word at any alignment.
      std::memcpy(&v, r.p, 8);
      if (word_needs_care(v)) break;
      r.p += 8;
    }
    while (r.p < r.end) {
      auto c = static_cast<unsigned char>(*r.p);
      // Must stop on the same byte classes as the block tests above. If it let one through, the
      // code after the run would not see it.
      if (c == '"' || c == '\\' || c < 0x20 || c >= 0x80) break;
      ++r.p;
    }
    out.append(run, static_cast<size_t>(r.p - run));
    if (r.p >= r.end) return json_fail_at(r, r.end, "EOF while parsing a string");
    auto c = static_cast<unsigned char>(*r.p);
    if (c == '"') {
      ++r.p;
      return true;
    }
    if (c >= 0x80) {
      // One multi-byte character is checked and copied, then the loop returns to the fast run for
      // what follows.
      size_t n = utf8_sequence(reinterpret_cast<const unsigned char*>(r.p), static_cast<size_t>(r.end - r.p));
      if (!n) return json_fail_peek(r, "invalid UTF-8 in string");
      out.append(r.p, n);
      r.p += n;
      continue;
    }
    if (c < 0x20) {
      ++r.p;
      return json_fail_here(r, "control character (\\u0000-\\u001F) found while parsing a string");
    }
    // A backslash escape.
    ++r.p;
    if (r.p >= r.end) return json_fail_peek(r, "EOF while parsing a string");
    char e = *r.p++;
    switch (e) {
      case '"': out += '"'; break;
      case '\\': out += '\\'; break;
      case '/': out += '/'; break;
      case 'b': out += '\b'; break;
      case 'f': out += '\f'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case 't': out += '\t'; break;
      case 'u': {
        uint32_t cp;
        if (!parse_hex4(r, cp)) return false;
        // The low half of a pair cannot come first; only a high half may open one.
        if (cp >= 0xDC00 && cp <= 0xDFFF) return json_fail_here(r, "lone leading surrogate in hex escape");
        if (cp >= 0xD800 && cp <= 0xDBFF) {
          if (r.end - r.p < 2 || r.p[0] != '\\' || r.p[1] != 'u')
            return json_fail_here(r, "unexpected end of hex escape");
          r.p += 2;
          uint32_t lo;
          if (!parse_hex4(r, lo)) return false;
          if (lo < 0xDC00 || lo > 0xDFFF) return json_fail_here(r, "lone leading surrogate in hex escape");
          cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
        }
        append_utf8(out, cp);
        break;
      }
      default:
        return json_fail_here(r, "invalid escape");
    }
  }
}

// ---- Numbers ----

// Scans a number and reads its integer value; a fraction or exponent is left to the caller
// (kind Float, `text` set), which reads it at the precision it wants.
static bool scan_number(JsonReader& r, JsonNumber& out) {
  const char* start = r.p;
  bool negative = false;
  if (r.p < r.end && *r.p == '-') {
    negative = true;
    ++r.p;
  }
  auto digit = [&] { return r.p < r.end && *r.p >= '0' && *r.p <= '9'; };
  if (!digit()) return json_fail_peek(r, r.p < r.end ? "invalid number" : "EOF while parsing a value");
  // A leading zero must stand alone: "0" and "0.5" pass, "01" fails.
  if (*r.p == '0') {
    ++r.p;
    if (digit()) return json_fail_peek(r, "invalid number");
  } else {
    while (digit()) ++r.p;
  }
  bool is_float = false;
  if (r.p < r.end && *r.p == '.') {
    is_float = true;
    ++r.p;
    if (!digit()) return json_fail_peek(r, r.p < r.end ? "invalid number" : "EOF while parsing a value");
    while (digit()) ++r.p;
  }
  if (r.p < r.end && (*r.p == 'e' || *r.p == 'E')) {
    is_float = true;
    ++r.p;
    if (r.p < r.end && (*r.p == '+' || *r.p == '-')) ++r.p;
    if (!digit()) return json_fail_peek(r, r.p < r.end ? "invalid number" : "EOF while parsing a value");
    while (digit()) ++r.p;
  }
  // A view into the input, not a copy, so it is valid only as long as the reader's buffer. It is
  // set for integers too.
  out.text = std::string_view(start, static_cast<size_t>(r.p - start));
  if (!is_float) {
    // `negative` counts as 0 or 1 here and skips the minus sign, which from_chars does not accept
    // for an unsigned type.
    const char* digits = start + negative;
    uint64_t u;
    auto [ptr, ec] = std::from_chars(digits, r.p, u);
    if (ec == std::errc() && ptr == r.p) {
      if (!negative || u == 0) {  // "-0" is the integer 0, for unsigned keys too
        out.kind = JsonNumber::Kind::Unsigned;
        out.u = u;
        return true;
      }
      if (u <= uint64_t{1} << 63) {
        out.kind = JsonNumber::Kind::Signed;
        // 2^63 has no positive int64_t counterpart, so negating it would overflow;
        // -9223372036854775808 is therefore mapped directly. One further down falls through to
        // Float.
        out.i = u == uint64_t{1} << 63 ? INT64_MIN : -static_cast<int64_t>(u);
        return true;
      }
    }
    // Too large for a 64-bit integer: read as a float, as the integer reading would overflow.
  }
  // `f` is not filled in here. Whoever gets this kind must convert `text` before using the value.
  out.kind = JsonNumber::Kind::Float;
  return true;
}

// The nearest double to the scanned text; underflow gives 0 or a subnormal.
static bool read_float_text(JsonReader& r, JsonNumber& n) {
  // scan_number has already checked the syntax, so only the size matters: 1e400 becomes infinity
  // and is refused, while 1e-400 becomes 0 and is accepted.
  fast_float::from_chars(n.text.data(), n.text.data() + n.text.size(), n.f);
  if (std::isinf(n.f)) return json_fail_here(r, "number out of range");  // the text has digits only
  return true;
}

// Always settles a float as a double. The float reader calls scan_number directly instead, to
// avoid rounding twice.
bool json_parse_number(JsonReader& r, JsonNumber& out) {
  if (!scan_number(r, out)) return false;
  return out.kind != JsonNumber::Kind::Float || read_float_text(r, out);
}

// Rust-like display: shortest round-trip digits in plain notation, ".0" added to whole values.
static std::string plain_float(double v) {
  char buf[64];
  // Without a precision, to_chars writes the shortest digits that read back to the same double,
  // which fits easily in the buffer. The value must be finite, since the code below relies on
  // finding an 'e'.
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  std::string sci(buf, res.ptr);
  bool neg = sci[0] == '-';
  if (neg) sci.erase(0, 1);
  size_t e = sci.find('e');
  int exp = std::atoi(sci.c_str() + e + 1);
  std::string digits;
  for (size_t i = 0; i < e; ++i)
    if (sci[i] != '.') digits += sci[i];
  std::string s;
  int point = exp + 1;  // digits before the decimal point
  if (point <= 0) {
    // 1.25e-03 has digits "125" and point -2, which gives "0." + "00" + "125" = 0.00125.
    s = "0." + std::string(static_cast<size_t>(-point), '0') + digits;
  } else if (static_cast<size_t>(point) >= digits.size()) {
    // 1.5e+03 has digits "15" and point 4, so two zeros are added: 1500.0. Zero has digits "0" and
    // point 1 and prints as 0.0.
    s = digits + std::string(static_cast<size_t>(point) - digits.size(), '0') + ".0";
  } else {
    // 1.25e+01 has digits "125" and point 2, so it splits into 12.5.
    s = digits.substr(0, static_cast<size_t>(point)) + "." + digits.substr(static_cast<size_t>(point));
  }
  return neg ? "-" + s : s;
}

// For the Float kind this reads `f`, so read_float_text must have run on the number first.
std::string json_describe_number(const JsonNumber& n) {
  switch (n.kind) {
    case JsonNumber::Kind::Unsigned: return fmt::format("integer `{}`", n.u);
    case JsonNumber::Kind::Signed: return fmt::format("integer `{}`", n.i);
    case JsonNumber::Kind::Float: return fmt::format("floating point `{}`", plain_float(n.f));
  }
  return {};
}

// ---- Invalid type ----

// The string as the error texts quote it: escaped like a debug print.
static std::string quote_debug(std::string_view s) {
  std::string q = "\"";
  for (unsigned char c : s) {
    switch (c) {
      case '"': q += "\\\""; break;
      case '\\': q += "\\\\"; break;
      case '\n': q += "\\n"; break;
      case '\r': q += "\\r"; break;
      case '\t': q += "\\t"; break;
      case '\0': q += "\\0"; break;
      default:
        if (c < 0x20 || c == 0x7F) q += fmt::format("\\u{{{:x}}}", c);
        else q += static_cast<char>(c);
    }
  }
  return q + "\"";
}

// Always returns false. It reads a scalar to its end so the message can show the value, as in
// "invalid type: integer `12`, expected a boolean". If the scalar is itself malformed, that syntax
// error is reported instead.
bool json_invalid_type(JsonReader& r, std::string_view expected) {
  std::string found;
  char c = json_peek(r);
  switch (c) {
    case 'n':
      if (!parse_ident(r, "null")) return false;
      found = "null";
      break;
    case 't':
      if (!parse_ident(r, "true")) return false;
      found = "boolean `true`";
      break;
    case 'f':
      if (!parse_ident(r, "false")) return false;
      found = "boolean `false`";
      break;
    case '"': {
      std::string s;
      if (!json_parse_string(r, s)) return false;
      found = "string " + quote_debug(s);
      break;
    }
    // Containers are named by their opening bracket alone; their content is not read.
    case '[': found = "sequence"; break;
    case '{': found = "map"; break;
    case '\0': return json_fail_peek(r, "EOF while parsing a value");
    default: {
      if (c != '-' && (c < '0' || c > '9')) return json_fail_peek(r, "expected value");
      JsonNumber n;
      if (!json_parse_number(r, n)) return false;
      found = json_describe_number(n);
    }
  }
  return json_fail_here(r, fmt::format("invalid type: {}, expected {}", found, expected));
}

// ---- Sequences and objects ----

bool json_next_element(JsonReader& r, bool& first) {
  char c = json_peek(r);
  // False means either the end of the list or a failure, so callers must look at r.error to tell
  // them apart. The `]` is left for the caller to consume.
  if (c == ']') return false;
  if (!first) {
    if (c == '\0') return json_fail_peek(r, "EOF while parsing a list");
    if (c != ',') return json_fail_peek(r, "expected `,` or `]`");
    ++r.p;
    c = json_peek(r);
    if (c == ']') return json_fail_peek(r, "trailing comma");
  }
  if (c == '\0') return json_fail_peek(r, "EOF while parsing a value");
  first = false;
  return true;
}

// For a caller that expects no more elements: whatever is not `]` is an error.
bool json_end_array(JsonReader& r) {
  char c = json_peek(r);
  if (c == ']') {
    ++r.p;
    return true;
  }
  if (c == ',') {
    ++r.p;
    // With the comma consumed, the next byte picks the message: after two elements, "[1,2,]" has a
    // trailing comma and "[1,2,3]" has trailing characters.
    return json_fail_peek(r, json_peek(r) == ']' ? "trailing comma" : "trailing characters");
  }
  return json_fail_peek(r, c ? "trailing characters" : "EOF while parsing a list");
}

// As with json_next_element, false is the end or a failure and the `}` stays unread. On success
// the position is just after the key, and json_colon comes next.
bool json_next_key(JsonReader& r, bool& first, std::string& key) {
  char c = json_peek(r);
  if (c == '}') return false;
  if (c == '\0') return json_fail_peek(r, "EOF while parsing an object");
  if (!first) {
    if (c != ',') return json_fail_peek(r, "expected `,` or `}`");
    ++r.p;
    c = json_peek(r);
  }
  first = false;
  if (c == '"') return json_parse_string(r, key);
  if (c == '}') return json_fail_peek(r, "trailing comma");
  return json_fail_peek(r, c ? "key must be a string" : "EOF while parsing a value");
}

bool json_end_object(JsonReader& r) {
  char c = json_peek(r);
  if (c == '}') {
    ++r.p;
    return true;
  }
  return json_fail_peek(r, c == ',' ? "trailing comma" : c ? "trailing characters" : "EOF while parsing an object");
}

// A skipped value is still fully checked, so bad syntax or a number such as 1e400 fails here too.
// Strings and keys are decoded into r.scratch, so its earlier content is lost.
bool json_skip_value(JsonReader& r) {
  char c = json_peek(r);
  switch (c) {
    case 'n': return parse_ident(r, "null");
    case 't': return parse_ident(r, "true");
    case 'f': return parse_ident(r, "false");
    case '"': return json_parse_string(r, r.scratch);
    case '[': {
      if (!json_enter(r)) return false;
      bool first = true;
      while (json_next_element(r, first))
        if (!json_skip_value(r)) return false;
      // The loop also ends when json_next_element fails; without this test an error would be taken
      // for the closing bracket.
      if (!r.error.empty()) return false;
      json_leave(r);
      // Steps over the `]` that json_next_element left in place.
      ++r.p;
      return true;
    }
    case '{': {
      if (!json_enter(r)) return false;
      bool first = true;
      while (json_next_key(r, first, r.scratch))
        if (!json_colon(r) || !json_skip_value(r)) return false;
      if (!r.error.empty()) return false;
      json_leave(r);
      ++r.p;
      return true;
    }
    case '\0': return json_fail_peek(r, "EOF while parsing a value");
    default: {
      if (c != '-' && (c < '0' || c > '9')) return json_fail_peek(r, "expected value");
      JsonNumber n;
      return json_parse_number(r, n);
    }
  }
}

// Names are listed in the order given, for example "unknown variant `c`, expected one of `a`,
// `b`".
std::string json_unknown_variant(std::string_view found, std::span<const std::string_view> names) {
  std::string list;
  for (auto n : names) {
    if (!list.empty()) list += ", ";
    list += fmt::format("`{}`", n);
  }
  return fmt::format("unknown variant `{}`, expected one of {}", found, list);
}

// ---- Values ----

static bool read_number(JsonReader& r, JsonNumber& n, std::string_view expected) {
  char c = json_peek(r);
  if (c != '-' && (c < '0' || c > '9')) return json_invalid_type(r, expected);
  return json_parse_number(r, n);
}

bool read_json(JsonReader& r, double& out) {
  JsonNumber n;
  if (!read_number(r, n, "f64")) return false;
  // Integers beyond 2^53 may be rounded here, since a double cannot hold them all.
  out = n.kind == JsonNumber::Kind::Float ? n.f : n.kind == JsonNumber::Kind::Signed ? double(n.i) : double(n.u);
  return true;
}

bool read_json(JsonReader& r, float& out) {
  JsonNumber n;
  char c = json_peek(r);
  if (c != '-' && (c < '0' || c > '9')) return json_invalid_type(r, "f32");
  if (!scan_number(r, n)) return false;
  if (n.kind != JsonNumber::Kind::Float) {
    // Converted straight from the 64-bit integer, so the value is rounded only once.
    out = n.kind == JsonNumber::Kind::Signed ? float(n.i) : float(n.u);
    return true;
  }
  // The nearest f32 to the written decimal, not to its f64 rounding; underflow gives zero or
  // a subnormal.
  fast_float::from_chars(n.text.data(), n.text.data() + n.text.size(), out);
  if (std::isinf(out)) {
    // scan_number left `f` unset, and the message below needs it. 1e39 fits a double and is
    // reported as an invalid f32, while 1e400 already fails here as out of range.
    if (!read_float_text(r, n)) return false;
    return json_fail_here(r, fmt::format("invalid value: {}, expected f32", json_describe_number(n)));
  }
  return true;
}

template <class I>
static bool read_integer(JsonReader& r, I& out, std::string_view name) {
  JsonNumber n;
  if (!read_number(r, n, name)) return false;
  // A fraction or exponent is refused even for a whole value, so 2.0 is not an integer. Digits too
  // large for 64 bits arrive as Float and are refused here as well.
  if (n.kind == JsonNumber::Kind::Float)
    return json_fail_here(r, fmt::format("invalid type: {}, expected {}", json_describe_number(n), name));
  // The Signed kind holds only negative values, so it needs just the lower bound and can never fit
  // an unsigned type: -1 read as u32 is an invalid value. The Unsigned kind needs just the upper
  // bound.
  bool fits = n.kind == JsonNumber::Kind::Unsigned
                  ? n.u <= static_cast<uint64_t>(std::numeric_limits<I>::max())
                  : std::is_signed_v<I> && n.i >= static_cast<int64_t>(std::numeric_limits<I>::min());
  if (!fits) return json_fail_here(r, fmt::format("invalid value: {}, expected {}", json_describe_number(n), name));
  out = n.kind == JsonNumber::Kind::Unsigned ? static_cast<I>(n.u) : static_cast<I>(n.i);
  return true;
}

bool read_json(JsonReader& r, int32_t& out) { return read_integer(r, out, "i32"); }
bool read_json(JsonReader& r, uint32_t& out) { return read_integer(r, out, "u32"); }
bool read_json(JsonReader& r, uint64_t& out) { return read_integer(r, out, "u64"); }

bool read_json(JsonReader& r, bool& out) {
  char c = json_peek(r);
  if (c == 't') {
    // Set before the rest of the word is checked, so `out` has meaning only when the call returns
    // true.
    out = true;
    return parse_ident(r, "true");
  }
  if (c == 'f') {
    out = false;
    return parse_ident(r, "false");
  }
  return json_invalid_type(r, "a boolean");
}

bool read_json(JsonReader& r, std::string& out) {
  if (json_peek(r) != '"') return json_invalid_type(r, "a string");
  return json_parse_string(r, out);
}

bool read_json(JsonReader& r, SharedText& out) {
  // Decoding into a local string leaves `out` untouched on failure; the finished text is then
  // moved, not copied.
  std::string s;
  if (!read_json(r, s)) return false;
  out = SharedText(std::move(s));
  return true;
}

bool read_json(JsonReader& r, Uuid& out) {
  if (json_peek(r) != '"') return json_invalid_type(r, "a formatted UUID string");
  // The text is needed only until it is parsed, so the shared scratch buffer serves instead of a
  // new string. `out` is assigned only after the parse succeeds.
  if (!json_parse_string(r, r.scratch)) return false;
  auto id = parse_uuid(r.scratch);
  if (!id) return json_fail_here(r, "UUID parsing failed: " + id.error());
  out = *id;
  return true;
}

bool read_json(JsonReader& r, Timestamp& out) {
  if (json_peek(r) != '"') return json_invalid_type(r, "an RFC 3339 formatted date and time string");
  if (!json_parse_string(r, r.scratch)) return false;
  auto t = parse_rfc3339(r.scratch);
  // The string is well-formed JSON and already consumed at this point; the parser's own message is
  // passed on as it is.
  if (!t) return json_fail_here(r, t.error());
  out = *t;
  return true;
}

}  // namespace vx
