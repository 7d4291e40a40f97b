/*
 * Checks the paint-bucket fill against hand-drawn rasters and against its pixel-by-pixel
 * reference. Small cases are rows of characters: source_of turns them into a raster, flood runs
 * the capped fill on a new target, and filled turns the red pixels back into rows to compare. The
 * random tests draw from fixed generator seeds and compare whole byte arrays, one with the
 * reference, the other with a second fill whose source was altered away from the written pixels.
 */
#include "core/drawing/fill_patch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace vx {
namespace {

// Rows of '.' (clear), '#' (opaque black) and 'h' (half-transparent black) as a source raster.
PagePixmap source_of(const std::vector<std::string>& rows) {
  // The first row sets the width; no row may be shorter, as characters are read by unchecked
  // index.
  PagePixmap p = *PagePixmap::create(uint32_t(rows[0].size()), uint32_t(rows.size()));
  for (uint32_t y = 0; y < p.height; ++y)
    for (uint32_t x = 0; x < p.width; ++x) {
      char c = rows[y][x];
      // The three kinds share zero colour channels and differ in alpha alone, so a threshold case
      // is decided by alpha distances of 127, 128 or 255.
      p.set_pixel_premultiplied(x, y, c == '#' ? Rgba8{0, 0, 0, 255} : c == 'h' ? Rgba8{0, 0, 0, 128}
                                                                               : Rgba8{0, 0, 0, 0});
    }
  return p;
}

// The target as rows: 'F' where it holds the (opaque red) fill, '.' elsewhere.
std::vector<std::string> filled(const PagePixmap& target) {
  std::vector<std::string> rows(target.height, std::string(target.width, '.'));
  for (uint32_t y = 0; y < target.height; ++y)
    for (uint32_t x = 0; x < target.width; ++x)
      if (target.pixel_premultiplied(x, y) == Rgba8{255, 0, 0, 255}) rows[y][x] = 'F';
  return rows;
}

ColorPatch patch_at(uint32_t x, uint32_t y, float threshold, std::string hex = "#FF0000") {
  ColorPatch p;
  p.seed_x = x;
  p.seed_y = y;
  p.hex = std::move(hex);
  p.threshold = threshold;
  return p;
}

std::vector<std::string> flood(const std::vector<std::string>& source, ColorPatch patch,
                               float scale = 1, size_t cap = FILL_PIXEL_CAP) {
  PagePixmap src = source_of(source);
  PagePixmap target = *PagePixmap::create(src.width, src.height);
  fill_patch_capped(target, src, patch, scale, cap);
  return filled(target);
}

using Rows = std::vector<std::string>;

// The rim takes direct neighbours of the region, not diagonal ones. In the ring case the region is
// columns 2 to 4 of rows 2 to 4, and the ring's corner (1, 1) stays unpainted. With the negative
// threshold even a difference of 0 is over the limit, so the region is the seed alone.
TEST(FillPatch, RegionPlusOnePixelRim) {
  struct Case {
    const char* what;
    Rows source;
    ColorPatch patch;
    float scale;
    Rows expected;
  } cases[] = {
      {"enclosed by a ring: filled into the ring, not past it",
       {".......", ".#####.", ".#...#.", ".#...#.", ".#...#.", ".#####.", "......."},
       patch_at(3, 3, 0.16f), 1,
       {".......", "..FFF..", ".FFFFF.", ".FFFFF.", ".FFFFF.", "..FFF..", "......."}},
      {"diagonal neighbours are reached only by the rim",
       {"....", ".#..", "#.#.", ".#.."}, patch_at(1, 2, 0), 1,
       {"....", ".F..", "FFF.", ".F.."}},
      {"a seed past the right and bottom edge moves to the last column and row",
       {"...", ".##", ".#."}, patch_at(9, 9, 0), 1, {"...", "..F", ".FF"}},
      {"seeds scale to pixels, halves rounding away from zero (1 * 2.5 -> 3)",
       {"..#..", "..#..", "..#.."}, patch_at(1, 0, 0), 2.5f, {"..FFF", "..FFF", "..FFF"}},
      {"threshold 0 accepts only equal bytes; the rim reaches one pixel into the rest",
       {"hhh..", "hhh..", "hhh.."}, patch_at(4, 0, 0), 1, {"..FFF", "..FFF", "..FFF"}},
      {"threshold 0.49 (125) still refuses an alpha 128 apart",
       {"hhh..", "hhh..", "hhh.."}, patch_at(4, 0, 0.49f), 1, {"..FFF", "..FFF", "..FFF"}},
      {"threshold 0.6 (153) takes it in",
       {"hhh..", "hhh..", "hhh.."}, patch_at(4, 0, 0.6f), 1, {"FFFFF", "FFFFF", "FFFFF"}},
      {"a negative threshold paints the seed and its four neighbours",
       {".....", ".....", "....."}, patch_at(2, 1, -0.1f), 1, {"..F..", ".FFF.", "..F.."}},
      {"threshold 1 accepts every pixel",
       {"#.#", "h#.", "#.#"}, patch_at(1, 1, 1), 1, {"FFF", "FFF", "FFF"}},
  };
  // Both searches are held to the same hand-drawn rows, because the random test against the
  // reference would miss an error the two share.
  for (const Case& c : cases) {
    EXPECT_EQ(flood(c.source, c.patch, c.scale), c.expected) << c.what;
    // The breadth-first reference agrees.
    PagePixmap src = source_of(c.source), slow = *PagePixmap::create(src.width, src.height);
    fill_patch_slow(slow, src, c.patch, c.scale);
    EXPECT_EQ(filled(slow), c.expected) << c.what;
  }
}

TEST(FillPatch, CapKeepsBreadthFirstOrderAndLeavesQueuedPixelsUnwritten) {
  // Seed (2, 2), cap 3: filled are the seed, its left and its right neighbour; the up and down
  // neighbours were queued (marked) but not written, so the rim skips them.
  Rows blank(5, ".....");
  // The left pixel (1, 2) had already queued (0, 2), (1, 1) and (1, 3), so these stay clear too.
  // The right pixel (3, 2) is the third and reaches the cap before its neighbours are queued, so
  // (4, 2), (3, 1) and (3, 3) are written as plain rim.
  Rows expected = {".....", "...F.", ".FFFF", "...F.", "....."};
  EXPECT_EQ(flood(blank, patch_at(2, 2, 0), 1, 3), expected);
}

TEST(FillPatch, ReplacesPixelsWithTranslucentColourWithoutBlending) {
  PagePixmap src = source_of({"...", "..."});
  PagePixmap target = *PagePixmap::create(3, 2);
  target.fill({0, 0, 255, 255});
  // Alpha 0x80 is 128, so premultiplied red is 255 * 128 / 255 = 128. Blending over the opaque
  // blue would have left blue near 127 and alpha 255.
  fill_patch(target, src, patch_at(0, 0, 0, "#FF000080"), 1);
  for (uint32_t y = 0; y < 2; ++y)
    for (uint32_t x = 0; x < 3; ++x) EXPECT_EQ(target.pixel_premultiplied(x, y), (Rgba8{128, 0, 0, 128}));
}

TEST(FillPatch, MismatchedRastersDrawNothing) {
  PagePixmap src = source_of({"...", "..."});
  PagePixmap target = *PagePixmap::create(2, 2);
  // Threshold 1 would take in the whole raster, so a fill that ran despite the size mismatch would
  // show.
  fill_patch(target, src, patch_at(0, 0, 1), 1);
  EXPECT_EQ(target.data, PagePixmap::create(2, 2)->data);
  fill_patch(src, src, patch_at(0, 0, 1), 1);  // the same raster as target and source
  EXPECT_EQ(filled(src), (Rows{"...", "..."}));
}

// The span fill against the pixel-by-pixel search on random line art, with caps below, at and
// above the region's size.
TEST(FillPatch, EqualsBreadthFirstReferenceOnRandomArt) {
  std::mt19937 rng(11);
  for (int round = 0; round < 60; ++round) {
    // Every other round sparse ink on wider rasters: large regions with long clear stretches.
    const bool sparse = round % 2;
    uint32_t w = 1 + rng() % (sparse ? 90 : 40), h = 1 + rng() % 30;
    PagePixmap src = *PagePixmap::create(w, h);
    for (size_t i = 0; i < src.data.size(); i += 4) {
      uint32_t r = rng() % (sparse ? 60 : 10);
      // Of ten draws, six give a clear pixel, two an opaque one and two a random alpha. Sparse
      // rounds draw from sixty, where 10 and up are clear as well, which leaves about one pixel in
      // fifteen with ink.
      uint8_t a = r < 6 || r >= 10 ? 0 : r < 8 ? 255 : uint8_t(rng() % 256);
      src.data[i + 3] = a;
      // Colour never exceeds alpha, which keeps the pixel validly premultiplied.
      src.data[i] = uint8_t(rng() % (a + 1));
    }
    ColorPatch patch = patch_at(rng() % (w + 3), rng() % (h + 3), float(rng() % 5) * 0.1f);
    // The rasters hold at most 90 * 30 = 2700 pixels, so the default cap is never reached; the
    // small caps of every third round, 1 to 200, are what stop a search early.
    size_t cap = round % 3 == 0 ? 1 + rng() % 200 : FILL_PIXEL_CAP;
    PagePixmap fast = *PagePixmap::create(w, h), slow = fast;
    fill_patch_capped(fast, src, patch, 1, cap);
    fill_patch_slow(slow, src, patch, 1, cap);
    ASSERT_EQ(fast.data, slow.data) << "round " << round << " cap " << cap;
  }
}

// What a fill marks is what it writes, and source pixels more than a pixel from those can
// change in any way without changing the fill: what lets a kept fill outlive far strokes.
TEST(FillPatch, MarksWhatItWritesAndReadsNothingFartherOff) {
  std::mt19937 rng(5);
  for (int round = 0; round < 40; ++round) {
    uint32_t w = 2 + rng() % 50, h = 2 + rng() % 30;
    PagePixmap src = *PagePixmap::create(w, h);
    for (size_t i = 0; i < src.data.size(); i += 4) src.data[i + 3] = rng() % 7 == 0 ? 255 : 0;
    ColorPatch patch = patch_at(rng() % w, rng() % h, 0.1f);
    PagePixmap before = *PagePixmap::create(w, h);
    // Opaque blue differs from the opaque red fill, so a written pixel always shows as a changed
    // one.
    before.fill({0, 0, 255, 255});
    PagePixmap target = before;
    std::vector<uint8_t> written(size_t(w) * h, 0);
    fill_patch_marking(target, src, patch, 1, written);
    // Looks at the 3 by 3 block around the pixel, cut at the edges; the tests for 0 keep the
    // unsigned y - 1 and x - 1 from wrapping.
    auto near = [&](uint32_t x, uint32_t y) {
      for (uint32_t ny = y > 0 ? y - 1 : 0; ny <= std::min(y + 1, h - 1); ++ny)
        for (uint32_t nx = x > 0 ? x - 1 : 0; nx <= std::min(x + 1, w - 1); ++nx)
          if (written[size_t(ny) * w + nx]) return true;
      return false;
    };
    PagePixmap changed = src;
    for (uint32_t y = 0; y < h; ++y)
      for (uint32_t x = 0; x < w; ++x) {
        const bool wrote = target.pixel_premultiplied(x, y) != before.pixel_premultiplied(x, y);
        ASSERT_EQ(bool(written[size_t(y) * w + x]), wrote) << "round " << round << " at " << x << "," << y;
        if (!near(x, y)) changed.data[changed.offset(x, y) + 3] = uint8_t(rng() % 256);
      }
    PagePixmap again = before;
    fill_patch(again, changed, patch, 1);
    EXPECT_EQ(again.data, target.data) << "round " << round;
  }
}

}  // namespace
}  // namespace vx
