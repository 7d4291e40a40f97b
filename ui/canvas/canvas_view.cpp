#include "ui/canvas/canvas_view.h"

#include <algorithm>
#include <cmath>

#include "core/export/decode_image.h"
#include "core/export/lettering.h"
#include "core/model/color.h"
#include "imgui.h"
#include "imgui_internal.h"  // ClearActiveID
#include "ui/app/editor_app.h"
#include "ui/canvas/canvas_gestures.h"
#include "ui/canvas/canvas_menu.h"
#include "ui/canvas/text_editor.h"

namespace vx {

namespace {

// ImGui's mouse wheel counts lines; the canvas works in points, 50 to a line.
constexpr float SCROLL_POINTS_PER_LINE = 50.0f;
constexpr float PI = 3.14159265358979f;

ImVec2 im(Vec2 v) { return {v.x, v.y}; }
Vec2 v2(ImVec2 v) { return {v.x, v.y}; }
uint32_t col(UiColor c) { return c.packed(); }
uint32_t opaque(Rgba8 c) { return IM_COL32(c.r, c.g, c.b, 255); }

// ImGui strokes a rectangle along a path half a point inside the corners it is given; these
// place a stroke of width w centred on, wholly inside or wholly outside the rectangle's edge.
void stroke_centred(ImDrawList* dl, ScreenRect r, float w, uint32_t c, float rounding = 0) {
  dl->AddRect({r.min.x - 0.5f, r.min.y - 0.5f}, {r.max.x + 0.5f, r.max.y + 0.5f}, c, rounding, 0, w);
}
void stroke_inside(ImDrawList* dl, ScreenRect r, float w, uint32_t c, float rounding = 0) {
  stroke_centred(dl, r.inset(w / 2), w, c, rounding);
}
void stroke_outside(ImDrawList* dl, ScreenRect r, float w, uint32_t c, float rounding = 0) {
  stroke_centred(dl, r.inset(-w / 2), w, c, rounding);
}

// ImGui 1.86 has no ellipse: a closed path of short segments.
void stroke_ellipse(ImDrawList* dl, Vec2 centre, Vec2 radii, float w, uint32_t c) {
  int n = std::clamp(static_cast<int>((std::fabs(radii.x) + std::fabs(radii.y)) * 0.5f), 24, 256);
  for (int i = 0; i < n; ++i) {
    float t = 2 * PI * i / n;
    dl->PathLineTo({centre.x + radii.x * std::cos(t), centre.y + radii.y * std::sin(t)});
  }
  dl->PathStroke(c, ImDrawFlags_Closed, w);
}

ScreenRect frame_on_screen(const ScreenRect& page_rect, float z, const CanvasRect& f) {
  Vec2 min = page_to_screen(page_rect, z, {float(f.origin.x), float(f.origin.y)});
  return {min, min + z * Vec2{float(f.size.width), float(f.size.height)}};
}

void paint_reference(EditorApp& app, ImDrawList* dl, const ComicPage& page, const ScreenRect& page_rect,
                     const CanvasColors& colors) {
  const ReferenceGuide& g = page.reference_guide;
  if (!g.enabled || !g.image_b64) return;
  const SharedText& text = *g.image_b64;
  const Texture* tex = reference_picture(app, text);  // decoded on a worker; none until then
  if (!tex) return;
  ScreenRect r = reference_rect(page_rect, g.corner, g.scale);
  dl->AddImage((*tex)->id, im(r.min), im(r.max), {0, 0}, {1, 1},
               IM_COL32(255, 255, 255, reference_alpha(g.opacity)));
  stroke_inside(dl, r, 1.2f, col(colors.teal), 4.0f);
}

void paint_vanishing_points(ImDrawList* dl, const PerspectiveConfig& p, const ScreenRect& page_rect, float z,
                            const CanvasColors& colors) {
  struct Point {
    CanvasPoint vp;
    UiColor color;
  };
  std::vector<Point> points;
  switch (p.mode) {
    case PerspectiveMode::OnePoint: points = {{p.vp1, {242, 100, 75, 115}}}; break;
    case PerspectiveMode::TwoPoint: points = {{p.vp1, {242, 100, 75, 105}}, {p.vp2, {103, 163, 154, 115}}}; break;
    case PerspectiveMode::ThreePoint:
      points = {{p.vp1, {242, 100, 75, 95}}, {p.vp2, {103, 163, 154, 95}}, {p.vp3, {242, 162, 27, 105}}};
      break;
    default: return;
  }
  uint32_t n = vanishing_ray_count(p.ray_count);
  for (const auto& pt : points) {
    Vec2 v = page_to_screen(page_rect, z, {float(pt.vp.x), float(pt.vp.y)});
    for (uint32_t i = 0; i < n; ++i) {
      float t = 2 * PI * i / n;
      dl->AddLine(im(v), {v.x + 2400 * std::cos(t), v.y + 2400 * std::sin(t)}, col(pt.color), 1.0f);
    }
    dl->AddCircleFilled(im(v), 7.0f, col(colors.accent));
    dl->AddCircle(im(v), 7.0f, IM_COL32(0, 0, 0, 255), 0, 1.8f);
  }
  stroke_inside(dl, page_rect.inset(18 * z), 1.0f, IM_COL32(103, 163, 154, 140));
}

void paint_perspective(ImDrawList* dl, const PerspectiveConfig& p, const ScreenRect& page_rect, float z,
                       const CanvasColors& colors) {
  if (p.mode == PerspectiveMode::Isometric) {
    float h = 48 * z, t = page_rect.width() * 0.57735f;
    uint32_t c = IM_COL32(103, 163, 154, 95);
    if (!(h > 0)) return;
    int lines = 0;  // a bound for any zoom a caller may have left
    for (float y = page_rect.min.y - t; y < page_rect.max.y + t && lines < 4096; y += h, ++lines) {
      dl->AddLine({page_rect.min.x, y}, {page_rect.max.x, y + t}, c, 1.0f);
      dl->AddLine({page_rect.min.x, y + t}, {page_rect.max.x, y}, c, 1.0f);
    }
  } else if (p.mode == PerspectiveMode::Fisheye) {
    Vec2 v = page_to_screen(page_rect, z, {float(p.vp1.x), float(p.vp1.y)});
    uint32_t c = IM_COL32(242, 162, 27, 110);
    for (int i = 1; i <= 5; ++i) dl->AddCircle(im(v), 95 * z * i, c, 0, 1.0f);
    for (int i = 0; i < 16; ++i) {
      float a = 2 * PI * i / 16;
      dl->AddLine(im(v), {v.x + 1400 * std::cos(a), v.y + 1400 * std::sin(a)}, c, 1.0f);
    }
    dl->AddCircleFilled(im(v), 7.0f, col(colors.accent));
  } else {
    paint_vanishing_points(dl, p, page_rect, z, colors);
  }
}

void paint_gesture(EditorApp& app, ImDrawList* dl, const ScreenRect& page_rect, float z, const CanvasColors& colors) {
  auto screen = [&](float x, float y) { return im(page_to_screen(page_rect, z, {x, y})); };
  uint32_t brush_color = opaque(parse_hex_color(app.brush.color_hex));
  if (const auto* s = std::get_if<DragStroke>(&app.drag)) {
    uint32_t c = app.current_tool == Tool::MaskBrush ? col(MASK_PREVIEW_COLOR)
                 : app.brush.tip == BrushTip::Eraser ? col(ERASER_PREVIEW_COLOR)
                                                     : brush_color;
    for (size_t i = 1; i < s->points.size(); ++i) {
      const StrokePoint &a = s->points[i - 1], &b = s->points[i];
      float w = std::max(static_cast<float>(app.brush.size) * z * b.pressure, 1.0f);
      dl->AddLine(screen(a.x, a.y), screen(b.x, b.y), c, w);
    }
  } else if (const auto* sh = std::get_if<DragShape>(&app.drag)) {
    float w = std::max(static_cast<float>(app.brush.size) * z, 1.5f);
    ImVec2 a = screen(float(sh->start.x), float(sh->start.y)), b = screen(float(sh->end.x), float(sh->end.y));
    ScreenRect r{{std::min(a.x, b.x), std::min(a.y, b.y)}, {std::max(a.x, b.x), std::max(a.y, b.y)}};
    switch (app.quick_shape) {
      case QuickShape::Line: dl->AddLine(a, b, brush_color, w); break;
      case QuickShape::Rect: stroke_centred(dl, r, w, brush_color); break;
      case QuickShape::Oval: stroke_ellipse(dl, r.center(), {r.width() / 2, r.height() / 2}, w, brush_color); break;
    }
  } else if (const auto* l = std::get_if<DragLasso>(&app.drag)) {
    if (l->points.size() < 2) return;
    for (const auto& p : l->points) dl->PathLineTo(screen(float(p.x), float(p.y)));
    dl->PathStroke(col(colors.accent), 0, 2.0f);
  }
}

void paint_selection(EditorApp& app, ImDrawList* dl, const ComicPage& page, const ScreenRect& page_rect, float z,
                     const CanvasColors& colors) {
  if (app.selected_element) {
    auto it = std::find_if(page.elements.begin(), page.elements.end(),
                           [&](const ComicElement& e) { return e.id == *app.selected_element; });
    if (it == page.elements.end()) return;
    ScreenRect r = frame_on_screen(page_rect, z, it->frame);
    stroke_outside(dl, r, 2.0f, col(colors.accent), 4.0f);
    if (it->is_locked) return;
    dl->AddCircleFilled(im(r.max), 6.0f, col(colors.accent));
    if (it->tail && !it->hides_tail) {
      ImVec2 t = im(page_to_screen(page_rect, z, {float(it->tail->x), float(it->tail->y)}));
      dl->AddCircleFilled(t, 6.5f, col(colors.teal));
      dl->AddCircle(t, 6.5f, IM_COL32(255, 255, 255, 255), 0, 1.5f);
    }
    return;
  }
  if (app.selected_panel) {
    auto it = std::find_if(page.panels.begin(), page.panels.end(),
                           [&](const ComicPanel& p) { return p.id == *app.selected_panel; });
    if (it == page.panels.end()) return;
    ScreenRect r = frame_on_screen(page_rect, z, it->frame);
    stroke_outside(dl, r, 2.5f, col(colors.accent));
    dl->AddCircleFilled(im(r.max), 7.0f, col(colors.accent));  // locked panels show it too
  }
}

}  // namespace

void paint_canvas_overlays(EditorApp& app, ImDrawList* dl, const ComicPage& page, const ScreenRect& page_rect,
                           const CanvasColors& colors) {
  const float z = app.zoom;
  paint_reference(app, dl, page, page_rect, colors);

  if (page.bleed > 0.5) stroke_inside(dl, page_rect.inset(static_cast<float>(page.bleed) * z), 1.0f, col(colors.coral));

  if (app.show_grid) {
    float g = 32 * z;
    for (float x : grid_positions(page_rect.min.x, page_rect.max.x, g))
      dl->AddLine({x, page_rect.min.y}, {x, page_rect.max.y}, col(GRID_COLOR), 1.0f);
    for (float y : grid_positions(page_rect.min.y, page_rect.max.y, g))
      dl->AddLine({page_rect.min.x, y}, {page_rect.max.x, y}, col(GRID_COLOR), 1.0f);
  }

  SymmetryMode sym = page.perspective.symmetry;
  Vec2 mid = page_rect.center();
  if (sym == SymmetryMode::VerticalMirror || sym == SymmetryMode::Quadrant)
    dl->AddLine({mid.x, page_rect.min.y}, {mid.x, page_rect.max.y}, col(SYMMETRY_COLOR), 1.5f);
  if (sym == SymmetryMode::HorizontalMirror || sym == SymmetryMode::Quadrant)
    dl->AddLine({page_rect.min.x, mid.y}, {page_rect.max.x, mid.y}, col(SYMMETRY_COLOR), 1.5f);

  paint_perspective(dl, page.perspective, page_rect, z, colors);

  for (const auto& e : page.elements)
    if (text_overflows(e, app.font_set))
      stroke_outside(dl, frame_on_screen(page_rect, z, e.frame), 1.5f, col(colors.error), 4.0f);

  paint_gesture(app, dl, page_rect, z, colors);
  paint_selection(app, dl, page, page_rect, z, colors);
}

void canvas_ui(EditorApp& app, ViewportCommands& commands, const CanvasColors& colors, UiLanguage lang) {
  // 1. A copy: painting and hit tests read it while edits go to the book itself.
  if (app.current_page >= app.project.pages.size()) return;
  const ComicPage page = app.project.pages[app.current_page];

  ImVec2 wmin = ImGui::GetWindowPos(), wsize = ImGui::GetWindowSize();
  ScreenRect canvas{v2(wmin), {wmin.x + wsize.x, wmin.y + wsize.y}};
  // Stored sizes are kept as read; the view works with the bounded ones the renderer uses.
  CanvasSize bounded = bounded_page_size(page);
  Vec2 page_size{static_cast<float>(bounded.width), static_cast<float>(bounded.height)};

  // 2. Fit, then wheel zoom and pan.
  CanvasViewState view{app.zoom, {app.pan[0], app.pan[1]}};
  // A view no gesture can make (a caller's NaN, a huge zoom) would send the overlays'
  // geometry far past what the draw list can hold: it is brought back into range here.
  view.zoom = std::isfinite(view.zoom) ? std::clamp(view.zoom, 0.05f, 8.0f) : 1.0f;
  if (!std::isfinite(view.pan.x) || std::fabs(view.pan.x) > 1e6f) view.pan.x = 0;
  if (!std::isfinite(view.pan.y) || std::fabs(view.pan.y) > 1e6f) view.pan.y = 0;
  if (app.fit_requested && fit_page(canvas, page_size, view)) app.fit_requested = false;
  const ImGuiIO& io = ImGui::GetIO();
  // Only while the canvas itself is under the pointer: a window over it scrolls on its own.
  if (ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem)) {
    std::optional<Vec2> pointer;
    if (ImGui::IsMousePosValid()) pointer = v2(io.MousePos);
    Vec2 delta{-io.MouseWheelH * SCROLL_POINTS_PER_LINE, io.MouseWheel * SCROLL_POINTS_PER_LINE};
    scroll_canvas(canvas, page_size, pointer, delta, io.KeyCtrl, view);
  }
  app.zoom = view.zoom;
  app.pan[0] = view.pan.x;
  app.pan[1] = view.pan.y;

