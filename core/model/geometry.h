// core/model/geometry.h: points, sizes and rectangles in page units (1/72 inch, y down).
#pragma once
#include "core/model/json_table.h"

namespace vx {

struct CanvasPoint {
  double x = 0, y = 0;  // from the page's top-left corner
  bool operator==(const CanvasPoint&) const = default;
};

struct CanvasSize {
  double width = 0, height = 0;  // may be zero or negative: nothing constrains stored sizes
  bool operator==(const CanvasSize&) const = default;
};

struct CanvasRect {
  CanvasPoint origin;  // top-left corner
  CanvasSize size;
  bool operator==(const CanvasRect&) const = default;
};

// ---- JSON key tables ----
template <class V, RecordOf<CanvasPoint> P> void json_fields(V& v, P& p) {
  v.required("x", p.x);
  v.required("y", p.y);
}
constexpr const char* json_record_name(const CanvasPoint*) { return "CanvasPoint"; }

template <class V, RecordOf<CanvasSize> S> void json_fields(V& v, S& s) {
  v.required("width", s.width);
  v.required("height", s.height);
}
constexpr const char* json_record_name(const CanvasSize*) { return "CanvasSize"; }

template <class V, RecordOf<CanvasRect> R> void json_fields(V& v, R& r) {
  v.required("origin", r.origin);
  v.required("size", r.size);
}
constexpr const char* json_record_name(const CanvasRect*) { return "CanvasRect"; }

}  // namespace vx
