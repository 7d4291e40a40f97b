/*
 * Checks both conversions against small tables of known colours, edge values included.
 */
#include "ui/inspector/ink_color.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

// With K at 1 the factor 1 - K is zero, so the fourth row is black whatever its other inks.
TEST(InkColor, CmykToRgbRoundsEachChannelHalfAwayFromZero) {
  struct Case {
    float c, m, y, k;
    const char* hex;
  } cases[] = {
      {0, 1, 1, 0, "#FF0000"},     {0.5f, 1, 1, 0, "#800000"},  // 127.5 rounds up
      {0, 0.5f, 1, 0, "#FF8000"},  {0.3f, 0.2f, 0.9f, 1, "#000000"},
      {0, 0, 0, 0, "#FFFFFF"},     {-1, 2, 0, 0, "#FF00FF"},  // held to 0..255
  };
  for (const auto& c : cases) EXPECT_EQ(cmyk_to_rgb(c.c, c.m, c.y, c.k), c.hex) << c.hex;
}

// The last row adds a leading space and an alpha pair, and neither may change the result.
TEST(InkColor, HexToCmykReadsAsThePageRendererDoes) {
  struct Case {
    const char* hex;
    std::array<float, 4> cmyk;
  } cases[] = {
      {"#FF0000", {0, 1, 1, 0}},
      {"#000000", {0, 0, 0, 1}},
      {"#12", {0, 0, 0, 0}},  // unreadable: white
      {" #ffffff80", {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    auto got = hex_to_cmyk(c.hex);
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[i], c.cmyk[i], 1e-6) << c.hex << " " << i;
  }
}

}  // namespace
}  // namespace vx
