/*
 * Exercises the layered PSD export in two ways: the rules on names, opacity, blend keys and size
 * limits are called directly, and whole exports run through export_project with fake renderers.
 * The written file goes through read_psd, which checks the fixed fields as it passes them and
 * returns the varying ones for each test to compare. A field is found only if those before it were
 * read in file order, so the reader must change together with the written layout. ImageMagick's
 * identify gives a second, independent reading.
 */
#include "core/export/psd_export.h"

#include <cmath>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "core/export/export.h"
#include "core/export/export_test_support.h"
#include "core/model/test_temp_folder.h"

namespace vx {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using testing::FakeRenderers;
using testing::make_book;
using testing::make_page;
using testing::run_command;
using testing::shell_quoted;

// ---- A reader for what we write, field by field ----

struct Reader {
  const std::string& b;
  size_t at = 0;
  // The cast keeps a byte of 0x80 or more from being sign-extended where char is signed: 0xFF
  // reads as 255, not 0xFFFFFFFF. Past the end, at() throws std::out_of_range.
  uint32_t u8() { return static_cast<uint8_t>(b.at(at++)); }
  uint32_t u16() { return u8() << 8 | u8(); }
  uint32_t u32() { return u16() << 16 | u16(); }
  std::string bytes(size_t n) {
    // substr returns fewer than n bytes near the end, yet the position still moves by n, so a
    // short file shows up in the last check of read_psd.
    std::string s = b.substr(at, n);
    at += n;
    return s;
  }
};

struct ReadLayer {
  std::string name, key;
  uint32_t opacity = 0, flags = 0, extra = 0;
  std::vector<std::string> planes;  // R, G, B, A
};

struct ReadPsd {
  uint32_t width = 0, height = 0, section = 0, info = 0;
  std::vector<ReadLayer> layers;
  std::vector<std::string> composite;  // R, G, B, A
};

ReadPsd read_psd(const std::string& b) {
  ReadPsd psd;
  Reader r{b};
  // Mismatches are recorded with EXPECT and parsing goes on, since ASSERT cannot be used in a
  // function that returns a value.
  EXPECT_EQ(r.bytes(4), "8BPS");
  EXPECT_EQ(r.u16(), 1u);
  EXPECT_EQ(r.bytes(6), std::string(6, '\0'));
  EXPECT_EQ(r.u16(), 4u);
  psd.height = r.u32();
  psd.width = r.u32();
  EXPECT_EQ(r.u16(), 8u);
  EXPECT_EQ(r.u16(), 3u);
  EXPECT_EQ(r.u32(), 0u);  // colour mode data
  EXPECT_EQ(r.u32(), 0u);  // image resources
  psd.section = r.u32();
  psd.info = r.u32();
  size_t info_start = r.at;
  uint32_t count = r.u16();
  size_t plane = size_t{psd.width} * psd.height;
  for (uint32_t i = 0; i < count; ++i) {
    ReadLayer l;
    // The rectangle as top, left, bottom, right: each layer spans the whole canvas, so one plane
    // size serves them all.
    EXPECT_EQ(r.u32(), 0u);
    EXPECT_EQ(r.u32(), 0u);
    EXPECT_EQ(r.u32(), psd.height);
    EXPECT_EQ(r.u32(), psd.width);
    EXPECT_EQ(r.u16(), 4u);
    // Red, green, blue, then channel -1 as an unsigned 16-bit value, the transparency. Each length
    // counts a two-byte compression word besides the raw plane: 720 + 2 = 722 on a 30 x 24 canvas.
    for (uint32_t id : {0u, 1u, 2u, 0xFFFFu}) {
      EXPECT_EQ(r.u16(), id);
      EXPECT_EQ(r.u32(), plane + 2);
    }
    EXPECT_EQ(r.bytes(4), "8BIM");
    l.key = r.bytes(4);
    l.opacity = r.u8();
    EXPECT_EQ(r.u8(), 0u);  // clipping
    l.flags = r.u8();
    r.u8();
    l.extra = r.u32();
    size_t extra_start = r.at;
    EXPECT_EQ(r.u32(), 0u);
    EXPECT_EQ(r.u32(), 0u);
    l.name = r.bytes(r.u8());
    // Skips the padding after the name: "Sketch" needs 8 + 1 + 6 = 15 bytes, so a length that is a
    // multiple of four leaves at least one more to pass over.
    r.at = extra_start + l.extra;
    psd.layers.push_back(l);
  }
  // Pixel data comes after all the layer records, in the same order, so it takes a second pass.
  for (auto& l : psd.layers)
    for (int c = 0; c < 4; ++c) {
      EXPECT_EQ(r.u16(), 0u);
      l.planes.push_back(r.bytes(plane));
    }
  // A pad byte belongs to the declared length, so it is stepped over before the comparison.
  if ((r.at - info_start) % 2) r.at++;
  EXPECT_EQ(r.at - info_start, psd.info);
  EXPECT_EQ(r.u32(), 0u);  // global layer mask
  EXPECT_EQ(r.u16(), 0u);  // raw composite
  for (int c = 0; c < 4; ++c) psd.composite.push_back(r.bytes(plane));
  EXPECT_EQ(r.at, b.size());
  return psd;
}

uint8_t at(const std::string& plane, uint32_t width, uint32_t x, uint32_t y) {
  return static_cast<uint8_t>(plane.at(size_t{y} * width + x));
}

// ---- Rules ----

TEST(PsdRules, AsciiTruncate) {
  EXPECT_EQ(ascii_truncate("Paper & Art", 60), "Paper & Art");
  EXPECT_EQ(ascii_truncate(std::string(70, 'a'), 60), std::string(60, 'a'));
  EXPECT_EQ(ascii_truncate("Caf\xC3\xA9 \xE6\xBC\xAB\xE7\x94\xBB", 60), "Caf_ __");  // each character one byte
  EXPECT_EQ(ascii_truncate("\xC3\xA9\xC3\xA9\xC3\xA9x", 2), "__");                   // the limit counts characters
}

TEST(PsdRules, OpacityAndBlendKeys) {
  auto layer = [](double opacity, bool visible) {
    ComicLayer l = ComicLayer::create("L", LayerKind::Ink);
    l.opacity = opacity;
    l.is_visible = visible;
    return l;
  };
  EXPECT_EQ(psd_opacity_byte(layer(0.8, false)), 0);  // hidden: written, fully transparent
  EXPECT_EQ(psd_opacity_byte(layer(0.8, true)), 204);
  EXPECT_EQ(psd_opacity_byte(layer(1.3, true)), 255);
  EXPECT_EQ(psd_opacity_byte(layer(0.5, true)), 128);  // 127.5, away from zero
  EXPECT_EQ(psd_opacity_byte(layer(-2, true)), 0);
  // NaN compares false with either bound, so a plain clamp would let it through to the integer
  // conversion.
  EXPECT_EQ(psd_opacity_byte(layer(std::nan(""), true)), 0);
  // Four bytes each, so "mul " keeps its space. The order follows BLEND_MODE_NAMES, and a mode
  // added there needs a key here, as i has no bounds check.
  const std::string_view keys[] = {"norm", "mul ", "scrn", "over", "dark", "lite"};
  size_t i = 0;
  for (auto [mode, name] : BLEND_MODE_NAMES) EXPECT_EQ(psd_blend_key(mode), keys[i++]) << name;
}

TEST(PsdRules, SizesTheFormatCannotHold) {
  std::vector<PsdLayer> five(5);
  EXPECT_TRUE(psd_file_size(PSD_MAX_SIDE, 100, five));
  auto wide = psd_file_size(PSD_MAX_SIDE + 1, 100, five);
  ASSERT_FALSE(wide);
  EXPECT_EQ(wide.error(), "PSD documents have 1 to 30000 pixels a side; this one is 30001 × 100");
  // 4 x 20000 x 20000 bytes a layer: two layers pass the 4 GiB of the layer section.
  EXPECT_TRUE(psd_file_size(20000, 20000, std::vector<PsdLayer>(2)));
  // A third layer makes 3 x 1.6 = 4.8 billion bytes, more than a 32-bit length can state; two make
  // 3.2 billion.
  auto big = psd_file_size(20000, 20000, std::vector<PsdLayer>(3));
  ASSERT_FALSE(big);
  EXPECT_THAT(big.error(), HasSubstr("do not fit the format's 4 GiB limit"));
  // The layer count is a signed 16-bit field, at most 32767. One-pixel layers keep the byte size
  // far from its own limit.
  EXPECT_FALSE(psd_file_size(1, 1, std::vector<PsdLayer>(32768)));
}

// ---- The export ----

ComicPage three_layer_page() {
  ComicPage page = make_page(30, 24, "#FF0000");
  ComicLayer a = ComicLayer::create("Sketch", LayerKind::Sketch);
  ComicLayer b = ComicLayer::create("Tones & Shade", LayerKind::Color);
  b.blend_mode = BlendMode::Multiply;
  b.opacity = 0.8;
  b.is_visible = false;
  // 75 characters, of which 60 are kept: "Ink ", one underscore for the accented letter, and 55 of
  // the 70 x's.
  ComicLayer c = ComicLayer::create("Ink \xC3\xA9" + std::string(70, 'x'), LayerKind::Ink);
  c.opacity = 0.8;
  page.layers = {a, b, c};
  return page;
}

TEST(PsdExport, LayersFollowThePage) {
  VX_REQUIRE_TOOL("identify");
  TempFolder dir;
  FakeRenderers fake;
  ExportRenderers renderers = fake.renderers();
  // The ink layer holds one half-covered premultiplied pixel; the lettering is opaque white.
  renderers.drawing_layer = [](const ComicPage&, size_t k, float, uint32_t w, uint32_t h) {
    auto p = PagePixmap::create(w, h);
    // k indexes page.layers, so 2 is the ink layer, which is layer 3 in the PSD with the paper
    // below. Undoing the premultiplication gives 64 x 255 / 128 = 127.5, expected below as 127.
    if (p && k == 2) p->set_pixel_premultiplied(1, 2, {64, 0, 0, 128});
    return p;
  };
  renderers.lettering = [](const ComicPage&, float, uint32_t w, uint32_t h) {
    auto p = PagePixmap::create(w, h);
    if (p) p->fill({255, 255, 255, 255});
    return p;
  };
  auto result = export_project(make_book({three_layer_page()}), testing::export_request(dir / "page.psd", ExportFormat::LayeredPsd), renderers);
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(result->files, std::vector<fs::path>{dir / "page.psd"});

  ReadPsd psd = read_psd(read_file_bytes(dir / "page.psd"));
  EXPECT_EQ(psd.width, 30u);
  EXPECT_EQ(psd.height, 24u);
  // The section holds the info block plus two four-byte lengths: the info block's own and the
  // empty global mask's.
  EXPECT_EQ(psd.section, psd.info + 8);
  EXPECT_EQ(psd.info % 2, 0u);
  ASSERT_EQ(psd.layers.size(), 5u);
  std::vector<std::string> names, keys;
  std::vector<uint32_t> opacities;
  for (const auto& l : psd.layers) {
    names.push_back(l.name);
    keys.push_back(l.key);
    opacities.push_back(l.opacity);
    // The hidden layer has no flag set either; its opacity of 0 is what hides it.
    EXPECT_EQ(l.flags, 0u);
    EXPECT_EQ(l.extra % 4, 0u);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"Paper & Art", "Sketch", "Tones & Shade", "Ink _" + std::string(55, 'x'),
                                             "Lettering"}));
  EXPECT_EQ(keys, (std::vector<std::string>{"norm", "norm", "mul ", "norm", "norm"}));
  EXPECT_EQ(opacities, (std::vector<uint32_t>{255, 255, 0, 204, 255}));
  EXPECT_EQ(psd.layers[0].extra, 20u);  // two lengths and 1 + 11 name bytes

  // Channels in straight colour: the paper red, the half pixel 127 at alpha 128.
  EXPECT_EQ(at(psd.layers[0].planes[0], 30, 5, 5), 255);
  EXPECT_EQ(at(psd.layers[0].planes[3], 30, 5, 5), 255);
  EXPECT_EQ(at(psd.layers[3].planes[0], 30, 1, 2), 127);
  EXPECT_EQ(at(psd.layers[3].planes[3], 30, 1, 2), 128);
  EXPECT_EQ(at(psd.layers[3].planes[3], 30, 2, 2), 0);
  // Red, although the lettering on top is opaque white: the merged picture is not blended from
  // these layer rasters.
  EXPECT_EQ(at(psd.composite[0], 30, 7, 7), 255);
  EXPECT_EQ(at(psd.composite[1], 30, 7, 7), 0);

  // ImageMagick reads the merged picture, then each layer with its name and mode at the canvas size.
  auto id = run_command("{ identify -format '%[label]|%[compose]|%m %w %h\\n' " + shell_quoted(dir / "page.psd") +
                        " 2>/dev/null; }");
  EXPECT_EQ(id.exit_code, 0) << id.output;
  EXPECT_EQ(id.output, "|Over|PSD 30 24\n"
                       "Paper & Art|Over|PSD 30 24\n"
                       "Sketch|Over|PSD 30 24\n"
                       "Tones & Shade|Multiply|PSD 30 24\n"
                       "Ink _" + std::string(55, 'x') + "|Over|PSD 30 24\n"
                       "Lettering|Over|PSD 30 24\n");
}

