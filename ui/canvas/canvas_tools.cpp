// The canvas tools that are not freehand strokes, and the geometry they share.
#include "ui/canvas/canvas_tools.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "core/drawing/layer_edits.h"
#include "ui/app/editor_app.h"

namespace vx {

// ---- Geometry ----

bool frame_contains(const CanvasRect& f, CanvasPoint p) {
  return f.origin.x <= p.x && p.x <= f.origin.x + f.size.width && f.origin.y <= p.y &&
         p.y <= f.origin.y + f.size.height;
}

// Walks from the back because later items lie on top; the first frame that contains p ends the
// search. It needs only a frame and an id from an item, so elements and panels share it.
template <class List>
static std::optional<Uuid> topmost_hit(const List& items, CanvasPoint p) {
  for (auto it = items.rbegin(); it != items.rend(); ++it)
    if (frame_contains(it->frame, p)) return it->id;
  return std::nullopt;
}

std::optional<Uuid> hit_test_elements(const decltype(ComicPage::elements)& elements, CanvasPoint p) {
  return topmost_hit(elements, p);
}
std::optional<Uuid> hit_test_panels(const decltype(ComicPage::panels)& panels, CanvasPoint p) {
  return topmost_hit(panels, p);
}

std::vector<StrokePoint> ellipse_outline_points(CanvasPoint c, double rx, double ry) {
  constexpr double PI = 3.14159265358979323846;
  std::vector<StrokePoint> out;
  out.reserve(37);
  // Steps of 10 degrees; i = 36 repeats i = 0 to close the outline. As y grows downward, i = 9 is
  // the bottom of the ellipse, not the top.
  for (int i = 0; i <= 36; ++i) {
    double a = 2 * PI * i / 36;
    out.push_back({float(c.x + rx * std::cos(a)), float(c.y + ry * std::sin(a)), 1.0f});
  }
  return out;
}

std::vector<StrokePoint> shape_outline_points(QuickShape kind, CanvasPoint s, CanvasPoint e) {
  auto pt = [](double x, double y) { return StrokePoint{float(x), float(y), 1.0f}; };
  switch (kind) {
    case QuickShape::Line: return {pt(s.x, s.y), pt(e.x, e.y)};
    case QuickShape::Rect: return {pt(s.x, s.y), pt(e.x, s.y), pt(e.x, e.y), pt(s.x, e.y), pt(s.x, s.y)};
    default:
      // fabs lets the drag run in any direction. Corners (10, 10) and (12, 40) give centre (11,
      // 25), a half width of 1 raised to 4 and a half height of 15.
      return ellipse_outline_points({(s.x + e.x) / 2, (s.y + e.y) / 2}, std::max(std::fabs(e.x - s.x) / 2, 4.0),
                                    std::max(std::fabs(e.y - s.y) / 2, 4.0));
  }
}

// ---- Tool edits ----

static ComicLayer* current_layer_of(EditorApp& app) {
  // Null when the page or layer index is out of range. The pointer leads into the layers vector,
  // so adding or removing layers can invalidate it; callers fetch it after push_undo and use it at
  // once.
  if (app.current_page >= app.project.pages.size()) return nullptr;
  auto& layers = app.project.pages[app.current_page].layers;
  return app.current_layer < layers.size() ? &layers[app.current_layer] : nullptr;
}

bool may_draw_on_layer(EditorApp& app, const ComicPage& page) {
  if (!app.can_edit()) return false;
  // A missing layer is reported with the same message as a locked one; a failed can_edit returns
  // before a status is set here.
  if (app.current_layer >= page.layers.size() || page.layers[app.current_layer].is_locked) {
    app.set_status(tr(app.ui_lang, "Active layer is locked", "当前图层已锁定"));
    return false;
  }
  return true;
}

void bucket_fill_at(EditorApp& app, CanvasPoint p) {
  if (!app.can_edit()) return;
  app.push_undo();
  if (app.current_page >= app.project.pages.size()) return;
  ComicPage& page = app.project.pages[app.current_page];
  if (page.layers.empty()) return;
  // The empty check above keeps size() - 1 from wrapping round. With three layers and a current
  // index of 7, the fill lands on index 2.
  ComicLayer& layer = page.layers[std::min(app.current_layer, page.layers.size() - 1)];
  if (layer.is_locked) return;
  // The bounded size is at least 1 on each side, so the clamp range is never inverted.
  CanvasSize size = bounded_page_size(page);
  ColorPatch patch;
  patch.id = Uuid::create();
  // Clamped before the cast, since converting a negative double to an unsigned type is undefined.
  // On a page 800 wide, x = 800.4 becomes 799 and x = -3 becomes 0.
  patch.seed_x = static_cast<uint32_t>(std::clamp(p.x, 0.0, size.width - 1));
  patch.seed_y = static_cast<uint32_t>(std::clamp(p.y, 0.0, size.height - 1));
  patch.hex = app.brush.color_hex;
  patch.threshold = 0.16f;
  patch.gap_close = 2;
  patch.fill_source = app.fill_source;
  layer.patches.push_back(std::move(patch));
  app.mark_changed();
}

void pick_color_at(EditorApp& app, const ComicPage& page, CanvasPoint p) {
  if (!app.page_renderer) return;
  // While the page worker renders the page, rendering it here too would hold the interface as
  // long (a heavy picture can take seconds): nothing is picked.
  if (app.page_render_pending(app.current_page)) return;
  auto pixmap = app.page_renderer(page, 72, app.font_set, false);
  if (!pixmap) return;
  CanvasSize size = bounded_page_size(page);
  auto hex = pick_color(*pixmap, p.x, p.y, size.width, size.height);
  if (!hex) return;
  // The new colour has to reach the brush, the CMYK values and the saved preferences together, or
  // they would disagree.
  app.brush.color_hex = *hex;
  auto cmyk = hex_to_cmyk(*hex);
  std::copy(cmyk.begin(), cmyk.end(), app.ink_cmyk);
  app.prefs.brush.color_hex = *hex;
  save_prefs(app.prefs);
  app.set_status_string("Picked color " + *hex);
}

void commit_shape(EditorApp& app, const DragShape& shape) {
  std::vector<StrokePoint> points = shape_outline_points(app.quick_shape, shape.start, shape.end);
  if (points.size() < 2) return;
  app.push_undo();
  ComicLayer* layer = current_layer_of(app);
  if (!layer) return;
  layer->strokes.push_back(VectorStroke{Uuid::create(), BrushTip::Monoline, app.brush.color_hex,
                                        float(app.brush.size), float(app.brush.opacity), 0.0f, std::move(points)});
  app.mark_changed();
}

void commit_lasso(EditorApp& app, const DragLasso& lasso) {
  // Two points enclose no area, so this returns before an undo snapshot is taken.
  if (lasso.points.size() <= 2) return;
  app.push_undo();
  ComicLayer* layer = current_layer_of(app);
  if (!layer) return;
  // The count decides what follows: at zero the project is not marked as changed here and no
  // message appears.
  uint64_t n = lasso_delete(*layer, lasso.points);
  if (n == 0) return;
  app.mark_changed();
  app.set_status_string(uses_chinese_template(app.ui_lang)
                            ? fmt::format("套索已清除 {} 笔内容 (Ctrl+Z 可撤销)", n)
                            : fmt::format("Lasso cleared {} strokes/fills (Ctrl+Z to undo)", n));
}

}  // namespace vx
