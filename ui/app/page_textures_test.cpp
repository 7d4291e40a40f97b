#include <gtest/gtest.h>

#include "core/export/balloon_assets.h"
#include "ui/app/app_test_support.h"
#include "ui/app/editor_app.h"
#include "ui/app/picture_scaling.h"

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
