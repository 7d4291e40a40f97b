#include "core/drawing/page_frames.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace vx {
namespace {

std::vector<std::pair<uint32_t, uint32_t>> tiles_in(const TileSet& t) {
  std::vector<std::pair<uint32_t, uint32_t>> out;
  for (uint32_t row = 0; row < t.rows; ++row)
    for (uint32_t column = 0; column < t.columns; ++column)
      if (t.has(column, row)) out.push_back({column, row});
  return out;
}

// A 40 x 20 raster has 3 x 2 tiles, the last column and row cut short.
TEST(FrameTiles, ChangedAndPaintedBytesNameTheirTiles) {
  struct Case {
    std::vector<std::pair<uint32_t, uint32_t>> pixels;  // set to a colour
    uint8_t channel;                                      // the one byte that changes
    std::vector<std::pair<uint32_t, uint32_t>> tiles;
  };
  const Case cases[] = {
      {{}, 0, {}},
      {{{0, 0}}, 3, {{0, 0}}},
      {{{15, 15}, {16, 15}}, 0, {{0, 0}, {1, 0}}},
      {{{39, 19}}, 2, {{2, 1}}},
      {{{32, 16}, {5, 16}}, 1, {{0, 1}, {2, 1}}},
  };
  for (const Case& c : cases) {
    PagePixmap before = *PagePixmap::create(40, 20);
    PagePixmap after = before;
    for (auto [x, y] : c.pixels) after.data[after.offset(x, y) + c.channel] = 1;
    const TileSet changed = changed_tiles(before, after);
    EXPECT_EQ(changed.columns, 3u);
    EXPECT_EQ(changed.rows, 2u);
    EXPECT_EQ(tiles_in(changed), c.tiles);
    EXPECT_EQ(changed.count(), c.tiles.size());
    EXPECT_EQ(tiles_in(painted_tiles(after)), c.tiles);
    EXPECT_EQ(after.data, before.data);  // painted bytes cleared again
  }
}

TEST(FrameTiles, MeetAndUnite) {
  TileSet a = TileSet::sized(100, 100), b = TileSet::sized(100, 100);
  a.add(1, 2);
  b.add(6, 6);
  EXPECT_FALSE(a.meets(b));
  b.unite(a);
  EXPECT_TRUE(a.meets(b));
  EXPECT_EQ(b.count(), 2u);
}

}  // namespace
}  // namespace vx
