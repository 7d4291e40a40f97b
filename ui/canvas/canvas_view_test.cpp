#include "ui/canvas/canvas_view.h"

#include <algorithm>
#include <cmath>
#include <future>
#include <limits>
#include <thread>

#include <gtest/gtest.h>

#include "core/drawing/page_pixmap.h"
#include "core/model/base64.h"
#include "ui/app/app_test_support.h"
#include "ui/canvas/canvas_test_support.h"

namespace vx {
namespace {

using testing::HeadlessUi;

// Whether the frame just rendered drew with this texture.
bool drawn_with(TextureId id) {
  ImDrawData* data = ImGui::GetDrawData();
  for (int i = 0; i < data->CmdListsCount; ++i)
    for (const ImDrawCmd& cmd : data->CmdLists[i]->CmdBuffer)
      if (cmd.TextureId == id) return true;
  return false;
}

std::string png_base64() {
  auto pm = PagePixmap::create(4, 4);
  pm->fill({10, 200, 30, 255});
  return base64_encode(*encode_png(*pm));
}

struct Canvas : ::testing::Test {
  // Page composites uploaded so far (the page strip uploads thumbnails beside them).
  size_t composite_uploads() const {
    return std::count_if(ui.textures.uploads.begin(), ui.textures.uploads.end(),
                         [](const std::string& name) { return name.starts_with("page_comp_"); });
  }

