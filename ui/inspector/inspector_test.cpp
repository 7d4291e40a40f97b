/*
 * Checks the inspector across its tabs: showing a tab must not alter the book, and the tab bar
 * must pick the right body. The first test loads a book with extreme values and compares it with a
 * copy after each tab; the others look for widgets that belong to one tab.
 */
#include "ui/inspector/inspector_test_support.h"

namespace vx {
namespace {

using Inspector = testing::InspectorTest;

// Stored values outside every control's range, as a file may bring them.
void put_out_of_range_values(ComicProject& book) {
  // Relies on the book having a page with at least three layers and one panel.
  ComicPage& p = book.pages[0];
  p.width = 150;
  p.height = 8000;
  p.bleed = 100;
  p.layers[2].opacity = 0;
  p.panels[0].stroke_width = 50;
  p.perspective.ray_count = 25;
  p.reference_guide.opacity = 0.01;
  p.reference_guide.scale = 2;
  ComicElement e = ComicElement::create(ElementKind::Balloon, 200, 200);
  e.font_size = 120;
  e.line_height_multiplier = 5;
  e.rotation_degrees = 90;
  p.elements.push_back(e);
}

TEST_F(Inspector, ShowingEveryTabLeavesABookAsSaved) {
  put_out_of_range_values(app.project);
  // Installs the altered book as if newly opened, so the dirty flag and the undo stack start out
  // empty.
  app.install_project(app.project, std::nullopt);
  ComicProject before = app.project;
  const ComicPage& p = app.project.pages[0];
  struct Case {
    InspectorTab tab;
    bool element, panel;
  } cases[] = {{InspectorTab::Layers, false, false}, {InspectorTab::Brush, false, false},
               {InspectorTab::Panels, true, false},  {InspectorTab::Panels, false, true},
               {InspectorTab::Panels, false, false}, {InspectorTab::Guide, false, false}};
  for (const auto& c : cases) {
    app.selected_element = c.element ? std::optional(p.elements[0].id) : std::nullopt;
    app.selected_panel = c.panel ? std::optional(p.panels[0].id) : std::nullopt;
    show(c.tab);
    // A second frame catches a change that would only land after the first.
    ui.frame(app);
    EXPECT_EQ(app.project, before) << int(c.tab);
    EXPECT_FALSE(app.dirty) << int(c.tab);
    EXPECT_TRUE(app.undo_stack.empty()) << int(c.tab);
  }
}

TEST_F(Inspector, TabBarSwitchesTheBodyInTheSameFrame) {
  show(InspectorTab::Layers);
  const ProbedWidget* tab = ui.probe.find("Guide");
  ASSERT_NE(tab, nullptr);
  ImGuiIO& io = ImGui::GetIO();
  io.MousePos = tab->center();
  ui.frame(app);
  io.MouseDown[0] = true;
  ui.frame_keeping_buttons(app);
  // The release needs its own frame, and the new body must already be drawn in it: the Guide
  // widget is there and the Layers one is gone.
  io.MouseDown[0] = false;
  ui.frame_keeping_buttons(app);  // the release: the click lands here
  EXPECT_EQ(app.inspector_tab, InspectorTab::Guide);
  EXPECT_NE(ui.probe.find("Mir X"), nullptr);
  EXPECT_EQ(ui.probe.find("+ Ink"), nullptr);
}

TEST_F(Inspector, UnknownTabValueShowsLayers) {
  // A number outside the enum's tabs must fall back to Layers, not to an empty body.
  show(static_cast<InspectorTab>(7));
  EXPECT_NE(ui.probe.find("+ Ink"), nullptr);
}

}  // namespace
}  // namespace vx
