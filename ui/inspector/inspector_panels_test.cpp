/*
 * Checks the Panels tab as a whole: which cards a selection brings up, the panel card's presets,
 * the page size fields and the reading order. Tests set the selection or the page directly, draw
 * the tab, click or type into widgets found by probe name, and compare the model and the undo
 * stack. Typed values go through simulated mouse and text input, so ImGui's own parsing and the
 * conversion to page units are covered together.
 */
#include "ui/inspector/inspector_test_support.h"
#include "ui/inspector/page_units.h"

namespace vx {
namespace {

struct PanelsTab : testing::InspectorTest {
  ComicPanel& panel() { return page().panels[0]; }
  // Double-clicks a drag value and types into the field it turns into.
  void type_value(std::string_view label, const std::string& text) {
    const ProbedWidget* w = ui.probe.find(label);
    // An ASSERT in a helper returns from the helper only; the calling test goes on and fails at
    // its own checks.
    ASSERT_NE(w, nullptr) << label;
    ImGuiIO& io = ImGui::GetIO();
    io.MousePos = w->center();
    ui.frame(app);
    // Each press and each release gets a frame of its own, as ImGui detects clicks from the
    // button's change between frames. The second click turns the drag value into a text field.
    for (int i = 0; i < 2; ++i) {
      io.MouseDown[0] = true;
      ui.frame_keeping_buttons(app);
      io.MouseDown[0] = false;
      ui.frame_keeping_buttons(app);
    }
    for (char c : text) ui.type_text(app, std::string(1, c).c_str());
    // A click away from the field ends the text input.
    io.MousePos = ImVec2(5, 1000);
    io.MouseDown[0] = true;
    ui.frame_keeping_buttons(app);
    io.MouseDown[0] = false;
    ui.frame(app);
  }
};

TEST_F(PanelsTab, CardsFollowTheSelection) {
  // The cases below store these same pointers, so `c.first == PANEL` compares addresses and needs
  // no string comparison.
  const char* PANEL = "PANEL GEOMETRY & ART";
  const char* LETTERING = "LETTERING & BALLOON";
  page().elements.push_back(ComicElement::create(ElementKind::Balloon, 200, 200));
  ASSERT_FALSE(page().panels.empty());
  struct Case {
    bool element, panel;
    const char* first;  // the card above PAGE SIZE, if any
  } cases[] = {{false, false, nullptr}, {false, true, PANEL}, {true, false, LETTERING}, {true, true, LETTERING}};
  // With both selected, the lettering card must win and the panel card must be absent.
  for (const auto& c : cases) {
    app.selected_element = c.element ? std::optional(page().elements[0].id) : std::nullopt;
    app.selected_panel = c.panel ? std::optional(page().panels[0].id) : std::nullopt;
    show(InspectorTab::Panels);
    const ProbedWidget* size = ui.probe.find("PAGE SIZE (3-DECIMAL INCH / WEBTOON)");
    ASSERT_NE(size, nullptr);
    EXPECT_NE(ui.probe.find("REFERENCE TRACING GUIDE"), nullptr);
    EXPECT_EQ(ui.probe.find(PANEL) != nullptr, c.first == PANEL) << c.element << c.panel;
    EXPECT_EQ(ui.probe.find(LETTERING) != nullptr, c.first == LETTERING) << c.element << c.panel;
    if (c.first) {
      EXPECT_LT(ui.probe.find(c.first)->min.y, size->min.y);
    }
  }
}

TEST_F(PanelsTab, ShapePresetsPatternAndDeleteWorkOnALockedPanel) {
  panel().is_locked = true;
  app.selected_panel = panel().id;
  show(InspectorTab::Panels);
  ASSERT_TRUE(click("Skew"));
  ASSERT_TRUE(click("Skew"));
  EXPECT_EQ(app.undo_stack.size(), 1u);  // the second click changed nothing: no step of its own
  ASSERT_EQ(panel().shape.kind(), PanelShapeKind::Polygon);
  EXPECT_EQ(std::get<ComicPanelShape::Polygon>(panel().shape.value).points,
            (std::vector<CanvasPoint>{{0.08, 0}, {1, 0}, {0.92, 1}, {0, 1}}));
  ASSERT_TRUE(click("Round"));
  EXPECT_EQ(panel().shape, ComicPanelShape::rounded(20));
  ASSERT_TRUE(click("panel_pat_cb"));
  ASSERT_TRUE(click("Speed Lines"));
  EXPECT_EQ(panel().pattern_fill, PanelPattern::Speedlines);
  // One step each for Skew, Round and the pattern.
  EXPECT_EQ(app.undo_stack.size(), 3u);

  // Kept before the delete, because panel() would name a different panel afterwards, or none.
  Uuid id = panel().id;
  size_t count = page().panels.size();
  ASSERT_TRUE(click("Delete Panel"));
  EXPECT_EQ(page().panels.size(), count - 1);
  EXPECT_FALSE(app.selected_panel.has_value());
  app.undo();
  EXPECT_EQ(app.project.pages[0].panels[0].id, id);
}

TEST_F(PanelsTab, SizePresetsAndTypedInchesStoreWholeUnits) {
  show(InspectorTab::Panels);
  ASSERT_TRUE(click("US 6.625×10.25"));
  EXPECT_EQ(page().width, 477);
  EXPECT_EQ(page().height, 738);
  EXPECT_EQ(page().bleed, 9);
  ASSERT_TRUE(click("Webtoon 800×2400"));
  EXPECT_EQ(page().width, 800);
  EXPECT_EQ(page().height, 2400);
  ASSERT_TRUE(click("Extend +400px"));
  EXPECT_EQ(page().height, 2800);
  // Close enough to the limit for the step to be cut: 8000 + 400 is 8400, which is capped at 8192.
  page().height = 8000;
  ASSERT_TRUE(click("Extend +400px"));
  EXPECT_EQ(page().height, 8192);
  ui.frame(app);
  EXPECT_EQ(page().height, 8192);  // within the field's range: shown, not shrunk

  type_value("##page_w", "6.625");
  EXPECT_EQ(page().width, 477);
  type_value("##page_h", "10.25");
  EXPECT_EQ(page().height, 738);
  // Products that just miss a whole number must round to it: 6.6251 × 72 is 477.0072 and gives
  // 477, 11.1111 × 72 is 799.9992 and gives 800.
  for (auto [inches, units] : {std::pair{6.6251f, 477.0}, {11.1111f, 800.0}, {3.0f, 216.0}})
    EXPECT_EQ(whole_units(inches), units) << inches;
}

TEST_F(PanelsTab, ReadingOrderMarksWithoutAnUndoStepPaperGradientIsTheSky) {
  show(InspectorTab::Panels);
  ASSERT_TRUE(click("Manga Right-to-Left Page Order"));
  EXPECT_TRUE(app.project.rtl_manga);
  EXPECT_TRUE(app.dirty);
  // The reading order marks the book as changed, yet undo has nothing to take back.
  EXPECT_TRUE(app.undo_stack.empty());

  // A gradient other than the sky one also ticks the box, so the first click removes it and the
  // second sets the sky colours.
  page().paper_gradient = PaperGradient{"#000000", "#111111"};
  ui.frame(app);
  ASSERT_TRUE(click("Sky Paper Gradient"));
  EXPECT_FALSE(page().paper_gradient.has_value());
  ASSERT_TRUE(click("Sky Paper Gradient"));
  EXPECT_EQ(page().paper_gradient, (PaperGradient{"#A0CBFF", "#FFD4AA"}));
  ASSERT_TRUE(click("paper #161920"));
  EXPECT_EQ(page().background_hex, "#161920");
}

}  // namespace
}  // namespace vx
