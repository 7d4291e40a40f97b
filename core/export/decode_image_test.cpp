// The reader order, SVG drawings and the premultiplied-to-straight converters.
#include "core/export/decode_image.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace vx {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes bytes_of(std::string_view text) { return Bytes(text.begin(), text.end()); }

Bytes pixel_at(const DecodedImage& image, uint32_t x, uint32_t y) {
  // Widening y first makes the whole offset a size_t calculation.
  const auto at = image.pixels.begin() + (size_t{y} * image.width + x) * 4;
  return Bytes(at, at + 4);
}

// A tiny raw RGB PSD, 1 x 1.
Bytes make_psd_1x1(uint8_t r, uint8_t g, uint8_t b) {
  Bytes psd = {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0, 0, 3,  // version, channels
               0,   0,   0,   1,   0, 0, 0, 1, 0, 8, 0, 3};         // 1 x 1, depth 8, RGB
  // The zeros fill three 4-byte section lengths and the 2-byte compression code, bringing the file
  // to 40 bytes. The colour samples therefore start at offset 40, and byte 39 is the low byte of
  // the compression code.
  psd.resize(psd.size() + 12 + 2);  // three empty sections, raw compression
  psd.insert(psd.end(), {r, g, b});
  return psd;
}

TEST(DecodeSvg, SizeIsRoundedAndClampedPerSide) {
  struct Case {
    const char* svg_attributes;
    uint32_t width, height;
  };
  // The sides are clamped separately, so proportions may change: 4000 x 1000 becomes 2048 x 1000,
  // and a 50 x 400 viewBox becomes 64 x 400. Lengths in units go through 96 dpi, so 2in is 192 and
  // 72pt is 96. A width of 50% is taken from the viewBox: half of 400 is 200.
  const Case cases[] = {
      {R"(width="10" height="10")", 64, 64},
      {R"(width="4000" height="1000")", 2048, 1000},
      {R"(width="300" height="200")", 300, 200},
      {R"(width="300.5" height="199.4")", 301, 199},
      {"", 100, 100},                                      // no size at all
      {R"(viewBox="0 0 50 400")", 64, 400},                // the viewBox gives the size
      {R"(width="2in" height="72pt")", 192, 96},           // 96 dpi
      {R"(width="50%" viewBox="0 0 400 300")", 200, 300},  // height defaults to 100%
  };
  for (const auto& c : cases) {
    const std::string svg =
        std::string(R"(<svg xmlns="http://www.w3.org/2000/svg" )") + c.svg_attributes + "/>";
    auto r = decode_svg_image(bytes_of(svg));
    ASSERT_TRUE(r) << svg << ": " << r.error();
    EXPECT_EQ(r->width, c.width) << svg;
    EXPECT_EQ(r->height, c.height) << svg;
    EXPECT_EQ(r->pixels.size(), size_t{c.width} * c.height * 4) << svg;
  }
}

TEST(DecodeSvg, DrawingIsStretchedToTheRasterInStraightColour) {
  // Left half opaque red, right half half-transparent #804020; 4000 wide is squeezed to 2048.
  const char* svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="4000" height="1000">
    <rect x="0" y="0" width="2000" height="1000" fill="#FF0000"/>
    <rect x="2000" y="0" width="2000" height="1000" fill="#804020" fill-opacity="0.5"/></svg>)";
  auto r = decode_svg_image(bytes_of(svg));
  ASSERT_TRUE(r) << r.error();
  ASSERT_EQ(r->width, 2048u);
  EXPECT_EQ(pixel_at(*r, 10, 500), (Bytes{255, 0, 0, 255}));
  // The scale is 2048 / 4000 = 0.512, so the colour edge at 2000 lands on column 1024. Column 1010
  // is still red, and row 999 is the last one, which shows that the height was not squeezed as
  // well.
  EXPECT_EQ(pixel_at(*r, 1010, 999), (Bytes{255, 0, 0, 255}));
  const Bytes right = pixel_at(*r, 2040, 10);
  // Eight-bit premultiplied colour loses low bits: 0x80 at alpha 128 is held as 64 and comes back
  // as 127. Hence a tolerance instead of exact bytes.
  EXPECT_NEAR(right[0], 0x80, 2);
  EXPECT_NEAR(right[1], 0x40, 2);
  EXPECT_NEAR(right[2], 0x20, 2);
  EXPECT_NEAR(right[3], 128, 1);
}

