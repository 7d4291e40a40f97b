/*
 * Runs the colour reader over a table of accepted and rejected texts, and pins the default texts.
 */
#include "core/model/color.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

TEST(ParseHexColor, Table) {
  // INK is #17263C in decimal: 1 * 16 + 7 = 23, 2 * 16 + 6 = 38, 3 * 16 + 12 = 60.
  const Rgba8 WHITE{255, 255, 255, 255}, INK{23, 38, 60, 255};
  struct Case {
    const char* text;
    Rgba8 want;
  } cases[] = {
      {"#17263C", INK},
      {"#F3ECD9", {243, 236, 217, 255}},
      {"#17263c", INK},
      {"  #17263C\t", INK},
      {"\xE3\x80\x80#17263C", INK},  // ideographic space counts as white space
      {"17263C", INK},
      {"##17263C", INK},
      {"#17263C80", {23, 38, 60, 128}},
      {"#00000000", {0, 0, 0, 0}},
      {"#FFF", WHITE},
      {"#12345", WHITE},
      {"#1234567", WHITE},
      {"#12345G", WHITE},
      {"red", WHITE},
      {"", WHITE},
      {"# 17263C", WHITE},
  };
  // Streaming the text makes a failing row name itself.
  for (auto& c : cases) EXPECT_EQ(parse_hex_color(c.text), c.want) << c.text;
}

TEST(DefaultColors, Texts) {
  EXPECT_EQ(default_stroke_hex(), "#17263C");
  EXPECT_EQ(default_page_background_hex(), "#F3ECD9");
  EXPECT_EQ(default_fill_hex(), "#FFFFFF");
}

}  // namespace
}  // namespace vx
