// ui/canvas/canvas_test_support.h: driving the canvas with the pointer in headless frames.
#pragma once
#include <gtest/gtest.h>

#include "core/model/project.h"
#include "ui/app/app_test_support.h"
#include "ui/canvas/canvas_gestures.h"

namespace vx::testing {

// A one-page book open on the canvas, fitted, with helpers that press, drag and release at
// page points. Frames advance the toolkit's clock by 1/60 s; `settle` waits out the
// double-click time so that two clicks never make one double-click by accident.
struct CanvasFixture : ::testing::Test {
  std::filesystem::path settings = fresh_settings_dir();
  HeadlessUi ui;
  EditorApp app = ui.make_app();

  void SetUp() override {
    ComicProject book = ComicProject::create("Canvas");
    book.pages[0].panels.clear();
    app.install_project(std::move(book), std::nullopt);
    ui.frame(app);  // the fit
  }

  ComicPage& page() { return app.project.pages[app.current_page]; }
  ComicLayer& layer() { return page().layers[app.current_layer]; }

  // The canvas: the display less the top bar, status line and side panels.
  static ScreenRect canvas_rect() { return {{200, 46}, {1440 - 302, 900 - 28}}; }
  CanvasView view() {
    CanvasSize s = bounded_page_size(page());
    return {page_screen_rect(canvas_rect(), {float(s.width), float(s.height)}, app.zoom, {app.pan[0], app.pan[1]}),
            app.zoom};
  }
  Vec2 screen(CanvasPoint p) { return page_to_screen(view().page_rect, app.zoom, {float(p.x), float(p.y)}); }

  void move_to(Vec2 s) { ImGui::GetIO().MousePos = {s.x, s.y}; }
  ShellFrame step(ShellFrame f = {}) { return ui.frame_keeping_buttons(app, std::move(f)); }
  void settle() {
    ImGuiIO& io = ImGui::GetIO();
    for (int b = 0; b < 3; ++b) io.MouseDown[b] = false;
    for (int i = 0; i < 24; ++i) step();
  }

  // Button down at `from`, then through `steps` frames to `to`, then up.
  void drag_screen(Vec2 from, Vec2 to, int button = 0, int steps = 4) {
    ImGuiIO& io = ImGui::GetIO();
    move_to(from);
    step();
    io.MouseDown[button] = true;
    step();
    for (int i = 1; i <= steps; ++i) {
      move_to(from + (float(i) / steps) * (to - from));
      step();
    }
    io.MouseDown[button] = false;
    step();
    settle();
  }
  void drag(CanvasPoint from, CanvasPoint to, int button = 0) { drag_screen(screen(from), screen(to), button); }
  // Button down at the first point, one frame at each further point, then up.
  void drag_path(const std::vector<CanvasPoint>& path) {
    ImGuiIO& io = ImGui::GetIO();
    move_to(screen(path.front()));
    step();
    io.MouseDown[0] = true;
    step();
    for (size_t i = 1; i < path.size(); ++i) {
      move_to(screen(path[i]));
      step();
    }
    io.MouseDown[0] = false;
    step();
    settle();
  }

  void click_screen(Vec2 at, int button = 0) {
    ImGuiIO& io = ImGui::GetIO();
    move_to(at);
    step();
    io.MouseDown[button] = true;
    step();
    io.MouseDown[button] = false;
    step();
  }
  void click(CanvasPoint at, int button = 0) {
    click_screen(screen(at), button);
    settle();
  }
  void double_click(CanvasPoint at) {
    click_screen(screen(at));
    click_screen(screen(at));
    step();
    step();
  }

  // An element of the kind with its frame at (x, y, w, h).
  ComicElement& add_element(ElementKind kind, CanvasRect frame) {
    ComicElement e = ComicElement::create(kind, 0, 0);
    e.frame = frame;
    page().elements.push_back(e);
    return page().elements.back();
  }
};

}  // namespace vx::testing
