/*
 * Checks that titles keep valid UTF-8, have bad bytes replaced, and are cut to the limit without
 * splitting a character.
 */
#include "ui/app/window_title.h"

#include <gtest/gtest.h>

#include "core/model/unicode_text.h"

namespace vx {
namespace {

TEST(WindowTitle, Utf8AndCutOnACharacterBoundary) {
  EXPECT_EQ(window_title_text("Vexlen \xE2\x80\x94 Aerolark *"), "Vexlen \xE2\x80\x94 Aerolark *");
  EXPECT_EQ(window_title_text("Vexlen \xFF book"), "Vexlen \xEF\xBF\xBD book");
  std::string wide = "Vexlen ";
  while (wide.size() < 5000) wide += "\xE6\xBC\xAB";  // three bytes each, across the limit
  for (const std::string& title : {wide, std::string(MAX_WINDOW_TITLE_BYTES * 3, 'a')}) {
    std::string cut = window_title_text(title);
    // Backing out of a three-byte character gives up at most two bytes.
    EXPECT_GE(cut.size(), MAX_WINDOW_TITLE_BYTES - 2);
    EXPECT_LE(cut.size(), MAX_WINDOW_TITLE_BYTES);
    EXPECT_TRUE(is_valid_utf8(cut));
    // A replacement character left at the cut would break this prefix.
    EXPECT_TRUE(title.starts_with(cut));
  }
}

}  // namespace
}  // namespace vx
