// ui/inspector/inspector_test_support.h: a headless app on a fresh one-page book, with the
// inspector's tab chosen, and pointer helpers the inspector tests share.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "imgui.h"
#include "ui/app/app_test_support.h"
#include "ui/app/editor_app.h"

namespace vx::testing {

struct InspectorTest : ::testing::Test {
  InspectorTest() {
    ImGui::GetIO().DisplaySize = ImVec2(1440, 2400);  // every card in view, nothing scrolled
    app.install_project(ComicProject::create("Inspector"), std::nullopt);
  }

  ComicPage& page() { return app.project.pages[app.current_page]; }
  void show(InspectorTab tab) {
    app.inspector_tab = tab;
    ui.frame(app);
  }
  // Clicks, then draws a frame of the result, so that the next look-up sees the new layout.
  bool click(std::string_view label) {
    bool clicked = ui.click(app, label);
    ui.frame(app);
    return clicked;
  }
  // Presses the widget, moves the pointer `dx` points over `frames` frames, releases.
  void drag(std::string_view label, float dx, int frames, float from = 0.5f) {
    const ProbedWidget* w = ui.probe.find(label);
    ASSERT_NE(w, nullptr) << label;
    ImGuiIO& io = ImGui::GetIO();
    ImVec2 start(w->min.x + (w->max.x - w->min.x) * from, w->center().y);
    io.MousePos = start;
    ui.frame(app);
    io.MouseDown[0] = true;
    for (int i = 0; i <= frames; ++i) {
      io.MousePos = ImVec2(start.x + dx * i / frames, start.y);
      ui.frame_keeping_buttons(app);
    }
    io.MouseDown[0] = false;
    ui.frame_keeping_buttons(app);
    ui.frame(app);
  }
  // Clicks into a text field, types one character per frame, then clicks away.
  void type_into(std::string_view label, const std::string& chars) {
    ASSERT_TRUE(click(label)) << label;
    for (char c : chars) ui.type_text(app, std::string(1, c).c_str());
    ImGui::GetIO().MousePos = ImVec2(5, 1000);  // the canvas area, far from the page
    ImGui::GetIO().MouseDown[0] = true;
    ui.frame_keeping_buttons(app);
    ImGui::GetIO().MouseDown[0] = false;
    ui.frame(app);
  }
  std::string status() const { return app.status ? app.status->text : ""; }

  std::filesystem::path settings = fresh_settings_dir();  // before the app reads it
  HeadlessUi ui;
  EditorApp app = ui.make_app();
};

}  // namespace vx::testing
