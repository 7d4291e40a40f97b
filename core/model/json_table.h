// core/model/json_table.h: how a record declares its JSON form, without pulling in the reader.
//
// A record lists its keys once, in file order, in a function template that the writer and the
// reader both walk (R is the record or the const record):
//
//   template <class V, RecordOf<ColorPatch> R> void json_fields(V& v, R& r) {
//     v.required("id", r.id);                                  // must be present
//     v.defaulted("fillSource", r.fill_source, FillSource::AllVisible);  // always written
//     v.optional("joinId", r.join_id);    // std::optional; absent is not written
//     v.optional_tail("x", r.x);          // optional that the array form may also leave off
//   }
//   constexpr const char* json_record_name(const ColorPatch*) { return "ColorPatch"; }
//
// An enumeration without data lists its names:
//   constexpr std::pair<FillSource, std::string_view> FILL_SOURCE_NAMES[] = {...};
//   constexpr auto json_enum_names(const FillSource*) { return std::span(FILL_SOURCE_NAMES); }
//
// A type with a form of its own (an enumeration carrying data) provides the overloads
// `bool read_json(JsonReader&, T&)` and `void write_json(JsonWriter&, const T&)`.
#pragma once
#include <concepts>
#include <type_traits>

namespace vx {

// P is T or const T: lets one key table serve reading and writing.
template <class P, class T>
concept RecordOf = std::same_as<std::remove_const_t<P>, T>;

}  // namespace vx
