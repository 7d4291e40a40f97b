/*
 * Turns a brush drag into ink. A press leaves a DragStroke in app.drag, each sample appends a
 * point whose pressure builds on the point before it, and the commit smooths the points and stores
 * them on the current layer. Brush, tool, page and layer are read from the app at the commit, so a
 * change made during the drag applies to the whole stroke.
 */
#include "ui/canvas/stroke_recording.h"

#include <algorithm>
#include <cmath>

#include "core/drawing/stroke_assists.h"
#include "ui/app/editor_app.h"

namespace vx {

std::optional<float> usable_pen_force(std::optional<float> force) {
  if (!force || !std::isfinite(*force)) return std::nullopt;
  return std::clamp(*force, 0.0f, 1.0f);
}

float next_stroke_pressure(float previous, double distance, double dt_seconds, std::optional<float> force,
                           double setting) {
  // The inspector keeps the setting in 0..2; a damaged preference must not reach the book.
  if (!std::isfinite(setting)) setting = 1.0;
  // std::clamp passes a NaN through, so the finite test has to come first.
  setting = std::clamp(setting, 0.0, 2.0);
  double target;
  if (force) {
    target = *force;
  } else {
    // Faster movement presses lighter: 16 units in 0.016 s is v = 1 and a target of 0.94.
    double v = distance / (std::max(dt_seconds, MIN_SAMPLE_SECONDS) * 1000.0);  // page units per ms
    target = std::clamp(1.26 - 0.32 * v, 0.45, 1.25);
  }
  // The setting stretches the target's distance from 1: force 0.5 with setting 2 gives 0, held at
  // 0.3.
  double s = std::clamp((target - 1.0) * setting + 1.0, 0.3, 1.6);
  return static_cast<float>(0.55 * previous + 0.45 * s);
}

void start_stroke(EditorApp& app, const ComicPage& page, CanvasPoint p) {
  if (!may_draw_on_layer(app, page)) return;
  // Pressure 1 seeds the easing, and p stays as the fixed anchor for perspective snapping.
  app.drag = DragStroke{{StrokePoint{float(p.x), float(p.y), 1.0f}}, app.now(), p};
}

void sample_stroke(EditorApp& app, DragStroke& stroke, const ComicPage& page, CanvasPoint p) {
  CanvasPoint q = snap_stroke_to_perspective(page.perspective, stroke.start, p);
  float qx = float(q.x), qy = float(q.y);
  auto now = app.now();
  double dt = std::chrono::duration<double>(now - stroke.last_sample_time).count();
  stroke.last_sample_time = now;
  const StrokePoint prev = stroke.points.empty() ? StrokePoint{qx, qy, 1.0f} : stroke.points.back();
  // Measured between snapped points, so pointer movement that snapping removes does not count as
  // speed.
  double d = std::hypot(double(qx) - prev.x, double(qy) - prev.y);
  float pressure = next_stroke_pressure(prev.pressure, d, dt, usable_pen_force(app.latest_touch_force),
                                        app.brush.pressure);
  stroke.points.push_back({qx, qy, pressure});
}

void commit_stroke(EditorApp& app, const DragStroke& stroke) {
  if (stroke.points.empty()) return;
  app.push_undo();
  std::vector<StrokePoint> smoothed = smooth_stroke(stroke.points, float(app.brush.smoothing));
  if (app.current_page >= app.project.pages.size()) return;
  ComicPage& page = app.project.pages[app.current_page];
  if (app.current_layer >= page.layers.size()) return;
  ComicLayer& layer = page.layers[app.current_layer];  // its lock was checked at the press
  const BrushProfile& b = app.brush;
  if (app.current_tool == Tool::MaskBrush) {
    // Mask strokes ignore the brush's tip, colour, opacity and taper, and are not mirrored.
    layer.mask_strokes.push_back(
        VectorStroke{Uuid::create(), BrushTip::Monoline, "#000000", float(b.size), 1.0f, 0.0f, std::move(smoothed)});
    // Painting on a disabled mask turns it back on.
    layer.mask_disabled = false;
  } else {
    // Mirroring uses the bounded size, as the view does, because stored page sizes may be damaged.
    CanvasSize size = bounded_page_size(page);
    for (auto& copy : mirror_stroke(smoothed, page.perspective.symmetry, size.width, size.height))
      layer.strokes.push_back(VectorStroke{Uuid::create(), b.tip, b.color_hex, float(b.size), float(b.opacity),
                                           float(b.taper), std::move(copy)});
  }
  app.mark_changed();
}

}  // namespace vx
