// core/drawing/stroke_assists.h: shaping a brush stroke before it is stored: snapping the
// pointer to the page's perspective guides, smoothing the finished points, and making the
// mirrored copies of the page's symmetry mode. Stateless; inputs are never changed.
#pragma once
#include <span>
#include <vector>

#include "core/model/geometry.h"
#include "core/model/guides.h"
#include "core/model/stroke.h"

namespace vx {

// ---- Smoothing (32-bit, like the stored points) ----

// Strengths above this act as this: a stronger pass would amplify wiggles instead of
// relaxing them, and a huge strength from a damaged preferences file would otherwise run
// billions of passes and end in non-finite points that no project file can hold.
inline constexpr float MAX_SMOOTH_STRENGTH = 2.0f;

// ceil(5 x strength) passes that pull each inner point towards its neighbours by
// strength / 4 of the difference; ends and pressures stay. Fewer than 3 points, or a
// strength of 0.01 or less, gives an unchanged copy.
std::vector<StrokePoint> smooth_stroke(std::span<const StrokePoint> points, float strength);

// ---- Perspective snap (64-bit page coordinates) ----

// Unit vectors from `start` towards each vanishing point more than 8 units away, in order.
// Directions are held in CanvasPoint as (x, y) components.
std::vector<CanvasPoint> guide_directions(std::span<const CanvasPoint> vanishing_points,
                                          CanvasPoint start);

// The point on the guide line through `start` nearest to `current`, over the mode's guide
// directions; `current` itself when snapping is off, the pointer is within 2 units of the
// start, or the mode gives no direction.
CanvasPoint snap_stroke_to_perspective(const PerspectiveConfig& config, CanvasPoint start,
                                       CanvasPoint current);

// ---- Symmetry (32-bit) ----

// The points first, then their mirror copies across x = a/2 and/or y = b/2 (a, b: the page
// width and height): 1 list for "off", 2 for either mirror, 4 for "quadrant". Each list
// keeps the input's point order and pressures.
std::vector<std::vector<StrokePoint>> mirror_stroke(std::span<const StrokePoint> points,
                                                    SymmetryMode mode, double a, double b);

}  // namespace vx
