/*
 * Checks the embedded balloon table for order, ids and lookup, and decodes its PNGs with libpng.
 * The tests walk BALLOON_ASSETS, which is constant, so they can run in any order. The picture test
 * passes an entry's bytes through decode_png and then samples the alpha of chosen pixels in the
 * resulting Rgba.
 */
#include "core/export/balloon_assets.h"

#include <png.h>

#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace vx {
namespace {

struct Rgba {
  png_uint_32 width = 0, height = 0;
  std::vector<uint8_t> pixels;
  uint8_t alpha(png_uint_32 x, png_uint_32 y) const { return pixels[(y * width + x) * 4 + 3]; }
};

std::optional<Rgba> decode_png(std::span<const uint8_t> bytes) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return std::nullopt;
  // The format must be set between the two libpng calls: PNG_IMAGE_SIZE is computed from it and
  // the finishing call converts to it. The row stride of 0 there asks for tightly packed rows,
  // which alpha() relies on.
  image.format = PNG_FORMAT_RGBA;
  Rgba out{image.width, image.height, std::vector<uint8_t>(PNG_IMAGE_SIZE(image))};
  if (!png_image_finish_read(&image, nullptr, out.pixels.data(), 0, nullptr)) return std::nullopt;
  return out;
}

TEST(BalloonAssets, CategoriesComeInCatalogueOrder) {
  // The counts add up to 300, so the runs start at entries 0, 48, 67 and 115.
  const std::pair<std::string_view, int> runs[] = {{"Modern SVG", 48}, {"Classic", 19}, {"Comic Pack", 48}, {"No Text", 185}};
  size_t i = 0;
  for (auto [category, count] : runs)
    for (int k = 1; k <= count; ++k, ++i) {
      ASSERT_LT(i, BALLOON_ASSETS.size());
      EXPECT_EQ(BALLOON_ASSETS[i].category, category) << i;
      EXPECT_EQ(BALLOON_ASSETS[i].name, std::string(category) + " #" + std::to_string(k)) << i;
    }
  EXPECT_EQ(i, BALLOON_ASSETS.size());
  EXPECT_EQ(BALLOON_ASSETS[0].id, "speech_1");
  EXPECT_EQ(BALLOON_ASSETS[1].id, "speech_2");  // the sample book's "Full throttle!" balloon
  EXPECT_EQ(BALLOON_ASSETS[48].id, "classic_1");
}

TEST(BalloonAssets, IdsAreUniqueAndFound) {
  std::set<std::string_view> ids;
  for (const BalloonAsset& a : BALLOON_ASSETS) {
    EXPECT_TRUE(ids.insert(a.id).second) << a.id;
    // Comparing addresses proves the lookup gives this very entry; for a repeated id it would give
    // the first one.
    EXPECT_EQ(find_balloon_asset(a.id), &a);
  }
  // "classic_20" and "notext_186" lie one past the end of their categories.
  for (std::string_view missing : {"", "speech_0", "Speech_2", "speech_2 ", "classic_20", "notext_186"})
    EXPECT_EQ(find_balloon_asset(missing), nullptr) << missing;
}

// The search "classic_1" must list exactly classic_1 and classic_10 .. classic_19.
TEST(BalloonAssets, ClassicOneMatchesElevenIds) {
  int hits = 0;
  for (const BalloonAsset& a : BALLOON_ASSETS) hits += a.id.find("classic_1") != std::string_view::npos;
  EXPECT_EQ(hits, 11);
}

// Every picture decodes, has a transparent surround and an opaque body at its centre, where
// the element's lettering is drawn.
TEST(BalloonAssets, PicturesAreTransparentPngsWithBodyAtCentre) {
  for (const BalloonAsset& a : BALLOON_ASSETS) {
    SCOPED_TRACE(std::string(a.id));
    auto img = decode_png(a.png);
    ASSERT_TRUE(img.has_value());
    EXPECT_GE(img->width, 256u);
    EXPECT_LE(img->width, 512u);
    EXPECT_GE(img->height, 200u);
    EXPECT_LE(img->height, 512u);
    png_uint_32 w = img->width, h = img->height;
    EXPECT_EQ(img->alpha(0, 0), 0);
    EXPECT_EQ(img->alpha(w - 1, h - 1), 0);
    EXPECT_EQ(img->alpha(w / 2, h / 2), 255);
  }
}

}  // namespace
}  // namespace vx