TEST(PsdExport, SmallLayerRastersArePaddedToTheCanvas) {
  TempFolder dir;
  FakeRenderers fake;
  ExportRenderers renderers = fake.renderers();
  // A 10 x 10 page: a 24 x 24 canvas, 16 x 16 layer rasters.
  renderers.drawing_layer = [](const ComicPage&, size_t, float, uint32_t, uint32_t) {
    auto p = PagePixmap::create(16, 16);
    if (p) p->fill({0, 0, 255, 255});
    return p;
  };
  ComicPage page = make_page(10, 10);
  page.layers = {ComicLayer::create("Ink", LayerKind::Ink)};
  ASSERT_TRUE(export_project(make_book({page}), testing::export_request(dir / "small.psd", ExportFormat::LayeredPsd), renderers));
  ReadPsd psd = read_psd(read_file_bytes(dir / "small.psd"));
  ASSERT_EQ(psd.layers.size(), 3u);
  // The last covered pixel. Were the rows copied without stepping by the canvas width, the 256
  // covered bytes would run on from the start, and byte 15 x 24 + 15 = 375 would be 0.
  EXPECT_EQ(at(psd.layers[1].planes[2], 24, 15, 15), 255);
  EXPECT_EQ(at(psd.layers[1].planes[3], 24, 15, 15), 255);
  EXPECT_EQ(at(psd.layers[1].planes[3], 24, 16, 3), 0);
  EXPECT_EQ(at(psd.layers[1].planes[3], 24, 3, 20), 0);
}

