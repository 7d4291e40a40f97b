/*
 * Works the Layers tab through its widgets and checks the layer list, the current index, the undo
 * and redo stacks and the status text. The fixture's page starts with three layers and the top
 * one, index 2, current; the expected names, counts and indexes build on that. Some tests set the
 * page or the current layer directly and then draw a frame, so that the next click meets a card
 * showing the new state.
 */
#include "ui/inspector/inspector_test_support.h"

#include "imgui_internal.h"  // which popups are shown

namespace vx {
namespace {

using Layers = testing::InspectorTest;

TEST_F(Layers, ASliderDragIsOneStepAndEachCheckBoxClickIsOne) {
  show(InspectorTab::Layers);
  size_t before = app.undo_stack.size();
  drag("Opacity##layer_opacity", -120, 10);
  EXPECT_LT(page().layers[app.current_layer].opacity, 1.0);
  EXPECT_EQ(app.undo_stack.size(), before + 1);
  EXPECT_TRUE(app.dirty);

  ASSERT_TRUE(click("Clip inside panels"));
  ASSERT_TRUE(click("Clip inside panels"));
  // One step for the whole drag and one for each of the two clicks, though the clicks together
  // leave the box as it was.
  EXPECT_EQ(app.undo_stack.size(), before + 3);
  EXPECT_FALSE(page().layers[app.current_layer].panel_clip);
  app.undo();
  EXPECT_TRUE(app.project.pages[0].layers[app.current_layer].panel_clip);
}

TEST_F(Layers, AddedLayersAreNamedByKindAndCountAndBecomeCurrent) {
  show(InspectorTab::Layers);
  ASSERT_TRUE(click("+ Ink"));
  ASSERT_EQ(page().layers.size(), 4u);
  // The number is the count of layers including the new one, here 3 + 1.
  EXPECT_EQ(page().layers[3].name, "Ink 4");
  EXPECT_EQ(page().layers[3].kind, LayerKind::Ink);
  EXPECT_EQ(app.current_layer, 3u);
  ASSERT_TRUE(click("+ Sketch"));
  EXPECT_EQ(page().layers[4].name, "Sketch 5");
  app.undo();
  EXPECT_EQ(app.project.pages[0].layers.size(), 4u);
}

TEST_F(Layers, RefusedMergeKeepsBothHistories) {
  show(InspectorTab::Layers);
  ASSERT_TRUE(click("Clip inside panels"));
  ASSERT_TRUE(click("Clip inside panels"));
  app.undo();  // one step each way
  // One entry on each stack lets the counts below reveal both a step pushed by the refused merge
  // and a redo it threw away.
  ASSERT_EQ(app.undo_stack.size(), 1u);
  ASSERT_EQ(app.redo_stack.size(), 1u);
  // The bottom layer has none to merge into, which is the first of the two refusals.
  app.current_layer = 0;
  ui.frame(app);
  ComicProject before = app.project;
  ASSERT_TRUE(click("Merge Dn"));
  EXPECT_EQ(status(), "Select a layer above the bottom layer to merge down.");
  EXPECT_EQ(app.undo_stack.size(), 1u);
  EXPECT_EQ(app.redo_stack.size(), 1u);
  EXPECT_EQ(app.project, before);

  page().layers[1].is_locked = true;  // the one below the top
  app.current_layer = 2;
  ui.frame(app);
  ASSERT_TRUE(click("Merge Dn"));
  EXPECT_EQ(status(), "Unlock both layers before merging down.");
  EXPECT_EQ(app.redo_stack.size(), 1u);
  EXPECT_EQ(page().layers.size(), 3u);
}

TEST_F(Layers, MergeDownFlattensIntoTheLayerBelow) {
  // Gives the top layer something to merge, so the layer below must end up with a picture.
  page().layers[2].strokes.push_back({Uuid::create(), BrushTip::Pen, "#000000", 8, 1, 0, {{10, 10, 1}, {90, 90, 1}}});
  show(InspectorTab::Layers);
  ASSERT_TRUE(click("Merge Dn"));
  ASSERT_EQ(page().layers.size(), 2u);
  EXPECT_EQ(app.current_layer, 1u);
  EXPECT_TRUE(page().layers[1].drawing_png_b64.has_value());
  EXPECT_EQ(status(), "Merged layer down");
  app.undo();
  EXPECT_EQ(app.project.pages[0].layers.size(), 3u);
}

TEST_F(Layers, RowButtonsMoveAndDeleteKeepingTheCurrentLayer) {
  show(InspectorTab::Layers);
  EXPECT_EQ(ui.probe.find("↑##up2"), nullptr);  // the top row has no up
  EXPECT_EQ(ui.probe.find("↓##down0"), nullptr);
  // Followed by id, as the index of this layer changes with each step below.
  Uuid top = page().layers[2].id;
  ASSERT_TRUE(click("×##del0"));  // below the current one
  ASSERT_EQ(page().layers.size(), 2u);
  // The index went from 2 to 1 because a layer below was removed; the layer it names is the same.
  EXPECT_EQ(page().layers[app.current_layer].id, top);

  ASSERT_TRUE(click("↓##down1"));
  // Moving down swapped rows 1 and 0, and the current index went along with the moved layer.
  EXPECT_EQ(page().layers[0].id, top);
  EXPECT_EQ(app.current_layer, 0u);
  ASSERT_TRUE(click("×##del0"));
  ASSERT_EQ(page().layers.size(), 1u);
  // Here the current layer itself is deleted, and the one that slides into index 0 takes over.
  EXPECT_EQ(app.current_layer, 0u);
  EXPECT_EQ(ui.probe.find("×##del0"), nullptr);  // the last layer stays
}

TEST_F(Layers, ClickingANameSelectsWithoutChangingTheBook) {
  show(InspectorTab::Layers);
  ASSERT_TRUE(click("##select0"));
  EXPECT_EQ(app.current_layer, 0u);
  // Which layer is current belongs to the editor and not to the book, so there is nothing to save
  // or undo.
  EXPECT_FALSE(app.dirty);
  EXPECT_TRUE(app.undo_stack.empty());
}

TEST_F(Layers, TypingANameIsOneStepPerActivation) {
  show(InspectorTab::Layers);
  type_into("##layer_name", "abc");
  // The layer is called "Inks" at the start and the typed text lands at its end; three letters
  // still make one step.
  EXPECT_EQ(page().layers[2].name, "Inksabc");
  EXPECT_EQ(app.undo_stack.size(), 1u);

  // A second activation of the field is a step of its own.
  for (int i = 0; i < 30; ++i) ui.frame(app);  // past the double-click time: a plain click
  type_into("##layer_name", "de");
  EXPECT_EQ(page().layers[2].name, "Inksabcde");
  EXPECT_EQ(app.undo_stack.size(), 2u);
  app.undo();
  app.undo();
  EXPECT_EQ(app.project.pages[0].layers[2].name, "Inks");
}

TEST_F(Layers, ProtectedBookDisablesTheCardButNotTheBrush) {
  app.project.protected_from_changes = true;
  show(InspectorTab::Layers);
  // A disabled widget is still drawn and found, so the refused click below is not just a label
  // that was missing.
  ASSERT_NE(ui.probe.find("+ Ink"), nullptr);
  EXPECT_TRUE(ui.probe.find("+ Ink")->disabled);
  EXPECT_TRUE(ui.probe.find("Opacity##layer_opacity")->disabled);
  EXPECT_FALSE(click("+ Ink"));
  show(InspectorTab::Brush);
  ASSERT_NE(ui.probe.find("Marker"), nullptr);
  EXPECT_FALSE(ui.probe.find("Marker")->disabled);
}

// A press and release between two frames, as a quick click arrives; then the frames the
// shell's loop draws until it sleeps.
TEST_F(Layers, AQuickClickOpensTheBlendList) {
  show(InspectorTab::Layers);
  const ProbedWidget* blend = ui.probe.find("layer_blend_cb");
  ASSERT_TRUE(blend);
  ImGuiIO& io = ImGui::GetIO();
  io.MousePos = blend->center();
  ui.frames_until_asleep(app);
  io.MouseDown[0] = true;
  // The button is down for frame 0 only and up from frame 1 on.
  ui.frames_until_asleep(app, 120, [&](int frame) { io.MouseDown[0] = frame == 0; });
  // The name ImGui gives to the window of a combo list that is not nested in another.
  const ImGuiWindow* list = ImGui::FindWindowByName("##Combo_00");
  ASSERT_TRUE(list);
  // ImGui keeps a new popup hidden while it measures its size, so an active list alone would not
  // prove that it can be seen. If the loop slept too early, the list would stay in that state.
  EXPECT_TRUE(list->Active && !list->Hidden);
  EXPECT_TRUE(ui.click(app, "Multiply"));
  EXPECT_EQ(page().layers[app.current_layer].blend_mode, BlendMode::Multiply);
}

}  // namespace
}  // namespace vx
