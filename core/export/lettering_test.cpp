/*
 * Checks the lettering code by drawing into small in-memory rasters and reading the pixels back.
 * Most tests build an element with `element`, draw it with `letter` onto a transparent `Raster`,
 * and then either measure the ink with `ink_box` or compare whole rasters byte for byte. The glyph
 * tests skip layout and call `draw_glyph`, `rasterize_glyph_outline` and `blend_glyph_coverage`
 * directly with a `GlyphTarget` they set up themselves. Two font sets are loaded once and shared
 * between tests, and the layout cache is shared too, so a test that counts layouts clears the
 * cache first.
 */
#include "core/export/lettering.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include <gtest/gtest.h>

namespace vx {
namespace {

// Starts fully transparent, since `px` is filled with zeros. The `GlyphTarget` from `target`
// points into `px`, so the raster must outlive it and `px` must not be resized meanwhile. `at`
// does no bounds check. The defaulted comparison covers both dimensions and each byte, which makes
// `==` a test for identical output.
struct Raster {
  uint32_t width, height;
  std::vector<uint8_t> px;
  Raster(uint32_t w, uint32_t h) : width(w), height(h), px(size_t{w} * h * 4, 0) {}
  const uint8_t* at(int x, int y) const { return &px[(size_t(y) * width + x) * 4]; }
  GlyphTarget target(Rgba8 color) { return {px.data(), width, height, color}; }
  bool operator==(const Raster&) const = default;
};

// Being inclusive, ink in columns 10 to 13 has width 4 and `cx` 11.5, half a pixel less than the
// geometric centre at 12. The starting values make the first inked pixel set all four sides; until
// then `right` stays at -1, which is what `empty` looks for. Check `empty` before using the sizes
// or centres.
struct Box {
  int left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;  // inclusive ink extents
  bool empty() const { return right < 0; }
  int width() const { return right - left + 1; }
  int height() const { return bottom - top + 1; }
  float cx() const { return (left + right) * 0.5f; }
  float cy() const { return (top + bottom) * 0.5f; }
};

// `x1` is exclusive, so two calls can share a boundary column without counting it twice. Only
// alpha above 64, about a quarter covered, counts as ink, which keeps faint antialiased fringes
// from widening the box.
Box ink_box(const Raster& r, int x0 = 0, int x1 = INT32_MAX) {
  Box b;
  for (int y = 0; y < int(r.height); ++y)
    for (int x = std::max(x0, 0); x < std::min<int>(x1, r.width); ++x)
      if (r.at(x, y)[3] > 64) {
        b.left = std::min(b.left, x), b.right = std::max(b.right, x);
        b.top = std::min(b.top, y), b.bottom = std::max(b.bottom, y);
      }
  return b;
}

// Set VX_SAVE_PNGS to a folder to look at what the tests draw (over white, to show in any viewer).
void save_png(const Raster& r, const char* name) {
  const char* dir = std::getenv("VX_SAVE_PNGS");
  if (!dir) return;
  auto pm = PagePixmap::create(r.width, r.height);
  // The pixels are premultiplied, so laying them over white just adds the missing alpha: a channel
  // of 100 at alpha 128 becomes 100 + 255 - 128 = 227. The sum cannot pass 255 as long as no
  // channel exceeds its alpha.
  for (size_t i = 0; i < r.px.size(); i += 4)
    for (int c = 0; c < 4; ++c) pm->data[i + c] = static_cast<uint8_t>(c == 3 ? 255 : r.px[i + c] + 255 - r.px[i + 3]);
  auto png = encode_png(*pm);
  std::ofstream(std::string(dir) + "/" + name + ".png", std::ios::binary)
      .write(reinterpret_cast<const char*>(png->data()), png->size());
}

// The set for tests that need no CJK glyphs. Being a function-local static it loads on first use
// and stays put, so references to its fonts remain valid from test to test.
const FontSet& latin_fonts() {
  static const FontSet set = FontSet::load({});
  return set;
}

// Tests that use CJK text need this set to contain a CJK fallback. Those that index
// `cjk_fallbacks` assert that it is not empty first, so a machine without such a font fails
// cleanly instead of reading past the end.
const FontSet& system_fonts() {
  static const FontSet set = FontSet::load();
  return set;
}

ComicElement element(std::string text, CanvasRect frame, double font_size = 20,
                     std::string font = "RedHatText", bool vertical = false) {
  ComicElement e;
  e.text = std::move(text);
  e.frame = frame;
  e.font_size = font_size;
  LetterOptions o;
  o.font_name = std::move(font);
  o.vertical = vertical;
  // The options are set even for plain horizontal text, so a test that wants an element without
  // them has to reset `typography` itself.
  e.typography = o;
  return e;
}

// Three different colour values, so swapped channels would show up in exact pixel comparisons.
const Rgba8 INK{200, 40, 10, 255};

// `w` and `h` are raster pixels and are not multiplied by `scale`; a caller drawing at another
// scale must size the raster to match.
Raster letter(const ComicElement& e, uint32_t w, uint32_t h, const FontSet& fonts = latin_fonts(),
              float scale = 1, Rgba8 color = INK, float ox = 0, float oy = 0) {
  Raster r(w, h);
  draw_lettering(r.target(color), e, fonts, scale, ox, oy);
  return r;
}

using Lines = std::vector<std::string>;

TEST(Lettering, WrapsAtWhitespaceAndHardLines) {
  const FontSet& fonts = latin_fonts();
  const Font& main = *fonts.default_font;
  struct Case {
    std::string text;
    float width;
    // Wrapped lines lose their trailing whitespace. A newline at the very end adds no line, so
    // "a\n" gives one, but "  \n " gives two because a space still follows the break. Empty text
    // gives one empty line, in keeping with a result that has at least one entry.
    Lines want;
  } cases[] = {
      {"Hello world", 56, {"Hello", "world"}},
      {"Hello world", 1000, {"Hello world"}},
      {"Extraordinarily", 56, {"Extraordinarily"}},  // one piece is never split
      {"Hello   world  ", 56, {"Hello", "world"}},
      {"a\n\nb", 100, {"a", "", "b"}},
      {"a\r\nb", 100, {"a", "b"}},
      {"a\n", 100, {"a"}},
      {"", 100, {""}},
      {"  \n ", 100, {"", ""}},
      {"a\rb", 1000, {"a\rb"}},  // a lone carriage return is just a character
      // Runs of spaces: each space is a piece of its own, and a wrap can leave an empty line.
      {"Hello   world  ", 1, {"Hello", "", "world"}},
      {"  Hello world", 1, {"", "Hello", "world"}},
      {"a" + std::string(20000, ' ') + "b", 56, {"a", "b"}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(wrap_lettering_lines(c.text, fonts, main, 20, c.width), c.want) << c.text;
}

TEST(Lettering, WrapsBetweenAnyWideCharacters) {
  const FontSet& fonts = system_fonts();
  ASSERT_FALSE(fonts.cjk_fallbacks.empty());
  const Font& main = fonts.font_for("RedHatText", "漫画。");
  // Compared by address: for this text the fallback itself becomes the main font, so the widths
  // measured below come from the font that would draw the characters.
  EXPECT_EQ(&main, fonts.cjk_fallbacks[0].get());
  float one = char_advance(main, U'漫', 20);
  // Two and a half advances hold two characters with half an advance to spare, so float rounding
  // cannot decide the break. The full stop lands alone on the second line: nothing holds closing
  // punctuation back from a line start.
  EXPECT_EQ(wrap_lettering_lines("漫画。", fonts, main, 20, one * 2.5f), (Lines{"漫画", "。"}));
  EXPECT_EQ(wrap_lettering_lines("漫画漫画", fonts, main, 20, one * 1.5f), (Lines{"漫", "画", "漫", "画"}));
}

TEST(Lettering, CharactersFallBackToFontsThatHaveThem) {
  const FontSet& fonts = system_fonts();
  ASSERT_FALSE(fonts.cjk_fallbacks.empty());
  const Font& bangers = *fonts.bangers;
  EXPECT_EQ(&font_for_char(fonts, bangers, 'A'), &bangers);
  EXPECT_EQ(&font_for_char(fonts, bangers, ' '), &bangers);
  for (char32_t ch : std::u32string_view(U"漫画한국어")) {
    EXPECT_EQ(&font_for_char(fonts, bangers, ch), fonts.cjk_fallbacks[0].get());
  }
  // `bangers` belongs to the other font set, so this also shows that the last resort returns the
  // very font passed in, not the set's own copy.
  EXPECT_EQ(&font_for_char(latin_fonts(), bangers, U'漫'), &bangers);  // its missing glyph

  // Mixed text keeps Bangers for the Latin letters and still letters the Hangul.
  auto e = element("Hi 한국어", {{0, 0}, {200, 80}}, 24, "Bangers");
  Raster r = letter(e, 200, 80, fonts);
  save_png(r, "lettering_mixed");
  Raster latin_only = letter(element("Hi", {{0, 0}, {200, 80}}, 24, "Bangers"), 200, 80, fonts);
  // Without the Hangul the two inks would be about equally wide, so doubling the width shows that
  // the fallback glyphs were drawn.
  EXPECT_GT(ink_box(r).width(), ink_box(latin_only).width() * 2);
}

TEST(Lettering, HorizontalBlockIsCentredInTheInsetFrame) {
  auto e = element("HELLO", {{20, 10}, {200, 100}}, 30);
  Raster r = letter(e, 240, 120);
  save_png(r, "lettering_horizontal");
  Box b = ink_box(r);
  ASSERT_FALSE(b.empty());
  // The frame spans x 20 to 220 and y 10 to 110, which puts its centre at (120, 60).
  EXPECT_NEAR(b.cx(), 20 + 100, 2.5);      // centred in the wrap width
  EXPECT_NEAR(b.cy(), 10 + 50, 4);         // and in the available height
  EXPECT_NEAR(b.height(), 30 * 0.7, 5);    // cap height of a 30-pixel font

  // Two lines stack downward, each centred on its own.
  Raster two = letter(element("HELLO\nHI", {{20, 10}, {200, 100}}, 30), 240, 120);
  Box b2 = ink_box(two);
  EXPECT_GT(b2.height(), b.height() * 2);
  EXPECT_NEAR(b2.cx(), b.cx(), 2.5);

  // A word wider than the wrap width starts at the left inset.
  Raster wide = letter(element("WWWWWWWWWWWW", {{0, 0}, {80, 200}}, 20), 300, 200);
  // 12 is the side inset of the frame. Centring a line wider than the wrap width would push its
  // start left of the inset, so it is held there and runs out on the right.
  EXPECT_NEAR(ink_box(wide).left, 12, 2);
}

TEST(Lettering, VerticalColumnsReadRightToLeftEachCentred) {
  const FontSet& fonts = system_fonts();
  // Size 20, step 23: an available height of 70 holds 3 characters per column.
  auto e = element("漫画漫画漫", {{0, 0}, {124, 90}}, 20, "RedHatText", true);
  Raster r = letter(e, 124, 90, fonts);
  save_png(r, "lettering_vertical");
  // Columns at pen x = R - 0.88 K and R - 1.88 K with K = 24.8 and R = 12 + 74.8.
  Box right = ink_box(r, 64, 124), left = ink_box(r, 0, 64);
  ASSERT_FALSE(right.empty());
  ASSERT_FALSE(left.empty());
  // The insets leave 124 - 24 = 100 units across. Two columns of 24.8 take 49.6, and centring them
  // puts their right edge at 12 + (100 + 49.6) / 2 = 86.8. The pens then fall near 65 and 40.2, so
  // a glyph of size 20 in the left column ends near 60 and the split at x = 64 runs between the
  // columns.
  EXPECT_NEAR(right.left, 64.8, 2.5);
  EXPECT_NEAR(left.left, 40, 2.5);
  // Five characters fill the right column with three and leave two for the left, a difference of
  // one 23-unit step. Both columns are centred on the same height, 10 + 70 / 2 = 45.
  EXPECT_NEAR(right.height() - left.height(), 23, 1.5);  // one step more
  EXPECT_NEAR(right.cy(), left.cy(), 1.5);
  EXPECT_NEAR(right.cy(), 10 + 35, 3);

  // The same text horizontally is one wide line.
  Raster h = letter(element("漫画漫画漫", {{0, 0}, {200, 90}}), 200, 90, fonts);
  Box hb = ink_box(h);
  EXPECT_GT(hb.width(), hb.height() * 3);
}

TEST(Lettering, VerticalFormsReplacePunctuation) {
  const FontSet& fonts = system_fonts();
  EXPECT_EQ(vertical_form(U'。'), U'\uFE12');
  // The long vowel mark maps to an ordinary ideograph, a plain vertical stroke, not to a code in
  // the presentation forms block.
  EXPECT_EQ(vertical_form(U'ー'), U'\u4E28');
  EXPECT_EQ(vertical_form(U'a'), U'a');
  // A vertical "。" draws exactly the glyph U+FE12 would.
  Raster a = letter(element("。", {{0, 0}, {80, 80}}, 30, "", true), 80, 80, fonts);
  Raster b = letter(element("\uFE12", {{0, 0}, {80, 80}}, 30, "", true), 80, 80, fonts);
  // Without this, two blank rasters would satisfy the equality that follows.
  EXPECT_FALSE(ink_box(a).empty());
  EXPECT_TRUE(a == b);
  Raster c = letter(element("。", {{0, 0}, {80, 80}}, 30), 80, 80, fonts);
  EXPECT_FALSE(a == c);
}

TEST(Lettering, ColourBlendsPremultiplied) {
  auto e = element("I", {{0, 0}, {100, 120}}, 100, "BebasNeue");
  Raster solid = letter(e, 100, 120);
  Box b = ink_box(solid);
  ASSERT_FALSE(b.empty());
  const uint8_t* mid = solid.at(int(b.cx()), int(b.cy()));
  // At full coverage and full alpha nothing of the ground is kept, so the ink colour must come out
  // exactly.
  EXPECT_EQ((std::vector<int>{mid[0], mid[1], mid[2], mid[3]}), (std::vector<int>{200, 40, 10, 255}));
  EXPECT_EQ(solid.at(2, 2)[3], 0);

  Raster half = letter(e, 100, 120, latin_fonts(), 1, {200, 40, 10, 128});
  const uint8_t* h = half.at(int(b.cx()), int(b.cy()));
  // The stored channels are premultiplied: with a = 128 / 255, 200 becomes 100.4, 40 becomes 20.1
  // and 10 becomes 5.02, each rounded to the nearest integer.
  EXPECT_EQ((std::vector<int>{h[0], h[1], h[2], h[3]}), (std::vector<int>{100, 20, 5, 128}));

  // Over opaque white: half of each.
  Raster over(100, 120);
  std::fill(over.px.begin(), over.px.end(), 255);
  draw_lettering(over.target({0, 0, 0, 128}), e, latin_fonts(), 1, 0, 0);
  const uint8_t* o = over.at(int(b.cx()), int(b.cy()));
  // Black adds nothing, so each colour keeps 255 x 127 / 255 = 127, while alpha is 127 + 128 =
  // 255.
  EXPECT_EQ((std::vector<int>{o[0], o[1], o[2], o[3]}), (std::vector<int>{127, 127, 127, 255}));
  // No channel may exceed its alpha in premultiplied pixels. Looking at red is enough here, since
  // black over white keeps the three colours equal.
  for (size_t i = 0; i < over.px.size(); i += 4) ASSERT_LE(over.px[i], over.px[i + 3]);

  // Alpha 0 changes nothing.
  EXPECT_TRUE(letter(e, 100, 120, latin_fonts(), 1, {200, 40, 10, 0}) == Raster(100, 120));
}

TEST(Lettering, DrawsIntoPagePixmap) {
  auto e = element("Ab", {{0, 0}, {60, 40}});
  auto pm = PagePixmap::create(60, 40);
  draw_lettering(*pm, e, latin_fonts(), 1, INK, 0, 0);
  // The vectors must match in length as well as content, so the pixmap has to hold tightly packed
  // RGBA rows with untouched pixels left at zero.
  EXPECT_EQ(pm->data, letter(e, 60, 40).px);
}

TEST(Lettering, NothingToDrawForBlankText) {
  for (const char* text : {"", "   ", " \n \n\t", "\u3000"}) {
    auto e = element(text, {{0, 0}, {100, 60}});
    EXPECT_TRUE(letter(e, 100, 60) == Raster(100, 60)) << text;
    EXPECT_FALSE(text_overflows(e, latin_fonts()));
  }
}

TEST(Lettering, SizeClampsInPageUnits) {
  CanvasRect big{{0, 0}, {2000, 600}};
  // Sizes 400 and 180 must give identical pixels, and so must 4 and 8 below: the clamp acts before
  // anything is laid out.
  EXPECT_TRUE(letter(element("H", big, 400), 800, 600) == letter(element("H", big, 180), 800, 600));
  CanvasRect small{{0, 0}, {100, 60}};
  EXPECT_TRUE(letter(element("H", small, 4), 100, 60) == letter(element("H", small, 8), 100, 60));
  // fontSize 50 at scale 300/72 letters at 208 pixels, as 50 units, not at a clamp of 180.
  float s = 300.0f / 72;
  auto e = element("H", {{0, 0}, {300, 200}}, 50);
  // If the clamp were applied in pixels, 50 units at this scale (208 pixels) would be cut to 180
  // pixels, which is 43.2 units, and these two rasters would be equal.
  EXPECT_FALSE(letter(e, 1250, 834, latin_fonts(), s) ==
               letter(element("H", {{0, 0}, {300, 200}}, 180 / s), 1250, 834, latin_fonts(), s));
  EXPECT_NEAR(ink_box(letter(e, 1250, 834, latin_fonts(), s)).height(),
              ink_box(letter(e, 300, 200)).height() * s, 3);
}

// Lettering is laid out in page units, so a render at any scale is the page's lettering made
// larger or smaller: the same lines and columns in the same places, inside the same frame.
TEST(Lettering, LaidOutTheSameAtEveryScale) {
  struct Case {
    const char* name;
    ComicElement e;
    bool cjk;
  } cases[] = {
      {"wrapped", element("Over the ridge the wind turns, and the kite with it", {{10, 20}, {180, 120}}, 18), false},
      {"shrunk", element("so many words here that they cannot fit at this size at all", {{0, 0}, {140, 80}}, 24), false},
      {"vertical", element("漫画漫画漫画漫画", {{20, 10}, {124, 150}}, 20, "RedHatText", true), true},
      {"vertical, a column a line", element("空を\n飛ぶ\n機体", {{30, 30}, {140, 110}}, 24, "", true), true},
  };
  for (const Case& c : cases) {
    const FontSet& fonts = c.cjk ? system_fonts() : latin_fonts();
    // Faint ink counts too: glyphs a few pixels high cover no pixel fully.
    auto faint_box = [](const Raster& r) {
      Box b;
      for (int y = 0; y < int(r.height); ++y)
        for (int x = 0; x < int(r.width); ++x)
          if (r.at(x, y)[3] > 8) {
            b.left = std::min(b.left, x), b.right = std::max(b.right, x);
            b.top = std::min(b.top, y), b.bottom = std::max(b.bottom, y);
          }
      return b;
    };
    Box one = faint_box(letter(c.e, 240, 200, fonts));
    ASSERT_FALSE(one.empty()) << c.name;
    for (float s : {0.25f, 300.0f / 72}) {
      Raster r = letter(c.e, uint32_t(std::ceil(240 * s)), uint32_t(std::ceil(200 * s)), fonts, s);
      Box b = faint_box(r);
      ASSERT_FALSE(b.empty()) << c.name << " at " << s;
      // One pixel of the unscaled raster spans `s` pixels here, so the allowance grows with the
      // scale. The right and bottom sides get a further `s` because their extents are inclusive: a
      // last pixel at 10 covers 41.7 to 45.8 at scale 4.17, so the enlarged ink may end at 45, not
      // 41.7.
      const float tol = 2 + s;
      EXPECT_NEAR(b.left, one.left * s, tol) << c.name << " at " << s;
      EXPECT_NEAR(b.right, one.right * s, tol + s) << c.name << " at " << s;
      EXPECT_NEAR(b.top, one.top * s, tol) << c.name << " at " << s;
      EXPECT_NEAR(b.bottom, one.bottom * s, tol + s) << c.name << " at " << s;
    }
  }
}

// A box holding far more text than it can show lays out what can show, once per change.
TEST(Lettering, HugeTextIsLaidOutOnceAndOnlyAsFarAsItShows) {
  std::string words;
  while (words.size() < (size_t{3} << 20)) words += "lorem ipsum dolor sit amet ";
  // Each of these ideographs takes three UTF-8 bytes, so the same number of bytes is about a
  // million characters.
  std::string ideographs;
  while (ideographs.size() < (size_t{3} << 20)) ideographs += "陸飛機空";
  struct Case {
    const char* name;
    ComicElement e;
    bool overflows;
  } cases[] = {
      {"words", element(words, {{40, 40}, {200, 120}}, 20), true},
      {"one word", element(std::string(size_t{3} << 20, 'x'), {{40, 40}, {200, 120}}, 20), false},
      {"vertical", element(ideographs, {{40, 40}, {200, 300}}, 20, "", true), true},
      {"lines", element(std::string(size_t{3} << 20, '\n') + "end", {{40, 40}, {200, 120}}, 20), true},
  };
  for (const Case& c : cases) {
    clear_lettering_layouts();
    // The counter runs from program start and includes layouts made by earlier tests, so only the
    // difference counts. Clearing the cache first makes the first draw below lay the text out
    // anew.
    const uint64_t before = lettering_layout_runs();
    Raster r = letter(c.e, 600, 800, system_fonts());
    Raster again = letter(c.e, 600, 800, system_fonts());
    EXPECT_TRUE(r == again) << c.name;
    EXPECT_EQ(lettering_layout_runs() - before, 1u) << c.name;
    // Asked for only after the run count has been checked, as this call may make a layout of its
    // own. A distance of 1000 is the diagonal of the 600 x 800 raster, and so reaches past its
    // farthest corner. Null is a valid answer when nothing within reach draws.
    auto layout = lettering_layout(c.e, system_fonts(), 1000);
    if (layout) EXPECT_LT(layout->glyphs.size(), 40000u) << c.name;  // what a page can show, not 3 million
    // The single huge word does not overflow: it cannot be split, so it stays one line, and the
    // test looks at height only.
    EXPECT_EQ(text_overflows(c.e, system_fonts()), c.overflows) << c.name;
  }
}

TEST(Lettering, LongTextShrinksToFitTheFrame) {
  auto e = element("so many words here that they cannot fit at this size at all", {{0, 0}, {140, 80}}, 24);
  EXPECT_TRUE(text_overflows(e, latin_fonts()));
  // The raster is taller than the frame, so lettering that ran below the frame would be seen and
  // not cut off.
  Raster r = letter(e, 140, 120);
  save_png(r, "lettering_shrunk");
  Box b = ink_box(r);
  ASSERT_FALSE(b.empty());
  // The frame is 80 high with 10 inset at top and bottom, so shrunken text must lie between 10 and
  // 70, give or take a pixel.
  EXPECT_GE(b.top, 10 - 1);
  EXPECT_LE(b.bottom, 70 + 1);

  // At the smallest size it still overflows, downward from the top inset.
  std::string lots;
  for (int i = 0; i < 100; ++i) lots += "word ";
  Raster o = letter(element(lots, {{0, 0}, {140, 80}}, 24), 140, 400);
  EXPECT_NEAR(ink_box(o).top, 10, 3);
  EXPECT_GT(ink_box(o).bottom, 100);  // well past the frame
}

TEST(Lettering, LineFactorIsClamped) {
  CanvasRect f{{0, 0}, {200, 200}};
  auto with = [&](double m) {
    auto e = element("A\nB", f);
    e.line_height_multiplier = m;
    return letter(e, 200, 200);
  };
  EXPECT_TRUE(with(0.5) == with(0.8));
  EXPECT_TRUE(with(3) == with(2.2));
  // Guards the two equalities above: they would also hold if the factor were ignored altogether.
  EXPECT_FALSE(with(1.5) == with(0.8));
}

TEST(Lettering, OverflowTestUsesOwnSize) {
  struct Case {
    double height;
    bool want;
  } cases[] = {{120, true}, {125, false}};  // 5 x 20 x 1.2 = 120 against 100 x 1.15 and 105 x 1.15
  for (auto c : cases) {
    // The insets take 20 from each height. 120 leaves 100, allowing 115 with the grace, less than
    // the 120 needed; 125 leaves 105, allowing 120.75, just enough.
    auto e = element("a\nb\nc\nd\ne", {{0, 0}, {200, c.height}});
    e.line_height_multiplier = 1.2;
    EXPECT_EQ(text_overflows(e, latin_fonts()), c.want) << c.height;
    e.typography->vertical = true;  // tested as if horizontal
    EXPECT_EQ(text_overflows(e, latin_fonts()), c.want) << c.height;
  }
  auto no_options = element("a\nb\nc\nd\ne", {{0, 0}, {200, 120}});
  // An element without options must still be measured, with the line factor taken from the element
  // itself.
  no_options.typography.reset();
  no_options.line_height_multiplier = 1.2;
  EXPECT_TRUE(text_overflows(no_options, latin_fonts()));
}

TEST(Lettering, RotationTurnsClockwiseAboutFrameCentre) {
  CanvasRect f{{40, 70}, {160, 60}};  // centre (120, 100)
  auto e = element("HELLO", f, 30);
  Raster flat = letter(e, 240, 200);
  e.rotation_degrees = 0.005;
  // So small an angle must give the very bytes of unturned lettering, not a resampled version that
  // is nearly the same.
  EXPECT_TRUE(letter(e, 240, 200) == flat);

  e.rotation_degrees = 90;
  Raster turned = letter(e, 240, 200);
  save_png(turned, "lettering_turned");
  Box a = ink_box(flat), b = ink_box(turned);
  EXPECT_NEAR(b.width(), a.height(), 2);
  EXPECT_NEAR(b.height(), a.width(), 2);
  // With y pointing down, a clockwise quarter turn takes an offset (dx, dy) from the centre to
  // (-dy, dx). The old vertical offset therefore sets the new x with its sign reversed, and the
  // old horizontal offset sets the new y.
  EXPECT_NEAR(b.cx(), 120 - (a.cy() - 100), 2);
  EXPECT_NEAR(b.cy(), 100 + (a.cx() - 120), 2);
  // Clockwise on the page: the H's left stem now lies across the top of the ink.
  int full_rows = 0;
  // Several rows are tried because the outermost may be only partly covered. One row inked over
  // more than 80% of the width is enough to recognise the stem lying on its side.
  for (int y = b.top; y < b.top + 5; ++y) {
    int n = 0;
    for (int x = b.left; x <= b.right; ++x) n += turned.at(x, y)[3] > 64;
    full_rows += n > b.width() * 0.8;
  }
  EXPECT_GT(full_rows, 0);
}

TEST(Lettering, OffsetShiftsWithoutMovingTheTurn) {
  auto e = element("HI", {{20, 20}, {120, 60}}, 30);
  Raster base = letter(e, 200, 120);
  Raster moved = letter(e, 200, 120, latin_fonts(), 1, INK, 7, 5);
  Box a = ink_box(base), b = ink_box(moved);
  // Whole-pixel offsets leave the fractional pen position alone, so the ink must move by exactly
  // that much, with no tolerance.
  EXPECT_EQ(b.left, a.left + 7);
  EXPECT_EQ(b.top, a.top + 5);
}

// A glyph cut by the raster's edge gets the same pixels as where it is whole.
TEST(GlyphDrawing, ClippedGlyphMatchesWholeGlyph) {
  const Font& font = *latin_fonts().bangers;
  for (bool rotate : {false, true}) {
    // `cut` is a window onto `whole` whose corner lies at (30, 15). The pen position and the
    // turning centre are both moved by that amount, so pixel (x, y) here must equal (x + 30, y +
    // 15) there.
    Raster whole(120, 80), cut(60, 50);
    GlyphTarget tw = whole.target(INK), tc = cut.target(INK);
    if (rotate) {
      tw.rotate = tc.rotate = true;
      tw.sin = tc.sin = std::sin(0.4f);
      tw.cos = tc.cos = std::cos(0.4f);
      tw.cx = 50, tw.cy = 40;
      tc.cx = 50 - 30, tc.cy = 40 - 15;
    }
    draw_glyph(tw, font, 'W', 60, 30.3f, 60.6f);
    draw_glyph(tc, font, 'W', 60, 0.3f, 45.6f);
    int inked = 0;
    for (int y = 0; y < 50; ++y)
      for (int x = 0; x < 60; ++x) {
        ASSERT_EQ(0, std::memcmp(cut.at(x, y), whole.at(x + 30, y + 15), 4)) << x << "," << y << " " << rotate;
        inked += cut.at(x, y)[3] > 0;
      }
    // Makes sure the window really contains part of the glyph, as two empty areas would match as
    // well.
    EXPECT_GT(inked, 100);
  }
}

// The cells kept are those that can reach the raster, however large the glyph's box.
TEST(GlyphDrawing, HugeOrFarGlyphStaysWithinTheRaster) {
  Raster r(16, 16);
  GlyphTarget t = r.target(INK);
  using V = GlyphOutline::Verb;
  // Two font units on a side, so at 1e7 pixels per unit its box is 20 million pixels wide and
  // could not be stored whole.
  GlyphOutline square;
  square.commands = {{V::Move, {-1}, {-1}}, {V::Line, {1}, {-1}}, {V::Line, {1}, {1}}, {V::Line, {-1}, {1}},
                     {V::Close, {}, {}}};
  square.x_min = square.y_min = -1, square.x_max = square.y_max = 1;
  for (bool rotate : {false, true}) {
    t.rotate = rotate, t.cx = t.cy = 8, t.sin = std::sin(0.5f), t.cos = std::cos(0.5f);
    GlyphCoverage c = rasterize_glyph_outline(square, 1e7f, 8, 8, t);
    // Unturned, the window is the 16 x 16 raster. Turned, the raster plus a one-pixel margin, 18
    // on a side, is turned back by 0.5 radians and spans 18 x (0.878 + 0.479) = 24.4 pixels;
    // rounding outward with another pixel each side makes 28, still under 30.
    EXPECT_LE(size_t{c.columns} * c.rows, 30u * 30u);
    blend_glyph_coverage(c, t);
    for (size_t i = 0; i < r.px.size(); i += 4) ASSERT_EQ(r.px[i + 3], 255) << i / 4 << " " << rotate;
  }
  const Font& font = *latin_fonts().default_font;
  Raster untouched = r;
  // A pen at 1e30 is clamped to 4e15 pixels, so the glyph's box shares no column with the raster
  // and no cells are allocated. The NaN size further down makes the scale non-finite, and the
  // rasterizer returns empty coverage before converting it to an integer.
  draw_glyph(t, font, 'H', 20, 1e30f, 8);
  draw_glyph(t, font, 'H', 1e30f, -1e30f, 8);
  draw_glyph(t, font, 'H', NAN, 0, 8);
  EXPECT_TRUE(r == untouched);
}

TEST(GlyphDrawing, CoverageIsExactArea) {
  Raster r(8, 8);
  GlyphTarget t = r.target(INK);
  // A rectangle from (1.25, 2.5) to (3.75, 3.5) and a triangle, in pixels (k = 1, y up).
  GlyphOutline rect;
  using V = GlyphOutline::Verb;
  rect.commands = {{V::Move, {1.25f}, {-2.5f}}, {V::Line, {3.75f}, {-2.5f}}, {V::Line, {3.75f}, {-3.5f}},
                   {V::Line, {1.25f}, {-3.5f}}, {V::Close, {}, {}}};
  rect.x_min = 1.25f, rect.x_max = 3.75f, rect.y_min = -3.5f, rect.y_max = -2.5f;
  GlyphCoverage c = rasterize_glyph_outline(rect, 1, 0, 0, t);
  // The box is rounded outward: x 1.25 to 3.75 becomes columns 1 to 3, and y 2.5 to 3.5 becomes
  // rows 2 and 3.
  ASSERT_EQ(c.left, 1);
  ASSERT_EQ(c.top, 2);
  ASSERT_EQ(c.columns, 3u);
  ASSERT_EQ(c.rows, 2u);
  // The sum restarts on each row, and rows are `stride` cells apart, not `columns`: the two extra
  // cells take what an edge at the far right spills over and are not part of the picture.
  auto coverage = [&](const GlyphCoverage& g) {
    std::vector<float> out;
    for (uint32_t y = 0; y < g.rows; ++y) {
      float sum = 0;
      for (uint32_t x = 0; x < g.columns; ++x) out.push_back(std::fabs(sum += g.cells[y * g.stride + x]));
    }
    return out;
  };
  auto cov = coverage(c);
  // Each row is half covered. Up to sign, the left edge at 0.25 into the first cell adds 0.5 - 0.5
  // x 0.25 = 0.375 there and 0.125 to the next, so the running sum reads 0.375, then 0.5. The
  // right edge at 0.75 into the third cell takes 0.125 off again, giving 0.375.
  std::vector<float> want{0.375f, 0.5f, 0.375f, 0.375f, 0.5f, 0.375f};
  for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(cov[i], want[i], 1e-5) << i;

  GlyphOutline tri;
  tri.commands = {{V::Move, {0.5f}, {-0.2f}}, {V::Line, {7.3f}, {-1.9f}}, {V::Line, {2.1f}, {-7.7f}}, {V::Close, {}, {}}};
  tri.x_min = 0.5f, tri.x_max = 7.3f, tri.y_min = -7.7f, tri.y_max = -0.2f;
  auto tc = coverage(rasterize_glyph_outline(tri, 1, 0, 0, t));
  float total = 0;
  for (float v : tc) {
    EXPECT_LE(v, 1.0f + 1e-5f);
    total += v;
  }
  // Half the cross product of two sides: 0.5 x (6.8 x 7.5 - 1.6 x 1.7) = 24.14. The triangle lies
  // wholly inside the 8 x 8 raster, so clipping removes none of it.
  float area = 0.5f * std::fabs((7.3f - 0.5f) * (7.7f - 0.2f) - (2.1f - 0.5f) * (1.9f - 0.2f));
  EXPECT_NEAR(total, area, 1e-3);
}

}  // namespace
}  // namespace vx

namespace vx {
namespace {

// FNV-1a over the bytes in order, with the product wrapping modulo 2^64. Each step is reversible
// for a given byte, so changing a single byte is certain to change the result.
uint64_t fnv1a(const std::vector<uint8_t>& bytes) {
  uint64_t h = 14695981039346656037ull;
  for (uint8_t b : bytes) h = (h ^ b) * 1099511628211ull;
  return h;
}

// Unturned glyphs keep exactly the pixels they have always had: a fixed sum over a few glyphs
// at fractional pen positions, one of them cut by the raster's edge, over a coloured ground.
TEST(GlyphDrawing, UnturnedGlyphsKeepTheirPixels) {
  Raster r(96, 48);
  // Red equals alpha, the highest a premultiplied channel may be, and the ink used next is not
  // quite opaque, so the ground takes part in the pixels being summed.
  for (size_t i = 0; i < r.px.size(); i += 4) r.px[i] = r.px[i + 3] = 90;
  GlyphTarget t = r.target({20, 120, 200, 230});
  draw_glyph(t, *latin_fonts().bangers, 'W', 33, 3.3f, 30.6f);
  draw_glyph(t, *latin_fonts().default_font, 'g', 21.5f, 40.7f, 25.2f);
  draw_glyph(t, *latin_fonts().bebas_neue, 'Q', 40, 80.45f, 44.9f);
  // Changed font data, flattening tolerance, rounding or coverage threshold can all move this sum.
  // A mismatch says that some pixel differs, not which one or by how much.
  EXPECT_EQ(fnv1a(r.px), 1498993507289674983ull);
}

// A turned glyph leaves no pixel inside its outline unpainted, and keeps its ink: each pixel
// whose centre, turned back, lies well inside the unturned glyph is fully painted.
TEST(GlyphDrawing, TurnedGlyphHasNoUnpaintedPixelInside) {
  const Font& font = *latin_fonts().bangers;
  const float cx = 100, cy = 100;
  Raster flat(200, 200);
  GlyphTarget tf = flat.target(INK);
  draw_glyph(tf, font, 'M', 100, 52.3f, 140.6f);
  // Total alpha stands in for the inked area, which a turn should leave unchanged.
  auto alpha_sum = [](const Raster& r) {
    double n = 0;
    for (size_t i = 3; i < r.px.size(); i += 4) n += r.px[i];
    return n;
  };
  for (float degrees : {-6.0f, 13.0f, 45.0f, 90.0f, 171.0f}) {
    const float rad = degrees * 3.14159265f / 180;
    Raster turned(200, 200);
    GlyphTarget t = turned.target(INK);
    t.rotate = true, t.cx = cx, t.cy = cy, t.sin = std::sin(rad), t.cos = std::cos(rad);
    draw_glyph(t, font, 'M', 100, 52.3f, 140.6f);
    save_png(turned, "glyph_turned");
    int inside = 0;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 200; ++x) {
        const float X = x + 0.5f - cx, Y = y + 0.5f - cy;
        // The inverse of the turn used for drawing: the pixel's centre is turned back about (cx,
        // cy) and floored to the unturned pixel it falls in.
        const int sx = int(std::floor(cx + X * t.cos + Y * t.sin)), sy = int(std::floor(cy - X * t.sin + Y * t.cos));
        // The one-pixel margin keeps the 3 x 3 lookup below inside the raster, as `at` does not
        // check its arguments.
        bool deep = sx >= 1 && sy >= 1 && sx < 199 && sy < 199;
        // Bilinear sampling mixes the four cells around the point turned back, and these lie
        // within this 3 x 3 block. If the whole block is at 255 the sample should be full too, and
        // the limit of 254 leaves room for float rounding only.
        for (int dy = -1; dy <= 1 && deep; ++dy)
          for (int dx = -1; dx <= 1 && deep; ++dx) deep = flat.at(sx + dx, sy + dy)[3] == 255;
        if (!deep) continue;
        ++inside;
        ASSERT_GE(turned.at(x, y)[3], 254) << x << "," << y << " at " << degrees << " degrees";
      }
    // Guards against a pass in which hardly a pixel qualified for the check above.
    EXPECT_GT(inside, 1500) << degrees;
    EXPECT_NEAR(alpha_sum(turned) / alpha_sum(flat), 1.0, 0.02) << degrees;
  }
}

}  // namespace
}  // namespace vx
