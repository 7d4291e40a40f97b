#include "core/model/builtin_pictures.h"

#include <png.h>
#include <webp/decode.h>

#include <gtest/gtest.h>

namespace vx {
namespace {

struct PngInfo {
  png_uint_32 width, height;
  bool alpha;
  uint8_t corner_alpha;
};

// Decodes the whole picture, so a truncated or damaged file fails here.
std::optional<PngInfo> read_png(std::span<const uint8_t> bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return std::nullopt;
  bool alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  image.format = PNG_FORMAT_RGBA;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) return std::nullopt;
  return PngInfo{image.width, image.height, alpha, pixels[3]};
}

TEST(BuiltinPictures, SamplePageIsRgbPng) {
  auto info = read_png(SAMPLE_COMIC_PAGE_PNG);
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->width, 1024u);
  EXPECT_EQ(info->height, 1536u);
  EXPECT_FALSE(info->alpha);
}

TEST(BuiltinPictures, HarborSpreadsAreLossyWebp) {
  for (std::span<const uint8_t> spread : HARBOR_SPREADS) {
    WebPBitstreamFeatures f;
    ASSERT_EQ(WebPGetFeatures(spread.data(), spread.size(), &f), VP8_STATUS_OK);
    EXPECT_EQ(f.width, 1448);
    EXPECT_EQ(f.height, 1086);
    EXPECT_EQ(f.format, 1);  // lossy
    EXPECT_FALSE(f.has_alpha);
    int w = 0, h = 0;
    uint8_t* rgb = WebPDecodeRGB(spread.data(), spread.size(), &w, &h);
    EXPECT_NE(rgb, nullptr);
    WebPFree(rgb);
  }
  EXPECT_NE(HARBOR_SPREADS[0].data(), HARBOR_SPREADS[1].data());
}

TEST(BuiltinPictures, AppIconIsSquareWithTransparentCorner) {
  auto info = read_png(APP_ICON_PNG);
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->width, 1024u);
  EXPECT_EQ(info->height, 1024u);
  EXPECT_TRUE(info->alpha);
  EXPECT_EQ(info->corner_alpha, 0);
}

// The window's icon comes decoded with the program: square, transparent outside the tile,
// opaque inside it, in straight colour (the tile is navy, not darkened by its alpha).
TEST(BuiltinPictures, DecodedAppIconIsReadyForTheWindow) {
  const uint32_t side = APP_ICON_RGBA_SIDE;
  ASSERT_GE(side, 64u);
  ASSERT_EQ(APP_ICON_RGBA.size(), size_t(side) * side * 4);
  auto pixel = [&](uint32_t x, uint32_t y) { return &APP_ICON_RGBA[(size_t(y) * side + x) * 4]; };
  EXPECT_EQ(pixel(0, 0)[3], 0);
  EXPECT_EQ(pixel(side - 1, side - 1)[3], 0);
  const uint8_t* inside = pixel(side / 2, side / 9);  // on the tile, above the balloon
  EXPECT_EQ(inside[3], 255);
  EXPECT_LT(inside[0], 96);
  EXPECT_GT(inside[2], inside[0]);  // blue over red: the navy tile
}

}  // namespace
}  // namespace vx
