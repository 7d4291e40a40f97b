/*
 * Creates panels and translates their shapes to and from JSON. Reading takes a plain string for a
 * shape without data, or an object with exactly one key that names the kind and decides how its
 * value is read. Writing uses the string for rectangle and oval and the object for the other two,
 * so {"oval": null} is read but goes out as "oval".
 */
#include "core/model/panel.h"

#include "core/model/json.h"

namespace vx {

ComicPanel ComicPanel::create(CanvasRect frame, ComicPanelShape shape) {
  ComicPanel p;
  p.id = Uuid::create();
  p.frame = frame;
  p.shape = std::move(shape);
  return p;  // the remaining members start at the values a file without them reads
}

// The fields of the two variants with data, read like records of one key.
template <class V, RecordOf<ComicPanelShape::Rounded> R> void json_fields(V& v, R& r) {
  // write_json spells this key and "points" out by hand, so a change here has to be made there
  // too.
  v.required("corner_radius", r.corner_radius);
}
template <class V, RecordOf<ComicPanelShape::Polygon> P> void json_fields(V& v, P& p) {
  v.required("points", p.points);
}

static bool read_null_value(JsonReader& r) {
  // The view ends where the text ends, so input cut off after "nu" fails here without a read past
  // the end.
  if (json_peek(r) != 'n' || !std::string_view(r.p, static_cast<size_t>(r.end - r.p)).starts_with("null"))
    return json_invalid_type(r, "unit");
  r.p += 4;
  return true;
}

bool read_json(JsonReader& r, ComicPanelShape& out) {
  PanelShapeKind kind;
  char c = json_peek(r);
  if (c == '"') {
    if (!json_parse_string(r, r.scratch) || !json_lookup_variant(r, r.scratch, kind)) return false;
    // Rounded and polygon need data, so their bare names are refused although the lookup knows
    // them.
    if (kind == PanelShapeKind::Rectangle) out = ComicPanelShape::rectangle();
    else if (kind == PanelShapeKind::Oval) out = ComicPanelShape::oval();
    else return json_fail_here(r, "invalid type: unit variant, expected struct variant");
    return true;
  }
  // json_peek gives 0 at the end of the text, which selects the second message.
  if (c != '{') return json_fail_peek(r, c ? "expected value" : "EOF while parsing a value");
  if (!json_enter(r)) return false;
  if (json_peek(r) != '"') return json_invalid_type(r, "variant identifier");
  if (!json_parse_string(r, r.scratch) || !json_lookup_variant(r, r.scratch, kind) || !json_colon(r))
    return false;
  switch (kind) {
    case PanelShapeKind::Rectangle:
      if (!read_null_value(r)) return false;
      out = ComicPanelShape::rectangle();
      break;
    case PanelShapeKind::Oval:
      if (!read_null_value(r)) return false;
      out = ComicPanelShape::oval();
      break;
    case PanelShapeKind::Rounded: {
      // The value is read into a local first, so a failure inside it leaves out as it was. A
      // failure at the closing brace below comes after the assignment, so false does not promise
      // an unchanged out.
      ComicPanelShape::Rounded v;
      if (!read_json_record(r, v, "struct variant ComicPanelShape::Rounded")) return false;
      out.value = v;
      break;
    }
    case PanelShapeKind::Polygon: {
      ComicPanelShape::Polygon v;
      if (!read_json_record(r, v, "struct variant ComicPanelShape::Polygon")) return false;
      out.value = std::move(v);
      break;
    }
  }
  json_leave(r);
  // A comma is refused here as well, which is what limits the object to one key.
  c = json_peek(r);
  if (c == '}') {
    ++r.p;
    return true;
  }
  return json_fail_here(r, c ? "expected value" : "EOF while parsing an object");
}

void write_json(JsonWriter& w, const ComicPanelShape& shape) {
  std::string_view name = json_enum_name(shape.kind());
  // get_if gives null for the other alternatives, so rectangle and oval fall through to the plain
  // name.
  if (auto* rounded = std::get_if<ComicPanelShape::Rounded>(&shape.value)) {
    json_begin_object(w);
    json_key(w, name);
    json_begin_object(w);
    json_key(w, "corner_radius");
    write_json(w, rounded->corner_radius);
    json_end_object(w);
    json_end_object(w);
  } else if (auto* polygon = std::get_if<ComicPanelShape::Polygon>(&shape.value)) {
    json_begin_object(w);
    json_key(w, name);
    json_begin_object(w);
    json_key(w, "points");
    write_json(w, polygon->points);
    json_end_object(w);
    json_end_object(w);
  } else {
    write_json(w, name);
  }
}

}  // namespace vx