// A page layer that cannot be drawn is dropped and the export goes on, while a missing paper or
// lettering raster fails the whole export.
TEST(PsdExport, LayerFailures) {
  TempFolder dir;
  ComicProject book = make_book({three_layer_page()});
  FakeRenderers fake;

  ExportRenderers skip_one = fake.renderers();
  // A copy, held by value in the lambda: calling through the replaced member instead would make
  // the lambda call itself.
  auto draw = skip_one.drawing_layer;
  skip_one.drawing_layer = [draw](const ComicPage& p, size_t k, float s, uint32_t w, uint32_t h) {
    return k == 1 ? std::nullopt : draw(p, k, s, w, h);
  };
  ASSERT_TRUE(export_project(book, testing::export_request(dir / "a.psd", ExportFormat::LayeredPsd), skip_one));
  ReadPsd psd = read_psd(read_file_bytes(dir / "a.psd"));
  ASSERT_EQ(psd.layers.size(), 4u);  // the layer that could not be drawn is left out
  EXPECT_EQ(psd.layers[2].name.substr(0, 4), "Ink ");

  ExportRenderers no_paper = fake.renderers();
  no_paper.paper = [](const ComicPage&, float, uint32_t, uint32_t) -> std::optional<PagePixmap> { return {}; };
  auto r = export_project(book, testing::export_request(dir / "b.psd", ExportFormat::LayeredPsd), no_paper);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "PSD alloc");

  ExportRenderers no_letters = fake.renderers();
  no_letters.lettering = [](const ComicPage&, float, uint32_t, uint32_t) -> std::optional<PagePixmap> { return {}; };
  r = export_project(book, testing::export_request(dir / "c.psd", ExportFormat::LayeredPsd), no_letters);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "PSD letter alloc");
  // Neither failed export leaves a file behind, finished or temporary.
  EXPECT_EQ(dir.names(), std::vector<std::string>{"a.psd"});
}

TEST(PsdExport, PageBeyondTheFormatIsRefusedBeforeDrawing) {
  TempFolder dir;
  // 3700 units at 600 dpi: 30833 pixels, a raster the other formats could still make.
  ComicProject book = make_book({make_page(3700, 100)});
  FakeRenderers fake;
  ExportRequest r = testing::export_request(dir / "big.psd", ExportFormat::LayeredPsd);
  // 3700 x 600 / 72 = 30833.3 and 100 x 600 / 72 = 833.3, both cut to whole pixels in the message;
  // the width is over the limit of 30000.
  r.dpi = 600;
  auto result = export_project(book, r, fake.renderers());
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), "Page 1 is too large to export at 600 DPI: 30833 × 833 pixels; lower the resolution");
  EXPECT_EQ(fake.calls, 0);
  EXPECT_TRUE(dir.names().empty());
}

}  // namespace
}  // namespace vx
