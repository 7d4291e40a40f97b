/*
 * Turns each frame's pointer state into canvas edits. read_canvas_pointer reduces the toolkit's
 * state to a CanvasPointer, and handle_canvas_input applies that to the app. The gesture lives in
 * app.drag between frames: canvas_press picks its kind, DragUpdate advances it and commit finishes
 * it. Strokes, shapes and lassos reach the commit functions only on release, while moves, resizes
 * and tail drags write into the project on every drag frame, so their undo step is pushed at the
 * press, before the first change.
 */
#include "ui/canvas/canvas_gestures.h"

#include <algorithm>
#include <cmath>

#include <SDL_scancode.h>

#include "imgui.h"
#include "ui/app/editor_app.h"
#include "ui/canvas/canvas_tools.h"
#include "ui/canvas/stroke_recording.h"

namespace vx {

// Undoes page_to_screen, so the zoom must not be zero. With the page at (100, 50) and zoom 0.5,
// screen point (200, 150) is page point (200, 200).
CanvasPoint CanvasView::page_point(Vec2 s) const {
  float x = (s.x - page_rect.min.x) / zoom, y = (s.y - page_rect.min.y) / zoom;
  return {x, y};
}

// ---- Reading the pointer ----

CanvasPointer read_canvas_pointer(bool pressed, bool active) {
  const ImGuiIO& io = ImGui::GetIO();
  ImGuiStorage* storage = ImGui::GetStateStorage();
  // Two slots outlive the frame: key holds the dragging button, or -1 for none, and key + 1 holds
  // whether that drag pans.
  const ImGuiID key = ImGui::GetID("##canvas_drag_button");
  int button = storage->GetInt(key, -1);  // the button of the drag in progress
  CanvasPointer out;
  if (ImGui::IsMousePosValid()) out.position = Vec2{io.MousePos.x, io.MousePos.y};
  out.primary_held = io.MouseDown[0];

  // A running drag follows only the button that began it. The frame that ends it cannot also start
  // another, because the search for a new drag is in the other branch.
  if (button >= 0) {
    if (active && io.MouseDown[button]) {
      out.dragging = true;
      // The choice made at the start is read back, so letting go of Space halfway does not turn a
      // pan into an edit.
      out.panning = storage->GetBool(key + 1, false);
    } else {
      out.drag_ended = true;
      button = -1;
    }
  } else if (active) {
    bool space = ImGui::IsKeyDown(SDL_SCANCODE_SPACE);
    // The lowest button past the threshold wins when several are held.
    for (int b = 0; b < 3; ++b) {
      if (!io.MouseDown[b] || !ImGui::IsMouseDragging(b)) continue;
      if (b == 1 && !space) continue;  // the secondary button opens the menu
      button = b;
      out.drag_started = out.dragging = true;
      out.panning = b == 2 || space;
      out.press_position = {io.MouseClickedPos[b].x, io.MouseClickedPos[b].y};
      storage->SetBool(key + 1, out.panning);
      break;
    }
  }
  storage->SetInt(key, button);

  // The toolkit reports a click after a drag too: a click is a release that stayed within
  // the drag threshold.
  const float threshold = io.MouseDragThreshold * io.MouseDragThreshold;
  // The toolkit keeps the largest distance squared, so the threshold is squared too: with 6
  // points, a press that strayed 5 compares 25 with 36 and is still a click. A release that ends a
  // drag is never a click as well.
  if (pressed && !out.drag_ended && io.MouseReleased[0] && io.MouseDragMaxDistanceSqr[0] < threshold) {
    out.clicked = true;
    out.press_position = {io.MouseClickedPos[0].x, io.MouseClickedPos[0].y};
  }
  out.secondary_clicked = pressed && io.MouseReleased[1] && io.MouseDragMaxDistanceSqr[1] < threshold;
  out.double_clicked = active && io.MouseDoubleClicked[0];
  return out;
}

// ---- Press handling ----

std::optional<int> vanishing_point_at(const PerspectiveConfig& pc, CanvasPoint p, float zoom) {
  // The mode decides how many of the three stored points have handles; points beyond that count
  // are ignored even if the pointer is on them. Distances are scaled by the zoom so the reach
  // stays the same on screen: 20 page units at zoom 0.5 count as 10. The first point in reach
  // wins, not the nearest.
  int count = 0;
  switch (pc.mode) {
    case PerspectiveMode::OnePoint:
    case PerspectiveMode::Fisheye: count = 1; break;
    case PerspectiveMode::TwoPoint: count = 2; break;
    case PerspectiveMode::ThreePoint: count = 3; break;
    default: return std::nullopt;
  }
  const CanvasPoint vps[] = {pc.vp1, pc.vp2, pc.vp3};
  for (int i = 0; i < count; ++i)
    if (zoom * std::hypot(p.x - vps[i].x, p.y - vps[i].y) <= VANISHING_POINT_REACH) return i + 1;
  return std::nullopt;
}

namespace {

// Gives a pointer into the list itself, or null when the id is gone. It must not be kept across a
// change to the list, which is why gestures store ids.
template <class List>
auto* find_by_id(List& items, const Uuid& id) {
  auto it = std::find_if(items.begin(), items.end(), [&](const auto& x) { return x.id == id; });
  return it == items.end() ? nullptr : &*it;
}

float screen_distance(float zoom, CanvasPoint a, CanvasPoint b) { return zoom * std::hypot(a.x - b.x, a.y - b.y); }

CanvasPoint corner_of(const CanvasRect& f) { return {f.origin.x + f.size.width, f.origin.y + f.size.height}; }

Vec2 grab(CanvasPoint p) { return {float(p.x), float(p.y)}; }

// A protected book is not changed by the canvas: handles, moves and resizes only select.
void select_press(EditorApp& app, const ComicPage& page, float zoom, CanvasPoint p) {
  // The order of the tests is the rule here: handles of the selected element, then elements, then
  // the handle of the selected panel, then panels, and last a press on nothing, which clears the
  // selection. Handles go before the hit test of their own kind because their reach extends
  // outside the frame.
  const bool editable = !app.project.protected_from_changes;
  if (app.selected_element && editable) {
    const ComicElement* e = find_by_id(page.elements, *app.selected_element);
    if (e && !e->is_locked) {
      // The tail is tried before the corner, so it wins where the two overlap.
      if (e->tail && !e->hides_tail && screen_distance(zoom, p, *e->tail) <= ELEMENT_HANDLE_REACH) {
        app.push_undo();
        app.drag = DragTail{e->id};
        return;
      }
      if (screen_distance(zoom, p, corner_of(e->frame)) <= ELEMENT_HANDLE_REACH) {
        app.push_undo();
        // The size and the grab point at the press are kept, so every later frame is worked out
        // from them and errors do not add up.
        app.drag = DragResizeElement{e->id, e->frame.size, grab(p)};
        return;
      }
    }
  }
  if (auto hit = hit_test_elements(page.elements, p)) {
    app.selected_element = *hit;
    app.selected_panel.reset();
    app.inspector_tab = InspectorTab::Panels;
    const ComicElement* e = find_by_id(page.elements, *hit);
    // No null check is needed, as the id came from this same list. A locked element is still
    // selected, but no drag starts.
    if (!e->is_locked && editable) {
      app.push_undo();
      app.drag = DragMoveElement{e->id, e->frame.origin, grab(p)};
    }
    return;
  }
  if (app.selected_panel && editable) {
    const ComicPanel* panel = find_by_id(page.panels, *app.selected_panel);
    if (panel && !panel->is_locked && screen_distance(zoom, p, corner_of(panel->frame)) <= PANEL_HANDLE_REACH) {
      app.push_undo();
      app.drag = DragResizePanel{panel->id, panel->frame.size, grab(p)};
      return;
    }
  }
  if (auto hit = hit_test_panels(page.panels, p)) {
    app.selected_panel = *hit;
    app.selected_element.reset();
    app.inspector_tab = InspectorTab::Panels;
    const ComicPanel* panel = find_by_id(page.panels, *hit);
    if (!panel->is_locked && editable) {
      app.push_undo();
      app.drag = DragMovePanel{panel->id, panel->frame.origin, grab(p)};
    }
    return;
  }
  app.selected_element.reset();
  app.selected_panel.reset();
}

}  // namespace

// Vanishing point handles come first, whatever the tool, unless the book is protected. Select is
// dispatched before the page bounds test, so it also receives presses beside the page; the other
// tools need a press on the page. The fill and the eyedropper finish here and leave the gesture
// idle.
void canvas_press(EditorApp& app, const ComicPage& page, const CanvasView& view, Vec2 at) {
  // Every press ends the stored gesture, so a refused press never continues an old one.
  app.drag = DragIdle{};
  const CanvasPoint p = view.page_point(at);
  if (!app.project.protected_from_changes)
    if (auto index = vanishing_point_at(page.perspective, p, view.zoom)) {
      app.drag = DragVanishingPoint{*index};
      return;
    }
  const Tool tool = app.current_tool;
  if (tool == Tool::Select) return select_press(app, page, view.zoom, p);
  if (!view.page_rect.contains(at)) return;
  if (is_brush_tool(tool)) return start_stroke(app, page, p);
  switch (tool) {
    case Tool::FloodFill: bucket_fill_at(app, p); break;
    case Tool::Lasso:
      if (app.can_edit()) app.drag = DragLasso{{p}};
      break;
    case Tool::Eyedropper: pick_color_at(app, page, p); break;
    case Tool::Shape:
      if (may_draw_on_layer(app, page)) app.drag = DragShape{p, p};
      break;
    default: break;
  }
}

// ---- Drag updates ----

namespace {

// Visitor that advances the stored gesture by one frame. p is the pointer on the page, pointer the
// same spot on screen.
struct DragUpdate {
  EditorApp& app;
  const ComicPage& page;
  CanvasPoint p;
  Vec2 pointer;

