/*
 * Checks that tile sets name the right tiles, and that a page frame rebuilt from a kept one has
 * the same bytes as one drawn whole. The frame tests build their inputs through one helper with a
 * fixed page digest, so successive renders count as the same page. Kept frames and the caching
 * switch outlive a single call, so both frame tests clear the frames first and turn caching back
 * on after each reference render.
 */
#include "core/drawing/page_frames.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace vx {
namespace {

// Lists tiles row by row, so expected lists must be in that order whatever order the pixels were
// set in.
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
  // 100 pixels make 7 tiles a side: (1, 2) is bit 15 and (6, 6) is bit 48 of the same word, so
  // meeting must be judged by bits, not by words in use.
  TileSet a = TileSet::sized(100, 100), b = TileSet::sized(100, 100);
  a.add(1, 2);
  b.add(6, 6);
  EXPECT_FALSE(a.meets(b));
  b.unite(a);
  EXPECT_TRUE(a.meets(b));
  EXPECT_EQ(b.count(), 2u);
}

struct Box {
  float x, y, w, h;
  Rgba8 colour;
};

// A frame of a base, one layer and a step per box, each box filled translucent over the last.
FrameInputs frame_of(const std::vector<Box>& boxes, const std::shared_ptr<const PagePixmap>& base,
                     const std::shared_ptr<const PagePixmap>& layer) {
  FrameInputs in;
  // Both digests are constant, so callers must keep one raster size and one base between clears of
  // the kept frames.
  in.page = {1, 2};
  in.under = {3, 4};
  in.base = base;
  in.layers.push_back({layer, 0.8, BlendMode::Multiply});
  for (const Box& b : boxes) {
    // The digest covers every value of the box that its draw uses; a value left out would let an
    // edited box pass for an unchanged one.
    ContentHash h;
    for (float v : {b.x, b.y, b.w, b.h}) hash_value(h, v);
    for (uint8_t c : {b.colour.r, b.colour.g, b.colour.b, b.colour.a}) h.word(c);
    // The box is captured by value because the tests go on editing their list. No reach is given,
    // so where a step draws has to be found by drawing it.
    in.steps.push_back({h.digest(), [b](PagePixmap& t) {
                          PagePath p;
                          p.add_rect(b.x, b.y, b.w, b.h);
                          fill_path(t, p, b.colour, Affine::scale(1.5));
                        }});
  }
  return in;
}

// Kept frames against frames drawn whole, over more steps than one render asks about.
TEST(PageFrames, KeptFrameGivesTheBytesOfAWholeOne) {
  const uint32_t w = 200, h = 150;
  auto base = std::make_shared<const PagePixmap>([&] {
    PagePixmap p = *PagePixmap::create(w, h);
    p.fill({240, 230, 200, 255});
    return p;
  }());
  auto layer_with = [&](float x) {
    PagePixmap p = *PagePixmap::create(w, h);
    PagePath line;
    line.add_rect(x, 10, 3, 120);
    fill_path(p, line, {30, 40, 200, 255}, Affine::scale(1));
    return std::make_shared<const PagePixmap>(std::move(p));
  };
  // Boxes start 20.3 units apart and are 17.5 wide, so the gap is 2.8 units or 4.2 pixels, less
  // than a tile: neighbours can share tiles, and translucent fills show a step drawn twice or left
  // out.
  std::vector<Box> boxes;
  for (int i = 0; i < 24; ++i)
    boxes.push_back({float(4 + (i % 6) * 20.3), float(3 + (i / 6) * 21.7), 17.5f, 14.2f,
                     {uint8_t(40 * (i % 6)), uint8_t(200 - 8 * i), 90, uint8_t(120 + 5 * i)}});
  std::shared_ptr<const PagePixmap> layer = layer_with(50);
  struct Edit {
    const char* name;
    std::function<void()> apply;
  };
  // The edits add up, each starting from what the one before left. Boxes 2 and 3 do not overlap,
  // so swapping them changes the step order but no pixel.
  const Edit edits[] = {
      {"first", [] {}},
      {"box moved among ones not yet probed", [&] { boxes[22].x += 9.25f; }},
      {"another box moved", [&] { boxes[7].y += 4.5f; }},
      {"box recoloured", [&] { boxes[20].colour = {250, 10, 10, 200}; }},
      {"boxes swapped", [&] { std::swap(boxes[2], boxes[3]); }},
      {"box added", [&] { boxes.push_back({60, 40, 30, 30, {0, 0, 0, 90}}); }},
      {"box removed", [&] { boxes.erase(boxes.begin() + 5); }},
      {"layer changed", [&] { layer = layer_with(80); }},
      {"nothing", [] {}},
      {"most boxes moved", [&] { for (Box& b : boxes) b.x += 30; }},
  };
  clear_page_frames();
  const PageFrameStats before = page_frame_stats();
  for (const Edit& e : edits) {
    e.apply();
    std::optional<PagePixmap> kept = draw_page_frame(frame_of(boxes, base, layer));
    set_render_cache_enabled(false);
    std::optional<PagePixmap> whole = draw_page_frame(frame_of(boxes, base, layer));
    set_render_cache_enabled(true);
    ASSERT_TRUE(kept && whole) << e.name;
    EXPECT_EQ(kept->data, whole->data) << e.name;
  }
  // Without this the comparisons would also pass if no kept frame were ever used.
  EXPECT_GT(page_frame_stats().partial, before.partial);
}

// Once idle time has found where every kept step draws, the first edit redraws only the steps
// that reach what it changed, not every step that was never asked about.
TEST(PageFrames, StepsFoundWhileIdleKeepTheFirstEditSmall) {
  const uint32_t w = 200, h = 150;
  auto base = std::make_shared<const PagePixmap>(*PagePixmap::create(w, h));
  auto layer = std::make_shared<const PagePixmap>(*PagePixmap::create(w, h));
  std::vector<Box> boxes;
  for (int i = 0; i < 24; ++i)
    boxes.push_back({float(4 + (i % 6) * 20.3), float(3 + (i / 6) * 21.7), 12, 12, {200, 40, 40, 160}});
  auto counted = [&](int& draws) {
    FrameInputs in = frame_of(boxes, base, layer);
    for (FrameStep& step : in.steps)
      step.draw = [&draws, draw = std::move(step.draw)](PagePixmap& t) { ++draws, draw(t); };
    return in;
  };
  clear_page_frames();
  int draws = 0;
  ASSERT_TRUE(draw_page_frame(counted(draws)));
  size_t found = 0;
  while (size_t n = find_kept_step_tiles(5)) found += n;
  EXPECT_EQ(found, boxes.size());
  // Two units are 3 pixels: the box spans x 6 to 24 before and 9 to 27 after, both within tile
  // columns 0 and 1, so few tiles change.
  boxes[0].x += 2;
  draws = 0;
  std::optional<PagePixmap> kept = draw_page_frame(counted(draws));
  EXPECT_LE(draws, 4);  // the moved box and its neighbours, of 24
  set_render_cache_enabled(false);
  std::optional<PagePixmap> whole = draw_page_frame(frame_of(boxes, base, layer));
  set_render_cache_enabled(true);
  ASSERT_TRUE(kept && whole);
  EXPECT_EQ(kept->data, whole->data);
}

}  // namespace
}  // namespace vx
