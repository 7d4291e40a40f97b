/*
 * Clicks and drags the widgets of the Guide and Panels tabs and checks what reaches the page's
 * perspective, symmetry and reference guide. Two marks are watched apart from the values: the undo
 * stack, which only some of these controls grow, and app.dirty, which the others set too. The
 * picture tests queue their file dialog answers before the click and compare whole projects, so a
 * refused file must leave nothing behind. A tab is shown before its widgets are used, since they
 * are found by label among those drawn.
 */
#include <sys/stat.h>

#include <future>
#include <thread>

#include "core/drawing/page_pixmap.h"
#include "core/model/base64.h"
#include "ui/inspector/inspector_test_support.h"

namespace vx {
namespace {

using GuideTab = testing::InspectorTest;

TEST_F(GuideTab, ModesKeepTheVanishingPointsResetPlacesThem) {
  // A point that no reset would give, so finding it again after the mode click shows that the
  // click wrote the mode alone.
  page().perspective.vp1 = {1, 2};
  show(InspectorTab::Guide);
  ASSERT_TRUE(click("2-Pt"));
  EXPECT_EQ(page().perspective.mode, PerspectiveMode::TwoPoint);
  EXPECT_EQ(page().perspective.vp1, (CanvasPoint{1, 2}));
  ASSERT_EQ(page().width, 768);
  ASSERT_TRUE(click("Reset Vanishing Points"));
  const PerspectiveConfig& p = page().perspective;
  // The reset places fractions of the page: 0.68 * 768 = 522.24 across and, for a height of 1152,
  // 0.48 * 1152 = 552.96 and 0.12 * 1152 = 138.24 down.
  EXPECT_NEAR(p.vp1.x, 522.24, 1e-9);
  EXPECT_NEAR(p.vp1.y, 552.96, 1e-9);
  EXPECT_NEAR(p.vp2.x, 168.96, 1e-9);
  EXPECT_NEAR(p.vp3.x, 384, 1e-9);
  EXPECT_NEAR(p.vp3.y, 138.24, 1e-9);
  // One step for the mode and one for the reset.
  EXPECT_EQ(app.undo_stack.size(), 2u);
}

TEST_F(GuideTab, RayDensityShowsEvenStepsAndWritesOnlyWhenMoved) {
  // An odd count lies between two slider steps: it is shown as 12 + 2 * floor(6.5 + 0.5) = 26, but
  // drawing alone must not write that back.
  page().perspective.ray_count = 25;
  show(InspectorTab::Guide);
  EXPECT_EQ(page().perspective.ray_count, 25u);
  drag("Ray Density##rays", 9, 3, 0.3f);
  uint64_t n = page().perspective.ray_count;
  EXPECT_TRUE(n >= 12 && n <= 36 && n % 2 == 0) << n;
  EXPECT_EQ(app.undo_stack.size(), 1u);
}

TEST_F(GuideTab, SymmetryAndReferencePlacementTakeNoUndoStep) {
  show(InspectorTab::Guide);
  ASSERT_TRUE(click("4-Way"));
  EXPECT_EQ(page().perspective.symmetry, SymmetryMode::Quadrant);
  show(InspectorTab::Panels);
  ASSERT_TRUE(click("BL"));
  EXPECT_EQ(page().reference_guide.corner, GuideCorner::BottomLeft);
  drag("Opacity##ref_opacity", 40, 4);
  EXPECT_NE(page().reference_guide.opacity, ReferenceGuide::create_default().opacity);
  EXPECT_TRUE(app.undo_stack.empty());
  ASSERT_TRUE(click("Show Reference Overlay"));
  EXPECT_TRUE(page().reference_guide.enabled);
  EXPECT_TRUE(app.dirty);
  EXPECT_TRUE(app.undo_stack.empty());
}

// Saved with the book, so a close must ask about them, though they take no undo step.
TEST_F(GuideTab, SymmetryAndReferencePlacementMakeTheBookUnsaved) {
  struct Case {
    InspectorTab tab;
    const char* label;
    float drag_by;  // 0: a click
  } cases[] = {{InspectorTab::Guide, "4-Way", 0},
               {InspectorTab::Panels, "BL", 0},
               {InspectorTab::Panels, "Opacity##ref_opacity", 40},
               {InspectorTab::Panels, "Scale##ref_scale", 40}};
  for (const auto& c : cases) {
    // A fresh book for each case, checked as unchanged after a frame, so that the mark found below
    // can only come from this case's own click or drag.
    app.install_project(ComicProject::create("Inspector"), std::nullopt);
    ui.frame(app);
    ASSERT_FALSE(app.dirty);
    ComicPage before = page();
    show(c.tab);
    if (c.drag_by) drag(c.label, c.drag_by, 4);
    else ASSERT_TRUE(click(c.label)) << c.label;
    // Comparing the whole page lets one check serve cases that write different fields.
    EXPECT_NE(page(), before) << c.label;
    EXPECT_TRUE(app.dirty) << c.label;
    EXPECT_TRUE(app.undo_stack.empty()) << c.label;
    EXPECT_TRUE(app.last_window_title.ends_with(" *")) << c.label;
  }
}

TEST_F(GuideTab, ReferencePictureLoadsUndoablyAndBadFilesChangeNothing) {
  auto png = PagePixmap::create(2, 2);
  auto bytes = encode_png(*png);
  ASSERT_TRUE(bytes);
  auto good = testing::test_files_dir() / "ref.png";
  testing::write_file(good, std::string(bytes->begin(), bytes->end()));
  auto damaged = testing::test_files_dir() / "ref.webp";
  testing::write_file(damaged, "RIFF....WEBPnothing");
  auto fifo = testing::test_files_dir() / "ref.fifo";
  // mkfifo() fails on a name that exists, and an earlier run may have left the pipe. Opening a
  // pipe to read blocks while it has no writer, so loading it plainly would hang.
  std::filesystem::remove(fifo);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

  auto huge = testing::test_files_dir() / "huge.png";
  testing::write_file(huge, std::string(bytes->begin(), bytes->end()));
  // One byte over 1 GiB. The file still starts with a valid PNG, so its size is what sets it apart
  // from the good one.
  std::filesystem::resize_file(huge, (uint64_t(1) << 30) + 1);  // sparse: nothing is written

  ui.desktop.open_answers = {damaged, fifo, huge};
  show(InspectorTab::Panels);
  ComicProject before = app.project;
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(click("Load Tracing Reference Image..."));
  std::filesystem::remove(huge);
  EXPECT_EQ(app.project, before);
  EXPECT_TRUE(app.undo_stack.empty());
  EXPECT_EQ(status(), "");

  ui.desktop.open_answers = {good};
  ASSERT_TRUE(click("Load Tracing Reference Image..."));
  EXPECT_TRUE(page().reference_guide.enabled);
  ASSERT_TRUE(page().reference_guide.image_b64.has_value());
  // The guide keeps the file's own bytes in base64, not a picture encoded anew.
  EXPECT_EQ(page().reference_guide.image_b64->str(), base64_encode(*bytes));
  app.undo();
  EXPECT_EQ(app.project, before);
}

// A reference picture that takes long to decode holds no frame; the guide gets it once it is
// decoded, as one undo step, and shows it.
TEST_F(GuideTab, AReferencePictureLoadsOnAWorker) {
  std::promise<void> release;
  // Decoding waits until release is set, which makes the frames drawn before that a sure look at
  // the unfinished state.
  testing::hold_reference_decoding(app, release);
  auto bytes = encode_png(*PagePixmap::create(2, 2));
  ASSERT_TRUE(bytes);
  auto file = testing::test_files_dir() / "slow_ref.png";
  testing::write_file(file, std::string(bytes->begin(), bytes->end()));
  ui.desktop.open_answers = {file};
  show(InspectorTab::Panels);
  ASSERT_TRUE(click("Load Tracing Reference Image..."));
  for (int i = 0; i < 3; ++i) ui.frame(app);
  EXPECT_FALSE(page().reference_guide.image_b64);
  EXPECT_TRUE(app.undo_stack.empty());

  release.set_value();
  // The job ends on its own thread, so frames are drawn until it is gone. The limit of 2000 rounds
  // turns a job that never ends into a failed check instead of a hang.
  for (int i = 0; i < 2000 && app.reference_job; ++i) {
    ui.frame(app);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(page().reference_guide.image_b64.has_value());
  EXPECT_EQ(page().reference_guide.image_b64->str(), base64_encode(*bytes));
  EXPECT_TRUE(page().reference_guide.enabled);
  EXPECT_EQ(app.undo_stack.size(), 1u);
  ASSERT_TRUE(app.reference_texture);
  // The texture is stored together with the base64 text it belongs to.
  EXPECT_EQ(app.reference_texture->first, *page().reference_guide.image_b64);
}

TEST_F(GuideTab, ProtectedBookDisablesTheGuideCard) {
  app.project.protected_from_changes = true;
  show(InspectorTab::Guide);
  ASSERT_NE(ui.probe.find("Mir X"), nullptr);
  EXPECT_TRUE(ui.probe.find("Mir X")->disabled);
  EXPECT_FALSE(click("Reset Vanishing Points"));
}

}  // namespace
}  // namespace vx
