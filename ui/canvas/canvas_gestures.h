// ui/canvas/canvas_gestures.h: pointer input on the canvas turned into gestures and edits.
//
// Each frame, after the page is painted: a double-click starts in-place text editing; a
// press (a click, or a drag passing the toolkit's threshold) runs the current tool's press
// handling at the point where the button went down; each drag frame updates the gesture;
// the release commits it. A middle-button drag, or any drag with Space held, pans instead.
#pragma once
#include <optional>

#include "core/model/geometry.h"
#include "ui/canvas/canvas_geometry.h"

namespace vx {

struct EditorApp;
struct ComicPage;

// Where the page lies on screen: page point q is shown at page_rect.min + zoom * q.
struct CanvasView {
  ScreenRect page_rect;
  float zoom = 1;
  CanvasPoint page_point(Vec2 s) const;  // in 32-bit floats, widened
};

// What the pointer did on the canvas this frame.
struct CanvasPointer {
  std::optional<Vec2> position;  // now; none when the pointer is away
  Vec2 press_position;           // where the button of this click or drag went down
  bool double_clicked = false;   // the primary button's second press on the canvas
  bool clicked = false;          // a primary release that moved less than the drag threshold
  bool drag_started = false;     // a drag on the canvas passed the threshold this frame
  bool panning = false;          // the drag is a pan (middle button, or Space held at its start)
  bool primary_held = false;
  bool dragging = false;         // a drag is in progress, its starting frame included
  bool drag_ended = false;       // the button of the drag went up (or the canvas lost it)
  bool secondary_clicked = false;
};

// Reads the toolkit's pointer state for the canvas item just drawn (`pressed`: what the item
// returned; `active`: it holds the pointer). Keeps which button drags in the window's storage.
CanvasPointer read_canvas_pointer(bool pressed, bool active);

// Steps 1 to 4: double-click, press, drag update, release.
void handle_canvas_input(EditorApp& app, const ComicPage& page, const CanvasView& view, const CanvasPointer& ptr);

// The press handling alone, at screen point `at` (exposed for tests of the hit order).
void canvas_press(EditorApp& app, const ComicPage& page, const CanvasView& view, Vec2 at);

// The vanishing point (1..3) whose handle lies within 13 screen points of p, in the mode's order.
std::optional<int> vanishing_point_at(const PerspectiveConfig& perspective, CanvasPoint p, float zoom);

}  // namespace vx
