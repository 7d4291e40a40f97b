#include <gtest/gtest.h>

#include <future>

#include "core/drawing/page_frames.h"
#include "core/drawing/render_cache.h"
#include "core/export/balloon_assets.h"
#include "core/export/page_renderer.h"
#include "ui/app/app_test_support.h"
#include "ui/app/editor_app.h"
#include "ui/app/picture_scaling.h"
#include "ui/canvas/canvas_tools.h"

namespace vx {
namespace {

using testing::HeadlessUi;

struct PageTextures : ::testing::Test {
  void SetUp() override {
    app.page_renderer = [this](const ComicPage& page, uint32_t dpi, const FontSet&, bool transparent) -> Result<PagePixmap> {
      rendered.push_back(page.id);
      dpis.push_back(dpi);
      EXPECT_FALSE(transparent);
      if (fail_render) return fail("Pixmap alloc failed");
      return *PagePixmap::create(4, 6);
    };
  }
  std::string name(size_t page, uint64_t revision) {
    return "page_comp_" + app.project.pages[page].id.to_string() + "_" + std::to_string(revision);
  }
  std::filesystem::path settings = testing::fresh_settings_dir();  // before the app reads it
  HeadlessUi ui;
  EditorApp app = ui.make_app();
  std::vector<Uuid> rendered;
  std::vector<uint32_t> dpis;
  bool fail_render = false;
};

TEST_F(PageTextures, RenderedOncePerRevision) {
  auto a = app.page_texture(0);
  auto b = app.page_texture(0);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(*a, *b);
  EXPECT_EQ(rendered.size(), 1u);
  EXPECT_EQ((*a)->width, 4u);
  EXPECT_EQ((*a)->height, 6u);
  app.mark_changed();
  EXPECT_EQ(ui.textures.live, 1);  // the cache let go; `a` and `b` still hold theirs
  auto c = app.page_texture(0);
  ASSERT_TRUE(c);
  EXPECT_EQ(rendered.size(), 2u);
  EXPECT_EQ(ui.textures.uploads, (std::vector<std::string>{name(0, 0), name(0, 1)}));
  a.reset(), b.reset();
  EXPECT_EQ(ui.textures.live, 1);
}

TEST_F(PageTextures, GiantPagesAreRenderedToFitTheTextureLimit) {
  app.page_texture(0);
  app.project.pages[1].width = 20000;
  app.page_texture(1);
  EXPECT_EQ(dpis, (std::vector<uint32_t>{72, 72 * 8192 / 20000}));
  ComicPage page = ComicPage::create(1);
  EXPECT_EQ(canvas_page_dpi(page, 8192), 72u);
  EXPECT_EQ(canvas_page_dpi(page, 1152), 72u);
  EXPECT_EQ(canvas_page_dpi(page, 576), 36u);
}

TEST_F(PageTextures, ARefusedUploadIsNotRetriedUntilThePageChanges) {
  auto upload = ui.textures.backend().upload;
  int refused = 0;
  app.textures.upload = [&](std::string_view, uint32_t, uint32_t, std::span<const uint8_t>) -> TextureId {
    ++refused;
    return nullptr;
  };
  EXPECT_FALSE(app.page_texture(0));
  EXPECT_FALSE(app.page_texture(0));
  EXPECT_EQ(refused, 1);
  app.mark_changed();
  EXPECT_FALSE(app.page_texture(0));
  EXPECT_EQ(refused, 2);
  app.textures.upload = upload;
  app.mark_changed();
  EXPECT_TRUE(app.page_texture(0));
}

TEST_F(PageTextures, NoTextureOutsideTheBookOrOnAFailedRender) {
  EXPECT_FALSE(app.page_texture(app.project.pages.size()));
  fail_render = true;
  EXPECT_FALSE(app.page_texture(1));
  EXPECT_FALSE(app.page_texture(1));
  EXPECT_EQ(rendered.size(), 2u);  // nothing cached: tried again
  fail_render = false;
  EXPECT_TRUE(app.page_texture(1));
}

TEST_F(PageTextures, UndoRendersEveryPageAgain) {
  app.page_texture(0);
  app.page_texture(1);
  app.push_undo();
  app.project.pages[0].name = "Cover";
  app.mark_changed();
  app.page_texture(0);
  app.undo();
  rendered.clear();
  app.page_texture(0);
  app.page_texture(1);
  EXPECT_EQ(rendered.size(), 2u);
}

// A page that renders slowly never holds the interface: the call returns at once with the
// page's last finished picture, and the new one is shown once the worker is done.
TEST_F(PageTextures, ASlowPageShowsItsLastPictureMeanwhile) {
  std::promise<void> go;
  std::shared_future<void> released = go.get_future().share();
  std::atomic<bool> slow = false, held_past_release = false;
  app.page_renderer = [&](const ComicPage&, uint32_t, const FontSet&, bool) -> Result<PagePixmap> {
    if (slow && released.wait_for(std::chrono::seconds(20)) != std::future_status::ready)
      held_past_release = true;
    return *PagePixmap::create(4, 6);
  };
  auto first = app.page_texture(0);
  ASSERT_TRUE(first);
  const TextureId shown = (*first)->id;
  first.reset();
  app.page_render_wait = std::chrono::microseconds(0);
  slow = true;
  app.mark_changed();
  auto meanwhile = app.page_texture(0);  // the render waits for `go`: this must not
  ASSERT_TRUE(meanwhile);
  EXPECT_EQ((*meanwhile)->id, shown);
  EXPECT_EQ((*meanwhile)->name, name(0, 0));
  meanwhile.reset();
  go.set_value();
  testing::wait_for_page_renders(app);
  auto after = app.page_texture(0);
  ASSERT_TRUE(after);
  EXPECT_EQ((*after)->name, name(0, 1));
  EXPECT_FALSE(held_past_release);
  // A page never rendered shows nothing until its render is in.
  app.page_renderer = [&](const ComicPage&, uint32_t, const FontSet&, bool) -> Result<PagePixmap> {
    return *PagePixmap::create(4, 6);
  };
  auto none_yet = app.page_texture(1);
  testing::wait_for_page_renders(app);
  EXPECT_TRUE(app.page_texture(1));
  (void)none_yet;
}

// After an edit only the tiles it changed are written into the kept texture, and the texture
// then holds the very pixels of the page rendered from scratch.
TEST(PageTexturePatches, TheTextureHoldsTheFreshRender) {
  testing::fresh_settings_dir();
  HeadlessUi ui;
  EditorApp app = ui.make_app();
  ComicPage& page = app.project.pages[0];
  app.current_page = 0;
  auto tex = app.page_texture(0);
  ASSERT_TRUE(tex);
  const TextureId id = (*tex)->id;
  tex.reset();
  auto stroke = [](float x, float y) {
    VectorStroke s;
    s.id = Uuid::create();
    s.tip = BrushTip::Pen;
    s.color_hex = "#A03020";
    s.size = 6;
    for (int j = 0; j < 12; ++j) s.points.push_back({x + j * 8.0f, y + (j % 3) * 6.0f, 0.8f});
    return s;
  };
  struct Edit {
    const char* name;
    std::function<void()> apply;
  } edits[] = {
      {"a stroke", [&] { page.layers.back().strokes.push_back(stroke(100, 200)); }},
      {"four strokes apart", [&] {
         for (float x : {40.0f, 500.0f})
           for (float y : {60.0f, 900.0f}) page.layers.back().strokes.push_back(stroke(x, y));
       }},
      {"a stroke removed", [&] { page.layers.back().strokes.pop_back(); }},
      {"nothing visible", [&] {}},
  };
  const size_t uploads = ui.textures.uploads.size();
  for (const Edit& e : edits) {
    e.apply();
    app.mark_changed();
    auto now = app.page_texture(0);
    ASSERT_TRUE(now) << e.name;
    EXPECT_EQ((*now)->id, id) << e.name;
    now.reset();
    set_render_cache_enabled(false);
    Result<PagePixmap> fresh = render_page(page, 72, app.font_set, false);
    set_render_cache_enabled(true);
    ASSERT_TRUE(fresh);
    const auto& shown = ui.textures.pixels.at(id);
    EXPECT_EQ(shown.width, fresh->width);
    EXPECT_TRUE(shown.rgba == unpremultiply_rgba(fresh->data)) << e.name;
  }
  EXPECT_EQ(ui.textures.uploads.size(), uploads);  // no whole page uploaded again
  EXPECT_GT(ui.textures.updates, 0u);
}

// A render the frame did not wait for wakes the sleeping loop; a failed one does not (the next
// frame would ask again at once, and so on for ever).
TEST_F(PageTextures, AFinishedRenderWakesTheLoopAndAFailedOneDoesNot) {
  app.page_render_wait = std::chrono::microseconds(0);
  const std::shared_ptr<WakeLink> link = app.worker_wake.link();
  for (bool failing : {false, true}) {
    std::promise<void> go;
    std::shared_future<void> released = go.get_future().share();
    app.page_renderer = [&](const ComicPage&, uint32_t, const FontSet&, bool) -> Result<PagePixmap> {
      released.wait_for(std::chrono::seconds(20));
      if (failing) return fail("Pixmap alloc failed");
      return *PagePixmap::create(4, 6);
    };
    const uint64_t before = [&] {
      std::lock_guard lock(link->mutex);
      return link->wakes;
    }();
    app.mark_changed();
    app.page_texture(0);
    go.set_value();
    testing::wait_for_page_renders(app);
    std::lock_guard lock(link->mutex);
    EXPECT_EQ(link->wakes - before, failing ? 0u : 1u) << (failing ? "failed" : "finished");
  }
}

// The eyedropper renders the page on the interface thread: while the worker renders that page
// (a heavy one), it picks nothing rather than hold the interface as long.
TEST_F(PageTextures, TheEyedropperDoesNotWaitForAPageBeingRendered) {
  std::promise<void> go;
  std::shared_future<void> released = go.get_future().share();
  std::atomic<int> calls = 0;
  app.page_renderer = [&](const ComicPage&, uint32_t, const FontSet&, bool) -> Result<PagePixmap> {
    if (++calls == 1) released.wait_for(std::chrono::seconds(20));
    PagePixmap p = *PagePixmap::create(4, 6);
    p.fill({10, 20, 30, 255});
    return p;
  };
  app.page_render_wait = std::chrono::microseconds(0);
  app.current_page = 0;
  const std::string before = app.brush.color_hex;
  app.page_texture(0);  // the worker holds it until `go`
  pick_color_at(app, app.project.pages[0], {1, 1});
  EXPECT_EQ(app.brush.color_hex, before);
  EXPECT_LE(calls.load(), 1);  // the worker's render alone, begun or not
  go.set_value();
  testing::wait_for_page_renders(app);
  app.page_texture(0);
  pick_color_at(app, app.project.pages[0], {1, 1});
  EXPECT_EQ(app.brush.color_hex, "#0A141E");
}

// A texture that cannot be written in place is replaced by a whole upload of the new picture.
TEST_F(PageTextures, TilesThatCannotBeWrittenGiveAWholeUpload) {
  app.page_texture(0);
  app.textures.update = [](TextureId, uint32_t, uint32_t, uint32_t, uint32_t, std::span<const uint8_t>) {
    return false;
  };
  app.page_renderer = [](const ComicPage&, uint32_t, const FontSet&, bool) -> Result<PagePixmap> {
    PagePixmap p = *PagePixmap::create(4, 6);
    p.set_pixel_premultiplied(1, 1, {9, 9, 9, 255});
    return p;
  };
  app.mark_changed();
  auto tex = app.page_texture(0);
  ASSERT_TRUE(tex);
  EXPECT_EQ((*tex)->name, name(0, 1));
  EXPECT_EQ(ui.textures.uploads, (std::vector<std::string>{name(0, 0), name(0, 1)}));
  EXPECT_EQ(ui.textures.pixels.at((*tex)->id).rgba[(1 * 4 + 1) * 4], 9);
}

TEST(PixelPatches, TileRectanglesMergeAlongRowsAndColumns) {
  PagePixmap was = *PagePixmap::create(70, 50), now = was;
  // Changed: tiles (1,0) and (1,1) (one column, two rows), and (3,2) and (4,2) (the last tile
  // column is 6 pixels wide).
  for (auto [x, y] : std::vector<std::pair<uint32_t, uint32_t>>{{17, 3}, {20, 30}, {50, 40}, {69, 33}})
    now.set_pixel_premultiplied(x, y, {10, 20, 30, 128});
  std::vector<uint8_t> pixels;
  auto patches = changed_patches(was, now, pixels);
  ASSERT_TRUE(patches);
  ASSERT_EQ(patches->size(), 2u);
  auto box = [](const PixelPatch& p) { return std::vector<uint32_t>{p.x, p.y, p.width, p.height}; };
  EXPECT_EQ(box((*patches)[0]), (std::vector<uint32_t>{16, 0, 16, 32}));
  EXPECT_EQ(box((*patches)[1]), (std::vector<uint32_t>{48, 32, 22, 16}));
  EXPECT_EQ(pixels.size(), (16u * 32 + 22u * 16) * 4);
  const PixelPatch& p = (*patches)[1];
  const uint8_t* px = pixels.data() + p.offset + ((40 - p.y) * p.width + (50 - p.x)) * 4;
  const Rgba8 straight = unpremultiply(Rgba8{10, 20, 30, 128});
  EXPECT_EQ((std::vector<uint8_t>(px, px + 4)), (std::vector<uint8_t>{straight.r, straight.g, straight.b, 128}));
  for (uint32_t y = 0; y < 50; ++y)  // more than half the tiles: the whole picture instead
    for (uint32_t x = 0; x < 70; ++x) now.set_pixel_premultiplied(x, y, {1, 1, 1, 255});
  EXPECT_FALSE(changed_patches(was, now, pixels));
}

TEST_F(PageTextures, BalloonPictures) {
  EXPECT_FALSE(app.bubble_texture("speech_0"));
  EXPECT_TRUE(app.bubble_textures.empty());
  const BalloonAsset& first = BALLOON_ASSETS[0];
  auto t = app.bubble_texture(first.id);
  ASSERT_TRUE(t);
  EXPECT_LE((*t)->width, 140u);
  EXPECT_LE((*t)->height, 100u);
  EXPECT_TRUE((*t)->width == 140u || (*t)->height == 100u);
  EXPECT_EQ((*t)->name, "bubble_" + std::string(first.id));
  EXPECT_EQ(*app.bubble_texture(first.id), *t);
  EXPECT_EQ(ui.textures.uploads.size(), 1u);
}

TEST(PictureScaling, FitsTheBox) {
  struct Case {
    uint32_t w, h, fw, fh;
  } cases[] = {{280, 100, 140, 50}, {50, 200, 25, 100}, {140, 100, 140, 100}, {7, 5, 140, 100},
               {10000, 1, 140, 1}, {1, 10000, 1, 100}};
  for (auto c : cases) {
    auto [w, h] = fit_within(c.w, c.h, 140, 100);
    EXPECT_EQ(w, c.fw) << c.w << "x" << c.h;
    EXPECT_EQ(h, c.fh) << c.w << "x" << c.h;
  }
}

TEST(PictureScaling, AveragesByCoverageAndAlpha) {
  // 4 x 2: a red opaque left half, a transparent right half with a green colour in it.
  DecodedImage src{4, 2, {}};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) {
      bool left = x < 2;
      std::array<uint8_t, 4> p = left ? std::array<uint8_t, 4>{255, 0, 0, 255} : std::array<uint8_t, 4>{0, 255, 0, 0};
      src.pixels.insert(src.pixels.end(), p.begin(), p.end());
    }
  DecodedImage one = scale_area_average(src, 1, 1);
  EXPECT_EQ(one.pixels, (std::vector<uint8_t>{255, 0, 0, 128}));  // no green bleeds in
  DecodedImage two = scale_area_average(src, 2, 1);
  EXPECT_EQ(two.pixels, (std::vector<uint8_t>{255, 0, 0, 255, 0, 0, 0, 0}));
  DecodedImage big = scale_area_average(src, 8, 4);
  EXPECT_EQ(big.pixels.size(), 8u * 4 * 4);
  EXPECT_EQ(big.pixels[0], 255);
}

}  // namespace
}  // namespace vx