  // 3. The canvas takes clicks and drags over its whole rectangle; painting is clipped to it.
  // A press on the canvas while the text field holds the pointer goes to the canvas: the field
  // then loses focus to it, and the press also acts (selects with the Select tool).
  if (app.inline_edit.active && ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem) &&
      std::any_of(std::begin(io.MouseClicked), std::end(io.MouseClicked), [](bool b) { return b; }))
    ImGui::ClearActiveID();
  bool hovered = false;
  CanvasPointer pointer;
  if (canvas.width() >= 1 && canvas.height() >= 1) {
    ImGui::SetCursorScreenPos(im(canvas.min));
    bool pressed = ImGui::InvisibleButton("##canvas", ImVec2(canvas.width(), canvas.height()),
                                          ImGuiButtonFlags_MouseButtonLeft | ImGuiButtonFlags_MouseButtonRight |
                                              ImGuiButtonFlags_MouseButtonMiddle);
    hovered = ImGui::IsItemHovered();
    pointer = read_canvas_pointer(pressed, ImGui::IsItemActive());
  }
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->PushClipRect(im(canvas.min), im(canvas.max), true);

  // 4. The page and its overlays.
  ScreenRect page_rect = page_screen_rect(canvas, page_size, app.zoom, {app.pan[0], app.pan[1]});
  dl->AddRectFilled({page_rect.min.x, page_rect.min.y + 8}, {page_rect.max.x, page_rect.max.y + 8},
                    col(PAGE_SHADOW_COLOR));
  if (auto tex = app.page_texture(app.current_page)) dl->AddImage((*tex)->id, im(page_rect.min), im(page_rect.max));
  else if (app.page_render_pending(app.current_page))  // the empty page until its first picture
    dl->AddRectFilled(im(page_rect.min), im(page_rect.max), opaque(parse_hex_color(page.background_hex)));
  paint_canvas_overlays(app, dl, page, page_rect, colors);
  dl->PopClipRect();

  // 5. The on-canvas text editor, placed from this frame's view.
  inline_text_editor(app, page_rect, app.zoom);

  // 6. The crosshair, then pointer input turned into edits.
  if (hovered && app.current_tool != Tool::Select) commands.crosshair_cursor = true;
  handle_canvas_input(app, page, CanvasView{page_rect, app.zoom}, pointer);

  // 7. The right-click menu.
  if (pointer.secondary_clicked) ImGui::OpenPopup("##canvas_menu");
  if (ImGui::BeginPopup("##canvas_menu")) {
    canvas_context_menu_ui(app, lang);
    ImGui::EndPopup();
  }
}

}  // namespace vx