  template <class Fn>
  void element(const Uuid& id, Fn&& change) {
    // The target is looked up afresh in the project on each frame. If the page or the item has
    // gone, the frame changes nothing.
    if (app.current_page >= app.project.pages.size()) return;
    if (auto* e = find_by_id(app.project.pages[app.current_page].elements, id)) {
      change(*e);
      app.mark_changed();
    }
  }
  template <class Fn>
  void panel(const Uuid& id, Fn&& change) {
    if (app.current_page >= app.project.pages.size()) return;
    if (auto* pn = find_by_id(app.project.pages[app.current_page].panels, id)) {
      change(*pn);
      app.mark_changed();
    }
  }

  void operator()(DragIdle&) {}
  void operator()(DragStroke& s) { sample_stroke(app, s, page, p); }
  void operator()(DragShape& s) { s.end = p; }
  void operator()(DragLasso& l) { l.points.push_back(p); }
  void operator()(DragMoveElement& m) {
    element(m.element_id, [&](ComicElement& e) {
      // Start plus total travel: an origin of 100 grabbed at 160 and now at 200 gives 140, so the
      // item keeps its place under the pointer.
      e.frame.origin = {m.start_origin.x + (p.x - m.grab_point.x), m.start_origin.y + (p.y - m.grab_point.y)};
    });
  }
  void operator()(DragResizeElement& r) {
    element(r.element_id, [&](ComicElement& e) {
      // The minimum applies to the result, not the stored start, so a pointer that overshoots and
      // comes back meets the corner where it left it.
      e.frame.size = {std::max(r.start_size.width + p.x - r.grab_point.x, MIN_ELEMENT_WIDTH),
                      std::max(r.start_size.height + p.y - r.grab_point.y, MIN_ELEMENT_HEIGHT)};
    });
  }
  void operator()(DragTail& t) {
    element(t.element_id, [&](ComicElement& e) { e.tail = p; });
  }
  void operator()(DragMovePanel& m) {
    panel(m.panel_id, [&](ComicPanel& pn) {
      pn.frame.origin = {m.start_origin.x + (p.x - m.grab_point.x), m.start_origin.y + (p.y - m.grab_point.y)};
    });
  }
  void operator()(DragResizePanel& r) {
    panel(r.panel_id, [&](ComicPanel& pn) {
      pn.frame.size = {std::max(r.start_size.width + p.x - r.grab_point.x, MIN_PANEL_SIDE),
                       std::max(r.start_size.height + p.y - r.grab_point.y, MIN_PANEL_SIDE)};
    });
  }
  void operator()(DragVanishingPoint& v) {
    if (app.current_page >= app.project.pages.size()) return;
    PerspectiveConfig& pc = app.project.pages[app.current_page].perspective;
    (v.index == 1 ? pc.vp1 : v.index == 2 ? pc.vp2 : pc.vp3) = p;
    app.mark_changed();
  }
  void operator()(DragPan& pan) {
    // Panning works in screen points, because the page point under the pointer itself shifts with
    // the pan.
    app.pan[0] = pointer.x - pan.press_position.x + pan.start_pan.x;
    app.pan[1] = pointer.y - pan.press_position.y + pan.start_pan.y;
  }
};

// The edit permission is asked for last, so a double-click on empty paper or a locked element
// never gets that far.
void start_text_editing(EditorApp& app, const ComicPage& page, CanvasPoint p) {
  auto hit = hit_test_elements(page.elements, p);
  if (!hit) return;
  const ComicElement* e = find_by_id(page.elements, *hit);
  if (e->is_locked) return;
  if (!app.can_edit()) return;
  app.push_undo();
  app.selected_element = *hit;
  app.inline_edit = InlineEdit{true, *hit, true};
}

// Only these three kinds have work left at release; the others have already written their result.
void commit(EditorApp& app, CanvasDrag taken) {
  if (auto* s = std::get_if<DragStroke>(&taken)) commit_stroke(app, *s);
  else if (auto* sh = std::get_if<DragShape>(&taken)) commit_shape(app, *sh);
  else if (auto* l = std::get_if<DragLasso>(&taken)) commit_lasso(app, *l);
}

}  // namespace

// The press runs before the drag step, so the starting frame creates the gesture where the button
// went down and then feeds it the current position. The release frame adds no sample. app.drag is
// already idle when commit runs.
void handle_canvas_input(EditorApp& app, const ComicPage& page, const CanvasView& view, const CanvasPointer& ptr) {
  // 1. Double-click: text editing, with every tool; the same click's press follows.
  if (ptr.double_clicked && ptr.position) start_text_editing(app, page, view.page_point(*ptr.position));

  // 2. Press: a click, or a drag passing the threshold, handled where the button went down.
  if (ptr.drag_started && ptr.panning) {
    app.drag = DragPan{ptr.press_position, {app.pan[0], app.pan[1]}};
  } else if (ptr.clicked || (ptr.drag_started && ptr.primary_held)) {
    canvas_press(app, page, view, ptr.press_position);
  }

  // 3. Drag.
  if (ptr.dragging && ptr.position)
    std::visit(DragUpdate{app, page, view.page_point(*ptr.position), *ptr.position}, app.drag);

  // 4. Release.
  if (ptr.drag_ended) commit(app, std::exchange(app.drag, DragIdle{}));
}

}  // namespace vx
