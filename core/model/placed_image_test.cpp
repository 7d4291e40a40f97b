/*
 * Checks how placed pictures are read from and written to JSON, including the exact error texts,
 * and follows stored values through a round trip into drawn_zoom and drawn_opacity.
 */
#include "core/model/placed_image.h"

#include <cmath>

#include <gtest/gtest.h>

#include "core/model/json.h"

namespace vx {
namespace {

constexpr const char* ID = "6f1c0d2e-8a44-4c1e-9b7a-2d8f3e5a9c01";
constexpr const char* FRAME = R"({"origin": {"x": 1, "y": 2}, "size": {"width": 3, "height": 4}})";

TEST(ComicPlacedImage, FileDefaultsAndArrayForm) {
  auto img = parse_json<ComicPlacedImage>(
      fmt::format(R"({{"frame": {}, "dataB64": "not base64!", "id": "{}", "panelId": null}})", FRAME, ID));
  ASSERT_TRUE(img) << img.error();
  EXPECT_EQ(img->data_b64.view(), "not base64!");  // kept as written; checked only when drawn
  EXPECT_EQ(img->opacity, 1.0);
  EXPECT_EQ(img->zoom, 1.0);
  EXPECT_EQ(img->pan_x, 0.0);
  EXPECT_EQ(img->pan_y, 0.0);
  EXPECT_FALSE(img->panel_id);
  EXPECT_EQ(img->frame, (CanvasRect{{1, 2}, {3, 4}}));
  EXPECT_EQ(to_json(*img)->find("panelId"), std::string::npos);
  // The array form gives fields in json_fields order, so the three required ones suffice and the
  // rest take their defaults.
  EXPECT_EQ(*parse_json<ComicPlacedImage>(fmt::format(R"(["{}", "not base64!", {}])", ID, FRAME)), *img);

  // The column is that of the closing brace: 8 characters through the opening quote, 36 of id,
  // then quote and brace make 46.
  EXPECT_EQ(parse_json<ComicPlacedImage>(fmt::format(R"({{"id": "{}"}})", ID)).error(),
            "missing field `dataB64` at line 1 column 46");
  EXPECT_EQ(parse_json<ComicPlacedImage>(fmt::format(R"(["{}", ""])", ID)).error(),
            "invalid length 2, expected struct ComicPlacedImage with 8 elements at line 1 column 44");
  EXPECT_EQ(parse_json<ComicPlacedImage>("false").error(),
            "invalid type: boolean `false`, expected struct ComicPlacedImage at line 1 column 5");
}

TEST(ComicPlacedImage, FullRoundTripKeepsStoredValues) {
  // Opacity 1.5 and zoom 10 lie outside the drawn ranges, so clamping while reading or writing
  // would fail the comparison.
  ComicPlacedImage img{Uuid::create(), SharedText(std::string(3000, 'A')), {{-5, 7.5}, {640, 480}}, 1.5,
                       Uuid::create(), 10, -12.25, 3};
  auto back = parse_json<ComicPlacedImage>(*to_json(img));
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(*back, img);
  EXPECT_EQ(drawn_zoom(*back), 5.0);
  EXPECT_EQ(drawn_opacity(*back), 1.0);
}

TEST(ComicPlacedImage, DrawnValuesAreBounded) {
  // One stored number goes into both fields: 0.1 must rise to 0.2 as zoom yet stay 0.1 as opacity.
  struct Case {
    double stored, zoom, opacity;
  } cases[] = {{1, 1, 1}, {0.1, 0.2, 0.1}, {-3, 0.2, 0}, {NAN, 1, 0}, {INFINITY, 5, 1}};
  for (auto c : cases) {
    ComicPlacedImage img;
    img.zoom = img.opacity = c.stored;
    EXPECT_EQ(drawn_zoom(img), c.zoom) << c.stored;
    EXPECT_EQ(drawn_opacity(img), c.opacity) << c.stored;
  }
}

}  // namespace
}  // namespace vx
