// Raster readers: fixtures are written here with the same libraries, or by hand.
#include <cstdio>
#include <jpeglib.h>
#include <png.h>
#include <webp/encode.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/export/decode_image.h"
#include "core/export/decode_raster.h"

namespace vx {
namespace {

using Bytes = std::vector<uint8_t>;

// Tests fill this aggregate by position, so the member order is part of its use: {2, 1, type,
// depth, interlaced, samples, palette, trns}. Trailing members that are left out stay empty, and
// make_png then writes no PLTE or tRNS chunk.
struct PngSpec {
  uint32_t width = 2, height = 2;
  int color_type = PNG_COLOR_TYPE_RGBA;
  int bit_depth = 8;
  bool interlaced = false;
  Bytes samples;  // packed rows as libpng expects them, no filter bytes
  std::vector<png_color> palette;
  Bytes trns;
};

// Encodes the spec to a PNG in memory. The samples must hold height rows of equal length, because
// the row stride is worked out from their total size.
Bytes make_png(const PngSpec& s) {
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // The address of `out` travels as libpng's io pointer, so the callback can append each piece
  // without a global.
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, size_t n) {
        auto* o = static_cast<Bytes*>(png_get_io_ptr(p));
        o->insert(o->end(), data, data + n);
      },
      nullptr);
  png_set_IHDR(png, info, s.width, s.height, s.bit_depth, s.color_type,
               s.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!s.palette.empty())
    png_set_PLTE(png, info, s.palette.data(), static_cast<int>(s.palette.size()));
  // The colour argument is null, so this serves palette images: byte i is the alpha of palette
  // entry i, and entries past the end of the list stay opaque.
  if (!s.trns.empty())
    png_set_tRNS(png, info, s.trns.data(), static_cast<int>(s.trns.size()), nullptr);
  png_write_info(png, info);
  // PNG stores 16-bit samples high byte first, hence the swap. It comes after png_write_info
  // because it is a transform of the rows that follow.
  if (s.bit_depth == 16) png_set_swap(png);  // samples below are given little-endian
  // For 9 x 7 RGB this is 189 / 7 = 27 bytes. Dividing the total also suits packed depths, where
  // one byte may hold several pixels.
  const size_t stride = s.samples.size() / s.height;
  // libpng wants non-const row pointers even for writing, where it just reads them; that is why
  // the const is cast away below.
  std::vector<png_bytep> rows;
  for (uint32_t y = 0; y < s.height; ++y)
    rows.push_back(const_cast<png_bytep>(s.samples.data() + y * stride));
  // This call runs all seven Adam7 passes itself when the image is interlaced, so the rows are
  // handed over once in either case.
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

// Encodes tightly packed rows of width * components bytes to a JPEG in memory.
Bytes make_jpeg(uint32_t width, uint32_t height, int components, J_COLOR_SPACE space,
                const Bytes& samples, bool progressive = false) {
  jpeg_compress_struct c;
  jpeg_error_mgr err;
  // The error manager must be in place before jpeg_create_compress, which can already report
  // errors. The standard one ends the process on a fatal error, so a broken fixture stops the test
  // program.
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  // A null buffer with size 0 makes jpeg_mem_dest allocate and grow its own memory, which the
  // caller must release with free().
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  jpeg_mem_dest(&c, &buffer, &size);
  c.image_width = width;
  c.image_height = height;
  c.input_components = components;
  c.in_color_space = space;
  // The defaults depend on in_color_space, so that is set first; quality and progression then
  // adjust the defaults and must follow them.
  jpeg_set_defaults(&c);
  // Quality 100 makes the quantisation steps as fine as they get, which keeps the colour error
  // within the tolerance of 3 used by the tests.
  jpeg_set_quality(&c, 100, TRUE);
  if (progressive) jpeg_simple_progression(&c);
  jpeg_start_compress(&c, TRUE);
  // jpeg_write_scanlines advances next_scanline, so the loop needs no counter of its own.
  while (c.next_scanline < height) {
    JSAMPROW row = const_cast<JSAMPROW>(samples.data() + c.next_scanline * width * components);
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  // Copied only after jpeg_finish_compress, which flushes the last data and sets the final buffer
  // and size.
  Bytes out(buffer, buffer + size);
  jpeg_destroy_compress(&c);
  free(buffer);
  return out;
}

// Takes unpadded RGBA rows, so the stride is width * 4. The encoder allocates the output, which is
// copied and then released with WebPFree.
Bytes make_webp_lossless(uint32_t width, uint32_t height, const Bytes& rgba) {
  uint8_t* out = nullptr;
  size_t size = WebPEncodeLosslessRGBA(rgba.data(), static_cast<int>(width),
                                       static_cast<int>(height), static_cast<int>(width * 4), &out);
  Bytes bytes(out, out + size);
  WebPFree(out);
  return bytes;
}

// Writes the low n bytes of v, least significant first, over bytes that must already exist:
// put_le(b, 10, 54, 4) stores 36 00 00 00 in hex.
void put_le(Bytes& b, size_t at, uint32_t v, int n) {
  for (int i = 0; i < n; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A BMP with the 40-byte info header; `rows` are the stored rows, padding included.
Bytes make_bmp(int32_t width, int32_t height, uint16_t bits, const Bytes& rows,
               const Bytes& palette = {}, uint32_t compression = 0) {
  // 54 is the 14-byte file header plus the 40-byte info header. The vector starts zeroed, so
  // header fields not set below are 0.
  Bytes b(54 + palette.size());
  b[0] = 'B', b[1] = 'M';
  put_le(b, 2, static_cast<uint32_t>(b.size() + rows.size()), 4);
  // The offset of the pixel data. The rows are not appended yet, so the current size is where they
  // will begin: 54 without a palette, 62 with two entries.
  put_le(b, 10, static_cast<uint32_t>(b.size()), 4);
  put_le(b, 14, 40, 4);
  put_le(b, 18, static_cast<uint32_t>(width), 4);
  // The cast keeps the bit pattern of a negative height, which marks top-down rows: -2 is stored
  // as FE FF FF FF.
  put_le(b, 22, static_cast<uint32_t>(height), 4);
  put_le(b, 26, 1, 2);
  put_le(b, 28, bits, 2);
  put_le(b, 30, compression, 4);
  put_le(b, 46, static_cast<uint32_t>(palette.size() / 4), 4);
  std::copy(palette.begin(), palette.end(), b.begin() + 54);
  b.insert(b.end(), rows.begin(), rows.end());
  return b;
}

// Most significant byte first, the order PNG uses for lengths, sizes and checksums; the four bytes
// must already exist.
void put_be32(Bytes& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

// Signature and a valid IHDR claiming width x height RGBA, then one tiny IDAT: a hostile
// header in front of almost no data.
Bytes make_png_header_only(uint32_t width, uint32_t height) {
  // The 8-byte signature, the IHDR length 13 and the chunk type: 16 bytes, so the IHDR data starts
  // at offset 16 with the width.
  Bytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
  b.resize(b.size() + 13);
  put_be32(b, 16, width);
  put_be32(b, 20, height);
  // Bit depth 8 and colour type 6, RGBA. The three bytes after them stay 0: standard compression
  // and filtering, no interlacing.
  b[24] = 8, b[25] = 6;
  b.resize(b.size() + 4);
  // A PNG checksum covers chunk type and data but not the length: 4 + 13 = 17 bytes from offset
  // 12, stored right behind them at 29.
  put_be32(b, 29, static_cast<uint32_t>(crc32(0, b.data() + 12, 17)));
  const Bytes idat = {0, 0, 0, 2, 'I', 'D', 'A', 'T', 0x78, 0x9c};
  b.insert(b.end(), idat.begin(), idat.end());
  b.resize(b.size() + 4);
  // The checksum's own 4 bytes are already appended, so the 6 bytes of type and data begin 10
  // before the end.
  put_be32(b, b.size() - 4, static_cast<uint32_t>(crc32(0, b.data() + b.size() - 10, 6)));
  return b;
}

TEST(DecodePng, ColourTypesAndDepthsBecomeRgba8) {
  struct Case {
    const char* name;
    PngSpec spec;
    Bytes expected;
  };
  const std::vector<png_color> palette = {{255, 0, 0}, {0, 0, 255}};
  // In grey1, 0x40 is 01 followed by unused bits, so the pixels are black and white. In the
  // palette cases the indices {1, 0} give blue, then red; the single tRNS byte 30 belongs to index
  // 0, so only the red pixel gets that alpha.
  const Case cases[] = {
      {"rgba8", {2, 1, PNG_COLOR_TYPE_RGBA, 8, false, {1, 2, 3, 4, 250, 251, 252, 253}},
       {1, 2, 3, 4, 250, 251, 252, 253}},
      {"grey8", {2, 1, PNG_COLOR_TYPE_GRAY, 8, false, {7, 200}},
       {7, 7, 7, 255, 200, 200, 200, 255}},
      {"grey1", {2, 1, PNG_COLOR_TYPE_GRAY, 1, false, {0x40}}, {0, 0, 0, 255, 255, 255, 255, 255}},
      {"grey-alpha", {1, 1, PNG_COLOR_TYPE_GRAY_ALPHA, 8, false, {9, 99}}, {9, 9, 9, 99}},
      {"palette", {2, 1, PNG_COLOR_TYPE_PALETTE, 8, false, {1, 0}, palette},
       {0, 0, 255, 255, 255, 0, 0, 255}},
      {"palette-trns", {2, 1, PNG_COLOR_TYPE_PALETTE, 8, false, {1, 0}, palette, {30}},
       {0, 0, 255, 255, 255, 0, 0, 30}},
      // 16-bit samples, little-endian here: 0xFFFF, 0x8080, 0x0000 scale to 255, 128, 0.
      {"rgb16", {1, 1, PNG_COLOR_TYPE_RGB, 16, false, {0xFF, 0xFF, 0x80, 0x80, 0, 0}},
       {255, 128, 0, 255}},
  };
  for (const auto& c : cases) {
    auto decoded = decode_raster_image(make_png(c.spec));
    ASSERT_TRUE(decoded) << c.name << ": " << decoded.error();
    EXPECT_EQ(decoded->width, c.spec.width) << c.name;
    EXPECT_EQ(decoded->height, c.spec.height) << c.name;
    EXPECT_EQ(decoded->pixels, c.expected) << c.name;
  }
}

TEST(DecodePng, InterlacedMatchesPlain) {
  // Neither 9 nor 7 is a multiple of Adam7's 8-pixel block, so the passes also have to deal with
  // partial blocks.
  PngSpec spec{9, 7, PNG_COLOR_TYPE_RGB, 8, false, {}};
  for (uint32_t i = 0; i < 9 * 7 * 3; ++i) spec.samples.push_back(static_cast<uint8_t>(i * 37));
  auto plain = decode_raster_image(make_png(spec));
  spec.interlaced = true;
  auto interlaced = decode_raster_image(make_png(spec));
  ASSERT_TRUE(plain && interlaced);
  EXPECT_EQ(plain->pixels, interlaced->pixels);
  EXPECT_EQ(plain->pixels[4], 111);  // second pixel's red, 3 * 37
}

TEST(DecodeJpeg, GreyRgbProgressiveAndCmyk) {
  // Mid-grey 128 becomes 0 after JPEG's level shift, so a flat block has no coefficients to round
  // and can be compared exactly. The colour cases below need a tolerance.
  const Bytes grey(8 * 8, 128);
  auto g = decode_raster_image(make_jpeg(8, 8, 1, JCS_GRAYSCALE, grey));
  ASSERT_TRUE(g) << g.error();
  EXPECT_EQ((Bytes{g->pixels.begin(), g->pixels.begin() + 4}), (Bytes{128, 128, 128, 255}));

  Bytes red;
  for (int i = 0; i < 16 * 16; ++i) red.insert(red.end(), {250, 10, 10});
  for (bool progressive : {false, true}) {
    auto r = decode_raster_image(make_jpeg(16, 16, 3, JCS_RGB, red, progressive));
    ASSERT_TRUE(r) << r.error();
    // Checked with ASSERT because the loop below indexes up to i + 3.
    ASSERT_EQ(r->pixels.size(), 16u * 16 * 4);
    for (size_t i = 0; i < r->pixels.size(); i += 4) {
      EXPECT_NEAR(r->pixels[i], 250, 3);
      EXPECT_NEAR(r->pixels[i + 1], 10, 3);
      EXPECT_EQ(r->pixels[i + 3], 255);
    }
  }

  // libjpeg marks CMYK with the Adobe marker, which means inverted samples: 255 is no ink.
  Bytes cmyk;
  // Read as inverted samples, {255, 0, 0, 255} means no cyan, full magenta, full yellow and no
  // black, which is pure red.
  for (int i = 0; i < 8 * 8; ++i) cmyk.insert(cmyk.end(), {255, 0, 0, 255});
  auto c = decode_raster_image(make_jpeg(8, 8, 4, JCS_CMYK, cmyk));
  ASSERT_TRUE(c) << c.error();
  EXPECT_NEAR(c->pixels[0], 255, 3);
  EXPECT_NEAR(c->pixels[1], 0, 3);
  EXPECT_NEAR(c->pixels[2], 0, 3);
  EXPECT_EQ(c->pixels[3], 255);
}

TEST(DecodeWebp, LosslessKeepsExactPixels) {
  // The alpha values 128 and 9 would expose premultiplied output: {9, 9, 9, 9} must come back
  // unchanged.
  const Bytes rgba = {1, 2, 3, 255, 40, 50, 60, 128, 200, 100, 0, 0, 9, 9, 9, 9, 0, 0, 0, 255,
                      255, 255, 255, 255};
  auto d = decode_raster_image(make_webp_lossless(3, 2, rgba));
  ASSERT_TRUE(d) << d.error();
  EXPECT_EQ(d->width, 3u);
  EXPECT_EQ(d->height, 2u);
  // Lossless WebP may drop the colour of fully transparent pixels; compare the rest.
  for (size_t i = 0; i < rgba.size(); i += 4) {
    EXPECT_EQ(d->pixels[i + 3], rgba[i + 3]) << i;
    if (rgba[i + 3]) {
      EXPECT_EQ(Bytes(d->pixels.begin() + i, d->pixels.begin() + i + 3),
                Bytes(rgba.begin() + i, rgba.begin() + i + 3))
          << i;
    }
  }
}

TEST(DecodeBmp, DepthsOrientationAndPalette) {
  // 24-bit bottom-up, 2 x 2: rows padded to 8 bytes, stored BGR, last row first.
  const Bytes bgr = {0, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 10, 20, 30, 0, 0};
  // The first stored row is red, green and the second is blue, (30, 20, 10). The decoded picture
  // must start with the second.
  auto b24 = decode_raster_image(make_bmp(2, 2, 24, bgr));
  ASSERT_TRUE(b24) << b24.error();
  EXPECT_EQ(b24->pixels, (Bytes{0, 0, 255, 255, 30, 20, 10, 255, 255, 0, 0, 255, 0, 255, 0, 255}));

  // 32-bit top-down (negative height) keeps its alpha.
  auto b32 = decode_raster_image(make_bmp(1, -2, 32, {1, 2, 3, 4, 5, 6, 7, 8}));
  ASSERT_TRUE(b32) << b32.error();
  EXPECT_EQ(b32->pixels, (Bytes{3, 2, 1, 4, 7, 6, 5, 8}));

  // 8-bit palette of two BGRX entries, 3 x 1 padded to 4.
  auto b8 = decode_raster_image(make_bmp(3, 1, 8, {1, 0, 1, 0}, {0, 0, 255, 0, 255, 0, 0, 0}));
  // Entry 0 is red and entry 1 is blue, so the indices 1, 0, 1 give blue, red, blue and the fourth
  // byte is padding. The entries' X bytes are 0, yet the pixels must be opaque.
  ASSERT_TRUE(b8) << b8.error();
  EXPECT_EQ(b8->pixels, (Bytes{0, 0, 255, 255, 255, 0, 0, 255, 0, 0, 255, 255}));
}

TEST(DecodeRaster, HostileAndBrokenFilesGiveErrors) {
  const Bytes png = make_png({2, 2, PNG_COLOR_TYPE_RGBA, 8, false, Bytes(16, 77)});
  Bytes jpeg_big = make_jpeg(8, 8, 1, JCS_GRAYSCALE, Bytes(64, 1));
  // Claim 4000 x 4000 in the frame header of a file of a few hundred bytes.
  for (size_t i = 0; i + 8 < jpeg_big.size(); ++i)
    if (jpeg_big[i] == 0xFF && jpeg_big[i + 1] == 0xC0) {
      // From the FF C0 marker, two length bytes and one precision byte put the height at offset 5
      // and the width at 7, both high byte first: 0x0FA0 is 4000.
      for (size_t k : {5, 7}) jpeg_big[i + k] = 0x0F, jpeg_big[i + k + 1] = 0xA0;
      break;
    }
  const Bytes webp = make_webp_lossless(2, 1, Bytes(8, 200));
  Bytes webp_damaged = webp;
  // Offset 20 lies past the 12-byte RIFF header and the 8-byte chunk header. The stated file
  // length stays true, so the failure has to come from the later steps, not from the truncation
  // check.
  for (size_t i = 20; i < webp_damaged.size(); ++i) webp_damaged[i] = 0xFF;

  struct Case {
    const char* name;
    Bytes bytes;
    std::string error;  // exact, or a prefix when it ends in "*"
  };
  // The numbers pick which check answers. "png cut" keeps the 33 bytes of signature and IHDR plus
  // 7 of the next 8-byte chunk header. "png short data" is 47 bytes long, which allows 1032 * 47 +
  // 4096 = 52600 bytes of rows, while 9000 x 9000 RGBA needs 324000000.
  const Case cases[] = {
      {"not a raster", {'h', 'e', 'l', 'l', 'o'}, "Not a PNG, JPEG, WebP or BMP file"},
      {"png cut", Bytes(png.begin(), png.begin() + 40), "PNG: *"},
      {"png huge", make_png_header_only(60000, 60000),
       "PNG: picture size 60000 x 60000 is too large"},
      {"png beyond side limit", make_png_header_only(70000, 1), "PNG: *"},
      {"png short data", make_png_header_only(9000, 9000),
       "PNG: picture data is shorter than its size needs"},
      {"jpeg short data", jpeg_big, "JPEG: picture data is shorter than its size needs"},
      {"jpeg only a marker", {0xFF, 0xD8, 0xFF}, "JPEG: *"},
      {"webp cut", Bytes(webp.begin(), webp.end() - 1), "WebP: file is truncated"},
      {"webp damaged", webp_damaged, "WebP: *"},
      {"bmp short data", make_bmp(1000, 1000, 24, Bytes(100)),
       "BMP: picture data is shorter than its size needs"},
      {"bmp height int-min", make_bmp(2, INT32_MIN, 24, Bytes(100)),
       "BMP: picture size 2 x -2147483648 is not valid"},
      {"bmp huge", make_bmp(70000, 1, 24, Bytes(100)), "BMP: picture size 70000 x 1 is too large"},
      {"bmp rle", make_bmp(2, 2, 8, Bytes(8), {0, 0, 0, 0}, 1),
       "BMP: compression 1 is not supported"},
      // Negative as a signed int: must not pass for plain rows and be read from nowhere.
      {"bmp compression 2^31", make_bmp(12544, 9473, 24, Bytes(8), {}, 0x80008000),
       "BMP: compression 2147516416 is not supported"},
      {"bmp 64 bits", make_bmp(2, 2, 64, Bytes(32)), "BMP: 64 bits per pixel is not supported"},
      {"bmp header cut", {'B', 'M', 0, 0}, "BMP: header is truncated"},
  };
  for (const auto& c : cases) {
    auto r = decode_raster_image(c.bytes);
    ASSERT_FALSE(r) << c.name;
    // A trailing "*" is cut off and the rest compared as a prefix, for texts whose wording comes
    // from a library.
    if (c.error.ends_with('*'))
      EXPECT_TRUE(r.error().starts_with(c.error.substr(0, c.error.size() - 1)))
          << c.name << ": " << r.error();
    else
      EXPECT_EQ(r.error(), c.error) << c.name;
  }
}

// Every prefix of a good file either fails cleanly or gives a well-formed picture.
TEST(DecodeRaster, EveryPrefixIsSafe) {
  Bytes rgb(12 * 10 * 3);
  for (size_t i = 0; i < rgb.size(); ++i) rgb[i] = static_cast<uint8_t>(i * 7);
  // A row of 12 BGR pixels is 36 bytes, already a multiple of 4, so no padding is needed.
  Bytes bmp_rows(12 * 3 * 10);
  const Bytes files[] = {
      make_png({12, 10, PNG_COLOR_TYPE_RGB, 8, true, rgb}),
      make_jpeg(12, 10, 3, JCS_RGB, rgb, true),
      make_webp_lossless(4, 10, Bytes(rgb.begin(), rgb.begin() + 160)),
      make_bmp(12, 10, 24, bmp_rows),
  };
  for (const auto& file : files) {
    // Runs from the empty input up to and including the whole file.
    for (size_t n = 0; n <= file.size(); ++n) {
      auto r = decode_raster_image(std::span(file.data(), n));
      // A prefix may decode, for instance when just the chunks after a PNG's last row are gone, so
      // success is allowed but the buffer must match the stated size.
      if (r) {
        ASSERT_EQ(r->pixels.size(), size_t{r->width} * r->height * 4) << n;
      }
    }
    // Without this, a reader that refused every input would pass the loop above.
    EXPECT_TRUE(decode_raster_image(file));
  }
}

}  // namespace
}  // namespace vx