  std::filesystem::path settings = testing::fresh_settings_dir();  // before the app reads it
  HeadlessUi ui;
  EditorApp app = ui.make_app();
};

TEST_F(Canvas, FitsThePageAndDrawsItsTexture) {
  ui.frame(app);
  EXPECT_FALSE(app.fit_requested);
  // 1440 x 900 less the top bar and status line (46 + 28) and the side panels (58 + 142 + 302).
  EXPECT_FLOAT_EQ(app.zoom, (900 - 46 - 28 - 48) / 1152.0f);
  auto tex = app.page_texture(0);
  ASSERT_TRUE(tex);
  EXPECT_TRUE(drawn_with((*tex)->id));
  EXPECT_EQ(composite_uploads(), 1u);
  ui.frame(app);
  EXPECT_EQ(composite_uploads(), 1u);  // nothing rendered on a frame without changes
}

TEST_F(Canvas, CtrlWheelZoomsAndTheCrosshairShows) {
  ui.frame(app);
  float fit = app.zoom;
  ImGuiIO& io = ImGui::GetIO();
  io.MousePos = ImVec2(669, 459);  // the middle of the canvas
  io.KeyCtrl = true;
  io.MouseWheel = 4;  // four lines, 200 points: the largest step
  ShellFrame f = ui.frame(app);
  EXPECT_FLOAT_EQ(app.zoom, fit * 1.35f);
  EXPECT_TRUE(f.commands.crosshair_cursor);
  io.KeyCtrl = false;
  io.MouseWheel = 0;
  app.current_tool = Tool::Select;
  EXPECT_FALSE(ui.frame(app).commands.crosshair_cursor);
}

TEST_F(Canvas, InvalidPageDrawsNothing) {
  app.current_page = 9;
  ui.frame(app);
  EXPECT_TRUE(app.fit_requested);
  EXPECT_EQ(composite_uploads(), 0u);
}

TEST_F(Canvas, DamagedPageSizesStillDrawInBoundedTime) {
  ComicPage& page = app.project.pages[0];
  page.perspective.mode = PerspectiveMode::Isometric;
  app.show_grid = true;
  for (double side : {1e30, -5.0, std::nan(""), 0.0}) {
    page.width = side;
    page.height = 1152;
    app.fit_requested = true;
    app.mark_changed();
    ui.frame(app);
    EXPECT_FALSE(app.fit_requested) << side;
    EXPECT_GE(app.zoom, 0.2f);
    EXPECT_LE(app.zoom, 2.5f);
  }
  app.zoom = 1e-9f;  // whatever a caller left: the lattice stays bounded
  ui.frame(app);
}

TEST_F(Canvas, ReferencePictureIsDecodedOncePerText) {
  ReferenceGuide& guide = app.project.pages[0].reference_guide;
  guide.enabled = true;
  guide.image_b64 = SharedText(png_base64());
  ui.frame(app);
  ui.frame(app);
  auto refs = std::count(ui.textures.uploads.begin(), ui.textures.uploads.end(), "ref_guide_tex");
  EXPECT_EQ(refs, 1);
  ASSERT_TRUE(app.reference_texture);
  EXPECT_TRUE(drawn_with(app.reference_texture->second->id));

  // A picture that does not decode draws nothing and is not tried on every frame.
  guide.image_b64 = SharedText("bm90IGEgcGljdHVyZQ==");
  size_t uploads = ui.textures.uploads.size();
  ui.frame(app);
  ui.frame(app);
  EXPECT_EQ(ui.textures.uploads.size(), uploads);
  EXPECT_FALSE(drawn_with(app.reference_texture->second->id));
  ASSERT_TRUE(app.reference_failed);
  EXPECT_EQ(*app.reference_failed, *guide.image_b64);
}

// The reference picture decodes on a worker: the frames go on meanwhile without it, and it
// shows once decoded.
TEST_F(Canvas, TheReferencePictureShowsOnceDecodedWithoutHoldingTheFrames) {
  std::promise<void> release;
  testing::hold_reference_decoding(app, release);
  ReferenceGuide& guide = app.project.pages[0].reference_guide;
  guide.enabled = true;
  guide.image_b64 = SharedText(png_base64());
  for (int i = 0; i < 3; ++i) ui.frame(app);
  EXPECT_FALSE(app.reference_texture);
  EXPECT_FALSE(app.reference_failed);

  release.set_value();
  for (int i = 0; i < 2000 && !app.reference_texture; ++i) {
    ui.frame(app);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(app.reference_texture);
  ui.frame(app);
  EXPECT_TRUE(drawn_with(app.reference_texture->second->id));
}

// A zoom or pan no gesture makes (left by a caller) is brought back into range before the
// overlays are drawn with it.
TEST_F(Canvas, AnOutOfRangeViewIsBroughtBackBeforeDrawing) {
  for (PerspectiveMode mode : {PerspectiveMode::ThreePoint, PerspectiveMode::Isometric, PerspectiveMode::Fisheye}) {
    app.project.pages[0].perspective.mode = mode;
    for (float zoom : {std::nanf(""), 1e12f, -3.0f, 0.0f}) {
      ui.frame(app);
      app.zoom = zoom;
      app.pan[0] = std::numeric_limits<float>::infinity();
      ui.frame(app);
      EXPECT_TRUE(std::isfinite(app.zoom) && app.zoom > 0 && app.zoom <= 8) << zoom;
      EXPECT_TRUE(std::isfinite(app.pan[0]));
    }
  }
}

struct CanvasZoomMenu : testing::CanvasFixture {
  // Right-click on the canvas, then the pointer over "Zoom" until its items show.
  bool open_zoom_items() {
    click_screen({669, 459}, 1);  // the middle of the canvas, at any zoom
    const ProbedWidget* zoom = ui.probe.find("Zoom");
    if (!zoom) return false;
    move_to({zoom->center().x, zoom->center().y});
    for (int i = 0; i < 12 && !ui.probe.find("200%##zoom_to"); ++i) step();
    step();  // a menu that just opened moves once
    return ui.probe.find("200%##zoom_to") != nullptr;
  }
};

TEST_F(CanvasZoomMenu, ZoomItemsZoomTheCanvas) {
  const float fit = app.zoom;
  for (auto [label, zoom] : {std::pair{"50%##zoom_to", 0.5f}, std::pair{"200%##zoom_to", 2.0f},
                             std::pair{"100%##zoom_to", 1.0f}}) {
    ASSERT_TRUE(open_zoom_items()) << label;
    ASSERT_TRUE(ui.click(app, label)) << label;
    EXPECT_EQ(app.zoom, zoom) << label;
    settle();
    EXPECT_FALSE(ui.probe.find("+ Speech Balloon")) << "the menu closes";
  }
  ASSERT_TRUE(open_zoom_items());
  ASSERT_TRUE(ui.click(app, "Fit Page##zoom_fit"));
  step();
  EXPECT_FLOAT_EQ(app.zoom, fit);
}

}  // namespace
}  // namespace vx
