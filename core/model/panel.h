// core/model/panel.h: the framed picture areas of a page.
#pragma once
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "core/model/geometry.h"
#include "core/model/json_table.h"
#include "core/model/uuid.h"

namespace vx {

struct JsonReader;
struct JsonWriter;

// ---- Enumerations ----

enum class PanelPattern { None, Halftone, Speedlines, Gradient };
constexpr std::pair<PanelPattern, std::string_view> PANEL_PATTERN_NAMES[] = {
    {PanelPattern::None, "none"}, {PanelPattern::Halftone, "halftone"},
    {PanelPattern::Speedlines, "speedlines"}, {PanelPattern::Gradient, "gradient"}};
constexpr auto json_enum_names(const PanelPattern*) { return std::span(PANEL_PATTERN_NAMES); }

// The outline of a panel inside its frame. Two of the variants carry data, so the JSON form
// is its own (see read_json / write_json below).
enum class PanelShapeKind { Rectangle, Rounded, Oval, Polygon };
constexpr std::pair<PanelShapeKind, std::string_view> PANEL_SHAPE_NAMES[] = {
    {PanelShapeKind::Rectangle, "rectangle"}, {PanelShapeKind::Rounded, "rounded"},
    {PanelShapeKind::Oval, "oval"}, {PanelShapeKind::Polygon, "polygon"}};
constexpr auto json_enum_names(const PanelShapeKind*) { return std::span(PANEL_SHAPE_NAMES); }

struct ComicPanelShape {
  struct Rectangle {
    bool operator==(const Rectangle&) const = default;
  };
  struct Rounded {
    double corner_radius = 0;  // page units; limited when the path is built
    bool operator==(const Rounded&) const = default;
  };
  struct Oval {
    bool operator==(const Oval&) const = default;
  };
  struct Polygon {
    std::vector<CanvasPoint> points;  // unit coordinates of the frame (0..1), kept as given
    bool operator==(const Polygon&) const = default;
  };
  std::variant<Rectangle, Rounded, Oval, Polygon> value;  // same order as PanelShapeKind

  static ComicPanelShape rectangle() { return {Rectangle{}}; }
  static ComicPanelShape rounded(double corner_radius) { return {Rounded{corner_radius}}; }
  static ComicPanelShape oval() { return {Oval{}}; }
  static ComicPanelShape polygon(std::vector<CanvasPoint> points) { return {Polygon{std::move(points)}}; }
  PanelShapeKind kind() const { return static_cast<PanelShapeKind>(value.index()); }
  bool operator==(const ComicPanelShape&) const = default;
};

// ---- Record ----

struct ComicPanel {
  Uuid id;
  CanvasRect frame;                 // page units; any size is kept
  ComicPanelShape shape;
  std::string fill_hex = "#FFFFFF";
  std::string stroke_hex = "#17263C";
  double stroke_width = 3.0;        // 0 or less: no border
  bool double_border = false;
  PanelPattern pattern_fill = PanelPattern::None;
  bool is_locked = false;           // selectable, but not moved or resized

  static ComicPanel create(CanvasRect frame, ComicPanelShape shape);
  bool operator==(const ComicPanel&) const = default;
};

// ---- JSON ----

// "rectangle" / "oval", {"rounded": {"corner_radius": r}}, {"polygon": {"points": [...]}}.
bool read_json(JsonReader& r, ComicPanelShape& out);
void write_json(JsonWriter& w, const ComicPanelShape& shape);

template <class V, RecordOf<ComicPanel> P> void json_fields(V& v, P& p) {
  v.required("id", p.id);
  v.required("frame", p.frame);
  v.required("shape", p.shape);
  v.defaulted("fillHex", p.fill_hex, "#FFFFFF");
  v.defaulted("strokeHex", p.stroke_hex, "#17263C");
  v.defaulted("strokeWidth", p.stroke_width, 3.0);
  v.defaulted("doubleBorder", p.double_border, false);
  v.defaulted("patternFill", p.pattern_fill, PanelPattern::None);
  v.defaulted("isLocked", p.is_locked, false);
}
constexpr const char* json_record_name(const ComicPanel*) { return "ComicPanel"; }

}  // namespace vx