TEST(DecodeSvg, RefusesWhatIsNotADrawing) {
  EXPECT_EQ(decode_svg_image({}).error(), "SVG: no data");
  EXPECT_EQ(decode_svg_image(bytes_of(R"(<svg xmlns="http://www.w3.org/2000/svg" width="0"/>)"))
                .error(),
            "SVG: the drawing has no area");
  for (const char* text : {"plain words", "<svg", "<html><body/></html>", "\x1f\x8b\x08 junk"}) {
    auto r = decode_svg_image(bytes_of(text));
    ASSERT_FALSE(r) << text;
    // The prefix matters because decode_image_with can hand the SVG reader's text to its caller
    // unchanged.
    EXPECT_TRUE(r.error().starts_with("SVG: ")) << r.error();
  }
}

TEST(DecodeImageBytes, TriesRasterThenPsdThenSvg) {
  auto psd = decode_image_bytes(make_psd_1x1(1, 2, 3));
  ASSERT_TRUE(psd) << psd.error();
  // The file has three channels and no alpha, so 255 is filled in.
  EXPECT_EQ(psd->pixels, (Bytes{1, 2, 3, 255}));
  auto svg = decode_image_bytes(bytes_of(R"(<svg xmlns="http://www.w3.org/2000/svg"/>)"));
  ASSERT_TRUE(svg) << svg.error();
  EXPECT_EQ(svg->width, 100u);
  // A BMP by hand: 1 x 1, 24-bit.
  Bytes bmp(58);
  // The pixel data starts at offset 54, after a 14-byte file header and a 40-byte info header. One
  // 24-bit pixel takes 3 bytes, padded to 4, which makes 58. BMP stores blue first, so 30, 20, 10
  // reads back as 10, 20, 30.
  bmp[0] = 'B', bmp[1] = 'M', bmp[10] = 54, bmp[14] = 40, bmp[18] = 1, bmp[22] = 1, bmp[26] = 1;
  bmp[28] = 24, bmp[54] = 30, bmp[55] = 20, bmp[56] = 10;
  auto raster = decode_image_bytes(bmp);
  ASSERT_TRUE(raster) << raster.error();
  EXPECT_EQ(raster->pixels, (Bytes{10, 20, 30, 255}));
}

TEST(DecodeImageBytes, ErrorComesFromTheReaderTheBytesWereMeantFor) {
  Bytes psd_rle = make_psd_1x1(1, 2, 3);
  // Sets the compression code to 1, which keeps the PSD signature valid but makes its reader
  // refuse the file.
  psd_rle[39] = 1;
  struct Case {
    const char* name;
    Bytes bytes;
    std::string error;  // prefix
  };
  // A matching signature decides whose error is expected, even though the SVG reader is tried
  // last. "short" and "prose" match no signature and do not begin with '<', so they get the
  // generic text.
  const Case cases[] = {
      {"empty", {}, "No picture data"},
      {"short", {'a', 'b', 'c'}, "Not a PNG, JPEG, WebP, BMP, PSD or SVG picture"},
      {"prose", bytes_of("Once upon a time"), "Not a PNG, JPEG, WebP, BMP, PSD or SVG picture"},
      {"png magic", bytes_of("\x89PNG\r\n\x1a\n garbage"), "PNG: "},
      {"psd rle", psd_rle, "PSD: composite compression 1 is not supported, only raw"},
      {"bad markup", bytes_of("<svg xmlns='http://www.w3.org/2000/svg'"), "SVG: "},
  };
  for (const auto& c : cases) {
    auto r = decode_image_bytes(c.bytes);
    ASSERT_FALSE(r) << c.name;
    EXPECT_TRUE(r.error().starts_with(c.error)) << c.name << ": " << r.error();
  }
}

TEST(Unpremultiply, StraightColourByAlpha) {
  // At alpha 128, 64 gives 127.5 and 32 gives 63.75, both truncated. The sevens at alpha 0 are
  // cleared, alpha 255 is copied, and 1, 2, 3 at alpha 3 scale exactly to 85, 170, 255.
  const Bytes premultiplied = {64, 32, 0,  128, 7, 7, 7, 0,  9,  200, 33, 255,
                               1,  2,  3,  3,   5, 5, 5, 4,  16, 16,  16, 16};
  // 5 / (4 / 255) saturates; 16 / (16 / 255) is just under 255 in single precision.
  EXPECT_EQ(unpremultiply_rgba(premultiplied),
            (Bytes{127, 63,  0,   128, 0,   0,   0,   0, 9,   200, 33,  255,
                   85,  170, 255, 3,   255, 255, 255, 4, 254, 254, 254, 16}));
}

// cairo's native-endian words with padded rows give the same result as RGBA bytes.
TEST(Unpremultiply, Argb32MatchesRgba) {
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 3, 2);
  const int stride = cairo_image_surface_get_stride(surface);
  ASSERT_GE(stride, 12);
  uint8_t* data = cairo_image_surface_get_data(surface);
  const uint32_t words[6] = {0x80402000, 0xFFFFFFFF, 0x00000000,
                             0x03010203, 0x10101010, 0xFE7F00FE};
  Bytes rgba;
  for (int i = 0; i < 6; ++i) {
    // Pixel i goes to row i / 3 and column i % 3, with rows placed by cairo's stride, which may
    // exceed the 12 bytes that three pixels need.
    std::memcpy(data + (i / 3) * stride + (i % 3) * 4, &words[i], 4);
    const uint32_t w = words[i];
    rgba.insert(rgba.end(), {uint8_t(w >> 16), uint8_t(w >> 8), uint8_t(w), uint8_t(w >> 24)});
  }
  Bytes out(6 * 4);
  argb32_to_straight_rgba(data, 3, 2, static_cast<size_t>(stride), out.data());
  // The pixel memory belongs to the surface, so the conversion has to come before this.
  cairo_surface_destroy(surface);
  EXPECT_EQ(out, unpremultiply_rgba(rgba));
  // Both converters read the same table, so agreement alone would not reveal a wrong entry; these
  // fixed bytes do that for one pixel.
  EXPECT_EQ(Bytes(out.begin(), out.begin() + 4), (Bytes{127, 63, 0, 128}));
}

}  // namespace
}  // namespace vx
