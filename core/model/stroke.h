// core/model/stroke.h: brush strokes and paint-bucket fills, kept as vector records.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/model/cow_vector.h"
#include "core/model/json_table.h"
#include "core/model/uuid.h"

namespace vx {

// ---- Enumerations ----

enum class BrushTip { Pen, Fountain, Monoline, Pencil, Marker, Watercolor, Crayon, Eraser };
constexpr std::pair<BrushTip, std::string_view> BRUSH_TIP_NAMES[] = {
    {BrushTip::Pen, "pen"},       {BrushTip::Fountain, "fountain"},     {BrushTip::Monoline, "monoline"},
    {BrushTip::Pencil, "pencil"}, {BrushTip::Marker, "marker"},         {BrushTip::Watercolor, "watercolor"},
    {BrushTip::Crayon, "crayon"}, {BrushTip::Eraser, "eraser"}};
constexpr auto json_enum_names(const BrushTip*) { return std::span(BRUSH_TIP_NAMES); }

// Which drawn lines bound a bucket fill besides its own layer's strokes.
enum class FillSource { AllVisible, InksOnly, CurrentAndAbove, Current };
constexpr std::pair<FillSource, std::string_view> FILL_SOURCE_NAMES[] = {
    {FillSource::AllVisible, "allVisible"}, {FillSource::InksOnly, "inksOnly"},
    {FillSource::CurrentAndAbove, "currentAndAbove"}, {FillSource::Current, "current"}};
constexpr auto json_enum_names(const FillSource*) { return std::span(FILL_SOURCE_NAMES); }

// ---- Records ----

struct StrokePoint {
  float x = 0, y = 0;    // page units
  float pressure = 1;    // width factor; 1 is the stroke's nominal size
  bool operator==(const StrokePoint&) const = default;
};

struct VectorStroke {
  Uuid id;
  BrushTip tip = BrushTip::Pen;
  std::string color_hex;          // colour text; alpha scaled by opacity when drawn
  float size = 0;                 // diameter in page units at pressure 1
  float opacity = 1;              // 0..1 factor on the colour's alpha (clamped when drawn)
  float taper = 0;                // 0..1 narrowing of both ends
  // Drawing order; empty draws nothing. Shared with the stroke's copies (undo snapshots of its
  // layer) until changed, so a snapshot of a changed layer copies no points.
  CowVector<StrokePoint> points;
  // No reference into the points is held any more (see CowVector::end_loans).
  void end_loans() { points.end_loans(); }
  bool operator==(const VectorStroke&) const = default;
};

struct ColorPatch {
  Uuid id;
  uint32_t seed_x = 0, seed_y = 0;  // clicked point in whole page units
  std::string hex;                  // fill colour text
  float threshold = 0;              // 0..1 colour tolerance
  uint32_t gap_close = 0;           // stored and copied; read by nothing in the core
  FillSource fill_source = FillSource::AllVisible;
  bool operator==(const ColorPatch&) const = default;
};

// The current brush settings (inside the preferences); new strokes and fills take from it.
struct BrushProfile {
  BrushTip tip = BrushTip::Pen;
  double size = 4.5;
  double opacity = 1.0;
  double smoothing = 0.35;  // 0.01 or less: none
  double taper = 0.45;
  double pressure = 1.0;    // sensitivity; 0 gives every point pressure 1
  std::string color_hex = "#17263C";

  static BrushProfile create_default();
  bool operator==(const BrushProfile&) const = default;
};

// ---- JSON key tables ----

template <class V, RecordOf<StrokePoint> P> void json_fields(V& v, P& p) {
  v.required("x", p.x);
  v.required("y", p.y);
  v.required("pressure", p.pressure);
}
constexpr const char* json_record_name(const StrokePoint*) { return "StrokePoint"; }

template <class V, RecordOf<VectorStroke> S> void json_fields(V& v, S& s) {
  v.required("id", s.id);
  v.required("tip", s.tip);
  v.required("colorHex", s.color_hex);
  v.required("size", s.size);
  v.required("opacity", s.opacity);
  v.required("taper", s.taper);
  v.required("points", s.points);
}
constexpr const char* json_record_name(const VectorStroke*) { return "VectorStroke"; }

template <class V, RecordOf<ColorPatch> C> void json_fields(V& v, C& c) {
  v.required("id", c.id);
  v.required("seedX", c.seed_x);
  v.required("seedY", c.seed_y);
  v.required("hex", c.hex);
  v.required("threshold", c.threshold);
  v.required("gapClose", c.gap_close);
  v.defaulted("fillSource", c.fill_source, FillSource::AllVisible);
}
constexpr const char* json_record_name(const ColorPatch*) { return "ColorPatch"; }

}  // namespace vx
