// ui/canvas/stroke_recording.h: freehand strokes of the brush tools, from the press through
// one sample per drag frame to the commit on release, with the simulated or real pen
// pressure of each point.
#pragma once
#include <optional>

#include "core/model/geometry.h"
#include "ui/canvas/canvas_tools.h"

namespace vx {

struct EditorApp;
struct ComicPage;

// ---- Pressure model ----

inline constexpr double MIN_SAMPLE_SECONDS = 0.004;  // the time step's floor

// A pen force the model may use: none when it is not finite (such a value would make the
// book unsaveable), otherwise held to 0..1.
std::optional<float> usable_pen_force(std::optional<float> force);

// The pressure of the next point: the target is the pen force when there is one, else a
// speed model over `distance` page units in `dt_seconds`; scaled by the pressure setting
// (0..2; 0 gives pressure 1 throughout) and eased from the previous point's pressure.
float next_stroke_pressure(float previous, double distance, double dt_seconds, std::optional<float> force,
                           double setting);

// ---- The three steps ----

// On a press on the page: the edit guard, then the current layer of `page` must exist and be
// unlocked; then a stroke of one point at p.
void start_stroke(EditorApp& app, const ComicPage& page, CanvasPoint p);
// Each drag frame: one point at p, snapped to the page's perspective guides, with pressure
// from EditorApp::latest_touch_force or the pointer's speed.
void sample_stroke(EditorApp& app, DragStroke& stroke, const ComicPage& page, CanvasPoint p);
// On release: one undo step holding the smoothed stroke and its mirror copies (a mask
// stroke with the mask brush) on the current layer.
void commit_stroke(EditorApp& app, const DragStroke& stroke);

}  // namespace vx
