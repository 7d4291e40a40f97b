// ui/canvas/canvas_geometry.h: where the page sits on the canvas, and the shapes of the
// overlays, as plain arithmetic on screen points (y down).
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "core/model/guides.h"

namespace vx {

struct Vec2 {
  float x = 0, y = 0;
  bool operator==(const Vec2&) const = default;
};
inline Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
inline Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
inline Vec2 operator*(float s, Vec2 a) { return {s * a.x, s * a.y}; }

struct ScreenRect {
  Vec2 min, max;
  Vec2 center() const { return {(min.x + max.x) / 2, (min.y + max.y) / 2}; }
  float width() const { return max.x - min.x; }
  float height() const { return max.y - min.y; }
  bool contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
  ScreenRect inset(float d) const { return {{min.x + d, min.y + d}, {max.x - d, max.y - d}}; }
  bool operator==(const ScreenRect&) const = default;
};

// The view: zoom in screen points per page unit, pan of the page centre from the canvas centre.
struct CanvasViewState {
  float zoom = 0.72f;
  Vec2 pan;
};

ScreenRect page_screen_rect(const ScreenRect& canvas, Vec2 page_size, float zoom, Vec2 pan);
inline Vec2 page_to_screen(const ScreenRect& page_rect, float zoom, Vec2 q) { return page_rect.min + zoom * q; }

// Fits the page with 24 points of room on each side (zoom 0.2..2.5) and centres it. False,
// changing nothing, while the canvas is 60 points or less in either direction.
bool fit_page(const ScreenRect& canvas, Vec2 page_size, CanvasViewState& view);

// One frame of scrolling: with Ctrl and a vertical delta, zoom (0.2..4.0) about the pointer;
// otherwise pan by the delta. Nothing unless the pointer is over the canvas.
void scroll_canvas(const ScreenRect& canvas, Vec2 page_size, std::optional<Vec2> pointer, Vec2 delta,
                   bool ctrl, CanvasViewState& view);

// The reference picture's rectangle for its corner (scale held in 0.2..0.9).
ScreenRect reference_rect(const ScreenRect& page_rect, GuideCorner corner, double scale);
uint8_t reference_alpha(double opacity);  // opacity held in 0.1..0.95, scaled to 0..255

// Positions start + k * step for k = 1, 2, ... strictly below end (none for a step <= 0).
std::vector<float> grid_positions(float start, float end, float step);

// Rays per vanishing point: rayCount held in 12..36.
uint32_t vanishing_ray_count(uint64_t ray_count);

// Standard base64 read leniently: stops at the first '=', skips every byte outside the
// alphabet, drops an incomplete last group's spare bits.
std::vector<uint8_t> decode_base64_lenient(std::string_view text);

}  // namespace vx
