// core/model/json.h: the document's JSON reader and pretty writer, driven by key tables.
//
// [SECTION] Reader state and primitives
// [SECTION] Reading values
// [SECTION] Reading records
// [SECTION] Writer
// [SECTION] Whole documents
//
// Every record of a book is read and written by the rules here; a record only declares its
// key table (see json_table.h). Errors are one text ending in " at line L column C". Reading
// functions return false once an error is set; the first error ends the document.
#pragma once
#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/model/cow_vector.h"

#include <fmt/format.h>

#include "core/model/json_table.h"
#include "core/model/result.h"
#include "core/model/shared_text.h"
#include "core/model/timestamp.h"
#include "core/model/uuid.h"

namespace vx {

// [SECTION] Reader state and primitives

inline constexpr int JSON_DEPTH_LIMIT = 128;  // nesting refused beyond this, never a stack overflow

struct JsonReader {
  const char* begin = nullptr;
  const char* p = nullptr;  // next unread byte
  const char* end = nullptr;
  int remaining_depth = JSON_DEPTH_LIMIT;
  std::string error;    // the first error, with its position
  std::string scratch;  // reused for keys

  static JsonReader create(std::string_view text) {
    JsonReader r;
    r.begin = r.p = text.data();
    r.end = text.data() + text.size();
    return r;
  }
};

// Fails with `text` placed at the byte `at`: the line, and the column as the count of bytes
// between the line's start and `at`. Always returns false.
bool json_fail_at(JsonReader& r, const char* at, std::string_view text);
// At what the reader has consumed (a value just read ends there).
inline bool json_fail_here(JsonReader& r, std::string_view text) { return json_fail_at(r, r.p, text); }
// At the next unread byte (a byte that is wrong where it stands).
inline bool json_fail_peek(JsonReader& r, std::string_view text) {
  return json_fail_at(r, r.p < r.end ? r.p + 1 : r.end, text);
}

// Skips white space and returns the next byte, '\0' at the end of the text. The indents of a
// pretty-printed book (most of its white space) are skipped eight spaces at a time.
inline char json_peek(JsonReader& r) {
  while (r.p < r.end) {
    const char c = *r.p;
    if (c == '\n') {
      ++r.p;
      for (uint64_t w; r.end - r.p >= 8 && (std::memcpy(&w, r.p, 8), w == 0x2020202020202020ull);) r.p += 8;
    } else if (c == ' ' || c == '\t' || c == '\r') {
      ++r.p;
    } else {
      return c;
    }
  }
  return '\0';
}

// At '"': reads a string with its escapes, checking UTF-8.
bool json_parse_string(JsonReader& r, std::string& out);
// Reads and drops any value.
bool json_skip_value(JsonReader& r);
// Reads the value that stands where `expected` was wanted and fails with the invalid-type error
// ("invalid type: integer `5`, expected struct CanvasPoint"), as far as it can tell what it is.
bool json_invalid_type(JsonReader& r, std::string_view expected);
// Expects ':' after a key.
bool json_colon(JsonReader& r);
// Enters an object or array at '{' or '[' (refusing nesting past the limit) and leaves it.
bool json_enter(JsonReader& r);
inline void json_leave(JsonReader& r) { ++r.remaining_depth; }

struct JsonNumber {
  enum class Kind { Unsigned, Signed, Float } kind = Kind::Unsigned;
  uint64_t u = 0;
  int64_t i = 0;
  double f = 0;
  std::string_view text;  // as written
};
bool json_parse_number(JsonReader& r, JsonNumber& out);

// A number as the error texts show it: integer `5`, floating point `1.5`.
std::string json_describe_number(const JsonNumber& n);

// Sequence walking shared by lists and the array form of records. `first` starts true.
// Returns true with the reader at the next element, or false at the closing ']' (not consumed)
// or on an error (then r.error is set).
bool json_next_element(JsonReader& r, bool& first);
// After the last wanted element: consumes ']' or fails as a too-long array.
bool json_end_array(JsonReader& r);

// Object walking: true with the key read into `key` (the reader before ':'), false at '}'
// (not consumed) or on error.
bool json_next_key(JsonReader& r, bool& first, std::string& key);
bool json_end_object(JsonReader& r);

// [SECTION] Reading values

bool read_json(JsonReader& r, double& out);
bool read_json(JsonReader& r, float& out);
bool read_json(JsonReader& r, int32_t& out);
bool read_json(JsonReader& r, uint32_t& out);
bool read_json(JsonReader& r, uint64_t& out);
bool read_json(JsonReader& r, bool& out);
bool read_json(JsonReader& r, std::string& out);
bool read_json(JsonReader& r, SharedText& out);
bool read_json(JsonReader& r, Uuid& out);
bool read_json(JsonReader& r, Timestamp& out);

template <class T>
concept JsonRecord = requires { json_record_name(static_cast<const T*>(nullptr)); };
template <class T>
concept JsonEnum = std::is_enum_v<T> && requires { json_enum_names(static_cast<const T*>(nullptr)); };

template <class T>
bool read_json(JsonReader& r, std::optional<T>& out) {
  if (json_peek(r) == 'n') {
    std::string_view rest(r.p, static_cast<size_t>(r.end - r.p));
    if (rest.starts_with("null")) {
      r.p += 4;
      out.reset();
      return true;
    }
  }
  out.emplace();
  return read_json(r, *out);
}

template <class T>
bool read_json(JsonReader& r, std::vector<T>& out) {
  out.clear();
  if (json_peek(r) != '[') return json_invalid_type(r, "a sequence");
  if (!json_enter(r)) return false;
  bool first = true;
  while (json_next_element(r, first)) {
    out.emplace_back();
    if (!read_json(r, out.back())) return false;
  }
  if (!r.error.empty()) return false;
  json_leave(r);
  return json_end_array(r);
}

template <class T>
bool read_json(JsonReader& r, CowVector<T>& out) {
  std::vector<T> items;
  const bool ok = read_json(r, items);
  out = std::move(items);
  return ok;
}

// The unknown-variant text: "unknown variant `x`, expected one of `a`, `b`, `c`".
std::string json_unknown_variant(std::string_view found, std::span<const std::string_view> names);

template <class E>
std::vector<std::string_view> json_enum_name_list() {
  std::vector<std::string_view> names;
  for (auto& [value, name] : json_enum_names(static_cast<const E*>(nullptr))) names.push_back(name);
  return names;
}

// Looks a variant name up; on failure sets the unknown-variant error at the reader.
template <class E>
bool json_lookup_variant(JsonReader& r, std::string_view name, E& out) {
  for (auto& [value, n] : json_enum_names(static_cast<const E*>(nullptr)))
    if (n == name) {
      out = value;
      return true;
    }
  auto names = json_enum_name_list<E>();
  return json_fail_here(r, json_unknown_variant(name, names));
}

// An enumeration without data: "name", or {"name": null}.
template <JsonEnum E>
bool read_json(JsonReader& r, E& out) {
  char c = json_peek(r);
  if (c == '"') {
    if (!json_parse_string(r, r.scratch)) return false;
    return json_lookup_variant(r, r.scratch, out);
  }
  if (c != '{') return json_fail_peek(r, c ? "expected value" : "EOF while parsing a value");
  if (!json_enter(r)) return false;
  if (json_peek(r) != '"') return json_invalid_type(r, "variant identifier");
  if (!json_parse_string(r, r.scratch) || !json_lookup_variant(r, r.scratch, out) || !json_colon(r))
    return false;
  if (json_peek(r) != 'n' || !std::string_view(r.p, static_cast<size_t>(r.end - r.p)).starts_with("null"))
    return json_invalid_type(r, "unit");
  r.p += 4;
  json_leave(r);
  c = json_peek(r);
  if (c == '}') {
    ++r.p;
    return true;
  }
  return json_fail_here(r, c ? "expected value" : "EOF while parsing an object");
}

// [SECTION] Reading records

namespace json_detail {

struct FieldCounter {
  int n = 0;
  template <class X> void required(const char*, X&) { ++n; }
  template <class X, class D> void defaulted(const char*, X&, const D&) { ++n; }
  template <class X> void optional(const char*, X&) { ++n; }
  template <class X> void optional_tail(const char*, X&) { ++n; }
};

struct ObjectFieldReader {
  JsonReader& r;
  std::string_view key;
  uint64_t& seen;
  int index = 0;
  bool matched = false;
  bool ok = true;
  // Inlined into each key table, where `name` is a literal and its length known.
  template <class X> [[gnu::always_inline]] void visit(const char* name, X& member) {
    int i = index++;
    if (matched || key != std::string_view(name)) return;
    matched = true;
    if (seen >> i & 1) {
      json_peek(r);
      ok = json_fail_here(r, fmt::format("duplicate field `{}`", name));
      return;
    }
    seen |= uint64_t{1} << i;
    ok = json_colon(r) && read_json(r, member);
  }
  template <class X> [[gnu::always_inline]] void required(const char* n, X& m) { visit(n, m); }
  template <class X, class D> [[gnu::always_inline]] void defaulted(const char* n, X& m, const D&) { visit(n, m); }
  template <class X> [[gnu::always_inline]] void optional(const char* n, X& m) { visit(n, m); }
  template <class X> [[gnu::always_inline]] void optional_tail(const char* n, X& m) { visit(n, m); }
};

// After the object: the first missing required key in table order; defaults for the rest.
struct MissingFields {
  uint64_t seen;
  int index = 0;
  const char* missing = nullptr;
  bool absent() { return !(seen >> index++ & 1); }
  template <class X> void required(const char* n, X&) {
    if (absent() && !missing) missing = n;
  }
  template <class X, class D> void defaulted(const char*, X& m, const D& d) {
    if (absent()) m = d;
  }
  template <class X> void optional(const char*, X& m) {
    if (absent()) m.reset();
  }
  template <class X> void optional_tail(const char*, X& m) {
    if (absent()) m.reset();
  }
};

struct ArrayFieldReader {
  JsonReader& r;
  bool first = true;
  bool ended = false;  // the array closed before this field
  int index = 0;
  int short_at = -1;  // first field that may not be left off but was
  bool ok = true;
  bool next() {
    if (ended) return false;
    if (json_next_element(r, first)) return true;
    if (!r.error.empty()) ok = false;
    ended = true;
    return false;
  }
  template <class X> void take(X& member, bool may_leave_off, auto&& on_left_off) {
    int i = index++;
    if (!ok || short_at >= 0) return;
    if (next()) {
      ok = read_json(r, member);
      return;
    }
    if (!ok) return;
    if (may_leave_off) on_left_off();
    else short_at = i;
  }
  template <class X> void required(const char*, X& m) { take(m, false, [] {}); }
  template <class X, class D> void defaulted(const char*, X& m, const D& d) {
    take(m, true, [&] { m = d; });
  }
  template <class X> void optional(const char*, X& m) { take(m, false, [] {}); }
  template <class X> void optional_tail(const char*, X& m) { take(m, true, [&] { m.reset(); }); }
};

}  // namespace json_detail

template <class T>
int json_count_fields() {
  json_detail::FieldCounter c;
  T probe{};
  json_fields(c, probe);
  return c.n;
}

// Reads a record in object or array form. `expect` names it as the errors do:
// "struct CanvasPoint" or "struct variant ComicPanelShape::Rounded".
template <class T>
bool read_json_record(JsonReader& r, T& out, std::string_view expect) {
  char c = json_peek(r);
  if (c == '{') {
    if (!json_enter(r)) return false;
    uint64_t seen = 0;
    bool first = true;
    while (json_next_key(r, first, r.scratch)) {
      std::string key = r.scratch;  // the value may reuse the scratch buffer
      json_detail::ObjectFieldReader fr{r, key, seen};
      json_fields(fr, out);
      if (!fr.ok) return false;
      if (!fr.matched && !(json_colon(r) && json_skip_value(r))) return false;
    }
    if (!r.error.empty()) return false;
    json_leave(r);
    ++r.p;  // the '}' that json_next_key stopped at
    json_detail::MissingFields mf{seen};
    json_fields(mf, out);
    if (mf.missing) return json_fail_here(r, fmt::format("missing field `{}`", mf.missing));
    return true;
  }
  if (c == '[') {
    if (!json_enter(r)) return false;
    json_detail::ArrayFieldReader ar{r};
    json_fields(ar, out);
    if (!ar.ok) return false;
    json_leave(r);
    if (ar.short_at >= 0) {
      ++r.p;  // the ']' that ended the array early
      int n = json_count_fields<T>();
      return json_fail_here(r, fmt::format("invalid length {}, expected {} with {} element{}", ar.short_at,
                                           expect, n, n == 1 ? "" : "s"));
    }
    if (ar.ended) {
      ++r.p;
      return true;
    }
    return json_end_array(r);
  }
  return json_invalid_type(r, expect);
}

template <JsonRecord T>
bool read_json(JsonReader& r, T& out) {
  return read_json_record(r, out, std::string("struct ") + json_record_name(static_cast<const T*>(nullptr)));
}

// [SECTION] Writer

struct JsonWriter {
  std::string out;
  std::string error;           // first failure (a number that has no JSON form)
  // Where a long text goes while it is written (a save), so that it never lies whole in
  // memory: `out` is handed over and emptied between array elements once it holds
  // JSON_SINK_BYTES. False from the sink: stop handing over (the caller knows why).
  std::function<bool(std::string_view)> sink;
  bool sink_refused = false;
  std::vector<char> first;     // per open container: nothing written in it yet
  std::string_view key;        // the key being written, for the error text
};

void json_begin_object(JsonWriter& w);
void json_key(JsonWriter& w, std::string_view key);
void json_end_object(JsonWriter& w);
void json_begin_array(JsonWriter& w);
void json_element(JsonWriter& w);  // before each array element
void json_end_array(JsonWriter& w);

void write_json(JsonWriter& w, double v);
void write_json(JsonWriter& w, float v);
void write_json(JsonWriter& w, int32_t v);
void write_json(JsonWriter& w, uint32_t v);
void write_json(JsonWriter& w, uint64_t v);
void write_json(JsonWriter& w, bool v);
void write_json(JsonWriter& w, std::string_view v);
inline void write_json(JsonWriter& w, const std::string& v) { write_json(w, std::string_view(v)); }
inline void write_json(JsonWriter& w, const char* v) { write_json(w, std::string_view(v)); }
inline void write_json(JsonWriter& w, const SharedText& v) { write_json(w, v.view()); }
void write_json(JsonWriter& w, const Uuid& v);
void write_json(JsonWriter& w, const Timestamp& v);
void json_write_null(JsonWriter& w);

// Shortest text that reads back to the same value, always with a fraction or exponent.
std::string format_json_f64(double v);
std::string format_json_f32(float v);

template <class T>
void write_json(JsonWriter& w, const std::optional<T>& v) {
  if (v) write_json(w, *v);
  else json_write_null(w);
}

template <class T>
void write_json(JsonWriter& w, const std::vector<T>& v) {
  json_begin_array(w);
  for (const auto& e : v) {
    json_element(w);
    write_json(w, e);
  }
  json_end_array(w);
}

template <class T>
void write_json(JsonWriter& w, const CowVector<T>& v) {
  write_json(w, v.vector());
}

template <JsonEnum E>
std::string_view json_enum_name(E v) {
  for (auto& [value, name] : json_enum_names(static_cast<const E*>(nullptr)))
    if (value == v) return name;
  return {};
}

template <JsonEnum E>
void write_json(JsonWriter& w, E v) {
  write_json(w, json_enum_name(v));
}

namespace json_detail {
// Inlined into each key table, where the names are literals of known length.
struct FieldWriter {
  JsonWriter& w;
  template <class X> [[gnu::always_inline]] void required(const char* n, const X& m) {
    json_key(w, std::string_view(n));
    write_json(w, m);
  }
  template <class X, class D> [[gnu::always_inline]] void defaulted(const char* n, const X& m, const D&) {
    required(n, m);
  }
  template <class X> [[gnu::always_inline]] void optional(const char* n, const X& m) {
    if (m) required(n, *m);
  }
  template <class X> [[gnu::always_inline]] void optional_tail(const char* n, const X& m) { optional(n, m); }
};
}  // namespace json_detail

template <JsonRecord T>
void write_json(JsonWriter& w, const T& v) {
  json_begin_object(w);
  json_detail::FieldWriter fw{w};
  json_fields(fw, v);
  json_end_object(w);
}

// [SECTION] Whole documents

// One value with only white space after it.
template <class T>
Result<T> parse_json(std::string_view text) {
  JsonReader r = JsonReader::create(text);
  T value{};
  if (!read_json(r, value)) return fail(std::move(r.error));
  if (json_peek(r) != '\0') {
    json_fail_peek(r, "trailing characters");
    return fail(std::move(r.error));
  }
  return value;
}

// Pretty-printed with two-space indent and no final line break. Fails, writing nothing, when
// a value has no JSON form (a number that is not finite), naming the key.
inline constexpr size_t JSON_SINK_BYTES = size_t{1} << 20;

// Hands what `out` holds to the sink, if any, and empties it.
void json_flush(JsonWriter& w);

// The same text as to_json, handed to `sink` in pieces of about JSON_SINK_BYTES as it is
// written. Fails with the writer's error (the sink may have been given part of the text); a
// refusal of the sink stops the writing and is reported as success with `refused` set.
template <class T>
Status write_json_to(const T& value, const std::function<bool(std::string_view)>& sink, bool& refused) {
  JsonWriter w;
  w.sink = sink;
  w.out.reserve(JSON_SINK_BYTES + (JSON_SINK_BYTES >> 2));
  write_json(w, value);
  if (!w.error.empty()) return fail(std::move(w.error));
  json_flush(w);
  refused = w.sink_refused;
  return {};
}

template <class T>
Result<std::string> to_json(const T& value, size_t size_hint = 0) {
  JsonWriter w;
  w.out.reserve(size_hint + 128);  // the writer asks for a little room past what it writes
  write_json(w, value);
  if (!w.error.empty()) return fail(std::move(w.error));
  return std::move(w.out);
}

}  // namespace vx
