/*
 * Pins how guide records are read from and written to JSON, including the exact error texts and
 * columns. Text goes through parse_json, which walks the key tables of guides.h in their declared
 * order, so reordering a table changes both the array form and the errors expected here. Round
 * trips then show that odd values survive unchanged and are bounded only on use.
 */
#include "core/model/guides.h"

#include <gtest/gtest.h>

#include "core/model/json.h"

namespace vx {
namespace {

// Two points are objects and one is an array, since a record accepts either form at any depth.
constexpr const char* POINTS = R"("vp1": {"x": 1, "y": 2}, "vp2": [3, 4], "vp3": {"x": 5, "y": 6})";

TEST(PerspectiveConfig, PageDefaultDiffersFromMissingKeys) {
  PerspectiveConfig d = PerspectiveConfig::create_default();
  EXPECT_EQ(d, (PerspectiveConfig{PerspectiveMode::Off, {530, 560}, {160, 560}, {384, 120}, false, 24,
                                  SymmetryMode::Off}));
  // The doubled braces are fmt escapes for the object's own; those inside POINTS need none, being
  // an argument.
  auto read = parse_json<PerspectiveConfig>(fmt::format(R"({{"mode": "twoPoint", {}}})", POINTS));
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(*read, (PerspectiveConfig{PerspectiveMode::TwoPoint, {1, 2}, {3, 4}, {5, 6}, true, 24,
                                      SymmetryMode::Off}));
  // Four of seven elements are enough because the last three fields are defaulted; snap_enabled
  // again becomes true.
  auto array = parse_json<PerspectiveConfig>(R"(["twoPoint", [1, 2], [3, 4], [5, 6]])");
  EXPECT_EQ(*array, *read);
}

TEST(PerspectiveConfig, ReadingErrorsAndStoredCounts) {
  auto error_of = [](std::string_view text) {
    auto r = parse_json<PerspectiveConfig>(text);
    return r ? "<read>" : r.error();
  };
  // Missing keys are looked for only once the object has closed, so the column is that of the
  // final brace.
  EXPECT_EQ(error_of(R"({"mode": "off", "vp1": [0, 0], "vp2": [0, 0]})"), "missing field `vp3` at line 1 column 45");
  EXPECT_EQ(error_of(R"({"mode": "OnePoint"})"),
            "unknown variant `OnePoint`, expected one of `off`, `onePoint`, `twoPoint`, `threePoint`, `isometric`, "
            "`fisheye` at line 1 column 19");
  // The length reported is the index of the first field that may not be left off: vp3, at index 3.
  EXPECT_EQ(error_of(R"(["off", [0, 0], [0, 0]])"),
            "invalid length 3, expected struct PerspectiveConfig with 7 elements at line 1 column 23");
  EXPECT_EQ(error_of(R"(["off", [0, 0], [0, 0], [0, 0], true, -1])"),
            "invalid value: integer `-1`, expected u64 at line 1 column 40");
  EXPECT_EQ(error_of(R"(["off", [0, 0], [0, 0], [0, 0], true, 2.5])"),
            "invalid type: floating point `2.5`, expected u64 at line 1 column 41");
  EXPECT_EQ(error_of(R"(["off", [0, 0], [0, 0], [0, 0], true, 2, "mirror"])"),
            "unknown variant `mirror`, expected one of `off`, `verticalMirror`, `horizontalMirror`, `quadrant` at "
            "line 1 column 49");

  // 1000 is drawn as 720 rays, yet must come back as 1000; UINT64_MAX would be altered by a
  // passage through a double.
  for (uint64_t n : {uint64_t{0}, uint64_t{1000}, UINT64_MAX}) {
    PerspectiveConfig p = PerspectiveConfig::create_default();
    p.ray_count = n;
    p.mode = PerspectiveMode::Fisheye;
    p.symmetry = SymmetryMode::Quadrant;
    auto back = parse_json<PerspectiveConfig>(*to_json(p));
    ASSERT_TRUE(back) << back.error();
    EXPECT_EQ(*back, p);  // stored as read, however large
    EXPECT_EQ(guide_ray_count(*back), std::min<uint64_t>(n, MAX_GUIDE_RAYS));
  }
}

TEST(ReferenceGuide, DefaultsErrorsAndRoundTrip) {
  ReferenceGuide d = ReferenceGuide::create_default();
  EXPECT_EQ(d, (ReferenceGuide{false, GuideCorner::TopRight, 0.36, 0.38, std::nullopt}));
  // An empty optional_tail field is left out of the object, not written as null.
  EXPECT_EQ(to_json(d)->find("imageB64"), std::string::npos);

  auto null_image = parse_json<ReferenceGuide>(
      R"({"enabled": true, "corner": "fullPage", "opacity": 1, "scale": 2, "imageB64": null})");
  ASSERT_TRUE(null_image) << null_image.error();
  EXPECT_EQ(*null_image, (ReferenceGuide{true, GuideCorner::FullPage, 1, 2, std::nullopt}));
  EXPECT_EQ(*parse_json<ReferenceGuide>(R"([true, "fullPage", 1, 2])"), *null_image);

  EXPECT_EQ(parse_json<ReferenceGuide>(R"({"enabled": true, "corner": "topLeft", "opacity": 1})").error(),
            "missing field `scale` at line 1 column 52");
  // The expected count of 5 includes imageB64, although an array may end without it.
  EXPECT_EQ(parse_json<ReferenceGuide>(R"([true, "topLeft", 1])").error(),
            "invalid length 3, expected struct ReferenceGuide with 5 elements at line 1 column 20");
  EXPECT_EQ(parse_json<ReferenceGuide>(R"([true, "top", 1, 1])").error(),
            "unknown variant `top`, expected one of `topLeft`, `topRight`, `bottomLeft`, `bottomRight`, `fullPage` "
            "at line 1 column 12");

  // Opacity and scale lie outside their usual ranges on purpose: reading must not clamp them.
  ReferenceGuide full{true, GuideCorner::BottomLeft, -0.25, 7.5, SharedText("iVBORw0KGgo=")};
  EXPECT_EQ(*parse_json<ReferenceGuide>(*to_json(full)), full);
}

}  // namespace
}  // namespace vx
