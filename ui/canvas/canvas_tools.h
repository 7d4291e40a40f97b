// ui/canvas/canvas_tools.h: the canvas tools, the pointer gesture kept between frames, and
// the tool edits that are not strokes (bucket fill, eyedropper, quick shapes, lasso) with the
// geometry they need (hit tests, shape outlines).
#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "core/model/geometry.h"
#include "core/model/page.h"
#include "core/model/stroke.h"
#include "core/model/uuid.h"
#include "ui/canvas/canvas_geometry.h"

namespace vx {

struct EditorApp;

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

// The tools whose presses record a freehand stroke.
inline bool is_brush_tool(Tool t) {
  return t == Tool::InkPen || t == Tool::Pencil || t == Tool::Marker || t == Tool::Eraser || t == Tool::MaskBrush;
}

enum class QuickShape : uint8_t { Line = 0, Rect = 1, Oval = 2 };

// ---- Pointer gestures ----
// One gesture at a time lives in EditorApp::drag; a press replaces it, a release commits it.
// Page points are in page units; grab points and pan positions in 32-bit floats.

struct DragIdle {
  bool operator==(const DragIdle&) const = default;
};
struct DragStroke {
  std::vector<StrokePoint> points;                       // page units, with pressure
  std::chrono::steady_clock::time_point last_sample_time;  // the app's clock
  CanvasPoint start;                                     // the first point, unsnapped
  bool operator==(const DragStroke&) const = default;
};
struct DragShape {
  CanvasPoint start, end;
  bool operator==(const DragShape&) const = default;
};
struct DragLasso {
  std::vector<CanvasPoint> points;
  bool operator==(const DragLasso&) const = default;
};
struct DragMoveElement {
  Uuid element_id;
  CanvasPoint start_origin;
  Vec2 grab_point;
  bool operator==(const DragMoveElement&) const = default;
};
struct DragResizeElement {
  Uuid element_id;
  CanvasSize start_size;
  Vec2 grab_point;
  bool operator==(const DragResizeElement&) const = default;
};
struct DragTail {
  Uuid element_id;
  bool operator==(const DragTail&) const = default;
};
struct DragMovePanel {
  Uuid panel_id;
  CanvasPoint start_origin;
  Vec2 grab_point;
  bool operator==(const DragMovePanel&) const = default;
};
struct DragResizePanel {
  Uuid panel_id;
  CanvasSize start_size;
  Vec2 grab_point;
  bool operator==(const DragResizePanel&) const = default;
};
struct DragVanishingPoint {
  int index = 1;  // vp1, vp2 or vp3
  bool operator==(const DragVanishingPoint&) const = default;
};
struct DragPan {
  Vec2 press_position;  // screen points
  Vec2 start_pan;
  bool operator==(const DragPan&) const = default;
};

using CanvasDrag = std::variant<DragIdle, DragStroke, DragShape, DragLasso, DragMoveElement, DragResizeElement,
                                DragTail, DragMovePanel, DragResizePanel, DragVanishingPoint, DragPan>;

// ---- Geometry ----

// Minimum sizes a resize drag stops at, page units.
inline constexpr double MIN_ELEMENT_WIDTH = 36, MIN_ELEMENT_HEIGHT = 28, MIN_PANEL_SIDE = 40;
// Handle reach in screen points.
inline constexpr float VANISHING_POINT_REACH = 13, ELEMENT_HANDLE_REACH = 12, PANEL_HANDLE_REACH = 14;

bool frame_contains(const CanvasRect& frame, CanvasPoint p);  // edges included, rotation ignored
// The topmost (last) item whose frame contains p.
std::optional<Uuid> hit_test_elements(const decltype(ComicPage::elements)& elements, CanvasPoint p);
std::optional<Uuid> hit_test_panels(const decltype(ComicPage::panels)& panels, CanvasPoint p);

// 37 points around the ellipse, the first and last the same.
std::vector<StrokePoint> ellipse_outline_points(CanvasPoint centre, double rx, double ry);
// The stroke points of a quick shape between two corners, pressure 1: a line, a closed
// rectangle of five points, or an ellipse with radii of at least 4.
std::vector<StrokePoint> shape_outline_points(QuickShape kind, CanvasPoint start, CanvasPoint end);

// ---- Tool edits ----

// Guard, snapshot, then a fill patch on the current layer (clamped to the last one) at p,
// unless that layer is locked.
void bucket_fill_at(EditorApp& app, CanvasPoint p);
// The colour of the page's opaque 72-dpi composite at p becomes the brush colour.
void pick_color_at(EditorApp& app, const ComicPage& page, CanvasPoint p);
// A finished quick shape as one monoline stroke on the current layer.
void commit_shape(EditorApp& app, const DragShape& shape);
// A finished lasso clears what it encloses on the current layer.
void commit_lasso(EditorApp& app, const DragLasso& lasso);
// Edit guard, then the current layer must exist on `page` and be unlocked ("Active layer is
// locked" otherwise). Shared by the brushes and the quick shapes.
bool may_draw_on_layer(EditorApp& app, const ComicPage& page);

}  // namespace vx
