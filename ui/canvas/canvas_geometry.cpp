/*
 * Works out where the page, its overlays and its guide lines lie on the canvas, and decodes base64
 * text. Zoom and pan live in the caller's view state; fitting and scrolling change it, and
 * page_screen_rect() turns it into a screen rectangle.
 */
#include "ui/canvas/canvas_geometry.h"

#include <algorithm>
#include <cmath>

namespace vx {

ScreenRect page_screen_rect(const ScreenRect& canvas, Vec2 page_size, float zoom, Vec2 pan) {
  // Pan is the offset between the two centres: with the canvas centre at 500, no pan, and an 800
  // wide page at zoom 0.5, the page spans 300 to 700.
  Vec2 min = canvas.center() + pan - (zoom / 2) * page_size;
  return {min, min + zoom * page_size};
}

bool fit_page(const ScreenRect& canvas, Vec2 page_size, CanvasViewState& view) {
  // Written as a negated test so that a NaN size is refused too; the view is then left untouched.
  if (!(canvas.width() > 60 && canvas.height() > 60)) return false;
  float z = std::min((canvas.width() - 48) / page_size.x, (canvas.height() - 48) / page_size.y);
  view.zoom = std::clamp(std::isnan(z) ? 0.2f : z, 0.2f, 2.5f);
  view.pan = {};
  return true;
}

void scroll_canvas(const ScreenRect& canvas, Vec2 page_size, std::optional<Vec2> pointer, Vec2 delta,
                   bool ctrl, CanvasViewState& view) {
  Vec2 h = pointer.value_or(Vec2{});
  if (!canvas.contains(h)) return;
  if (std::fabs(delta.y) > 0.1f && ctrl) {
    float f = std::clamp(1.0f + 0.0025f * delta.y, 0.75f, 1.35f);
    float z2 = std::clamp(view.zoom * f, 0.2f, 4.0f);
    Vec2 anchor = pointer ? *pointer : canvas.center();
    ScreenRect page = page_screen_rect(canvas, page_size, view.zoom, view.pan);
    Vec2 q = (1.0f / view.zoom) * (anchor - page.min);
    // Solves page_screen_rect() for the pan that keeps page point q under the anchor. With centre
    // 500, page width 800, anchor 400 and zoom going from 0.5 to 0.6, q is 200 and the pan 240 +
    // 280 - 500 = 20; the page then starts at 280, and 280 + 0.6 * 200 is 400 again.
    view.pan = (z2 / 2) * page_size + (anchor - z2 * q) - canvas.center();
    view.zoom = z2;
  } else if (delta.x * delta.x + delta.y * delta.y > 0.1f) {
    view.pan = view.pan + delta;
  }
}

ScreenRect reference_rect(const ScreenRect& page, GuideCorner corner, double scale) {
  float s = static_cast<float>(std::clamp(std::isnan(scale) ? 0.2 : scale, 0.2, 0.9));
  Vec2 size{s * page.width(), s * page.height()};
  switch (corner) {
    case GuideCorner::TopLeft: return {page.min, page.min + size};
    case GuideCorner::TopRight: return {{page.max.x - size.x, page.min.y}, {page.max.x, page.min.y + size.y}};
    case GuideCorner::BottomLeft: return {{page.min.x, page.max.y - size.y}, {page.min.x + size.x, page.max.y}};
    case GuideCorner::BottomRight: return {page.max - size, page.max};
    case GuideCorner::FullPage: break;
  }
  return page;
}

uint8_t reference_alpha(double opacity) {
  // NaN passes through clamp, and converting it to an integer is undefined, so it is replaced
  // first.
  double o = std::clamp(std::isnan(opacity) ? 0.1 : opacity, 0.1, 0.95);
  return static_cast<uint8_t>(std::floor(255.0 * o));
}

std::vector<float> grid_positions(float start, float end, float step) {
  std::vector<float> out;
  if (!(step > 0)) return out;
  // A step that small draws lines no one can tell apart; keep the count sane.
  if ((end - start) / step > 4096) return out;
  for (int k = 1;; ++k) {
    // Multiplied afresh for each line so that rounding errors do not add up. Both ends are left
    // out: 0 to 100 by 25 gives 25, 50 and 75.
    float v = start + k * step;
    if (!(v < end)) break;
    out.push_back(v);
  }
  return out;
}

uint32_t vanishing_ray_count(uint64_t ray_count) {
  return static_cast<uint32_t>(std::clamp<uint64_t>(ray_count, 12, 36));
}

std::vector<uint8_t> decode_base64_lenient(std::string_view text) {
  std::vector<uint8_t> out;
  out.reserve(text.size() / 4 * 3);
  uint32_t acc = 0;
  int bits = 0;
  for (char ch : text) {
    int v;
    if (ch >= 'A' && ch <= 'Z') v = ch - 'A';
    else if (ch >= 'a' && ch <= 'z') v = ch - 'a' + 26;
    else if (ch >= '0' && ch <= '9') v = ch - '0' + 52;
    else if (ch == '+') v = 62;
    else if (ch == '/') v = 63;
    else if (ch == '=') break;
    else continue;
    // Each character adds six bits, and a byte leaves once eight are there: "TWE=" gives 77 and
    // 97, and the two bits left over are dropped.
    acc = (acc << 6) | static_cast<uint32_t>(v);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<uint8_t>(acc >> bits));
      acc &= (1u << bits) - 1;
    }
  }
  return out;
}

}  // namespace vx
