// ui/canvas/canvas_tools.h: the canvas tools and the pointer gesture kept between frames.
#pragma once
#include <cstdint>
#include <variant>
#include <vector>

#include "core/model/geometry.h"
#include "core/model/stroke.h"

namespace vx {

// The ten tools by value; the tool keys of the frame update pick them.
enum class Tool : uint8_t {
  Select = 0,
  InkPen = 1,
  Pencil = 2,
  Marker = 3,
  FloodFill = 4,
  Eraser = 5,
  Lasso = 6,
  Eyedropper = 7,
  Shape = 8,
  MaskBrush = 9,
};

enum class QuickShape : uint8_t { Line = 0, Rect = 1, Oval = 2 };

// ---- Pointer gestures ----
// The gestures the canvas preview draws; the canvas tools add theirs beside them.

struct DragIdle {
  bool operator==(const DragIdle&) const = default;
};
struct DragStroke {
  std::vector<StrokePoint> points;  // page units, with pressure
  bool operator==(const DragStroke&) const = default;
};
struct DragShape {
  CanvasPoint start, end;  // page units
  bool operator==(const DragShape&) const = default;
};
struct DragLasso {
  std::vector<CanvasPoint> points;  // page units
  bool operator==(const DragLasso&) const = default;
};

using CanvasDrag = std::variant<DragIdle, DragStroke, DragShape, DragLasso>;

}  // namespace vx
