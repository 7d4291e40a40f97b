// PSD composite reader: files are assembled byte by byte here.
#include "core/export/psd_composite.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vx {
namespace {

using Bytes = std::vector<uint8_t>;

// Describes a file to assemble, valid or not: nothing checks that the fields agree. By default
// planes is empty, so a spec that leaves it out gives a file with no pixel data.
struct PsdSpec {
  uint16_t channels = 3;
  uint32_t width = 2, height = 1;
  uint16_t depth = 8, mode = 3;
  Bytes mode_data, resources, layers;
  uint16_t compression = 0;
  Bytes planes;               // the composite planes, one after another
  bool lie_lengths = false;   // write 0xFFFFFFFF as every section length
};

// Appends the low n bytes of v, most significant first: the value 0x0102 with n = 2 appends 1,
// then 2.
void be(Bytes& b, uint64_t v, int n) {
  for (int i = n - 1; i >= 0; --i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

Bytes make_psd(const PsdSpec& s) {
  // Signature, version 1 and six zero bytes make 12 bytes, which puts the channel count at the
  // offset the reader expects.
  Bytes b = {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0};
  be(b, s.channels, 2);
  be(b, s.height, 4);
  be(b, s.width, 4);
  be(b, s.depth, 2);
  be(b, s.mode, 2);
  for (const Bytes* section : {&s.mode_data, &s.resources, &s.layers}) {
    // Only the stated length lies; the section's real bytes still follow it.
    be(b, s.lie_lengths ? 0xFFFFFFFF : section->size(), 4);
    b.insert(b.end(), section->begin(), section->end());
  }
  be(b, s.compression, 2);
  b.insert(b.end(), s.planes.begin(), s.planes.end());
  return b;
}

TEST(PsdComposite, PlanesBecomePixels) {
  struct Case {
    const char* name;
    PsdSpec spec;
    Bytes expected;
  };
  // Input lists whole planes and expected lists interleaved pixels, so a mix-up of plane and pixel
  // order shows. In the case with sections, bodies of 2, 1 and 3 bytes move the compression word
  // from offset 38 to 44.
  const Case cases[] = {
      {"rgb", {.planes = {10, 20, 30, 40, 50, 60}}, {10, 30, 50, 255, 20, 40, 60, 255}},
      {"rgba", {.channels = 4, .planes = {10, 20, 30, 40, 50, 60, 7, 8}},
       {10, 30, 50, 7, 20, 40, 60, 8}},
      {"fifth plane ignored", {.channels = 5, .planes = {1, 2, 3, 4, 5, 6, 7, 8, 99, 99}},
       {1, 3, 5, 7, 2, 4, 6, 8}},
      {"sections skipped",
       {.mode_data = {1, 2}, .resources = {3}, .layers = {4, 5, 6}, .planes = {1, 2, 3, 4, 5, 6}},
       {1, 3, 5, 255, 2, 4, 6, 255}},
  };
  for (const auto& c : cases) {
    auto r = decode_psd_composite(make_psd(c.spec));
    ASSERT_TRUE(r) << c.name << ": " << r.error();
    EXPECT_EQ(r->width, 2u) << c.name;
    EXPECT_EQ(r->height, 1u) << c.name;
    EXPECT_EQ(r->pixels, c.expected) << c.name;
  }
}

TEST(PsdComposite, LargestSideIsAccepted) {
  // Each side is tried at the limit in turn, with the other kept at 2, so the planes need only
  // 49152 bytes.
  for (auto [w, h] : {std::pair{PSD_COMPOSITE_MAX_SIDE, 2u}, std::pair{2u, PSD_COMPOSITE_MAX_SIDE}}) {
    PsdSpec s{.width = w, .height = h};
    s.planes.assign(size_t{3} * w * h, 9);
    auto r = decode_psd_composite(make_psd(s));
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->pixels.size(), size_t{w} * h * 4);
  }
}

TEST(PsdComposite, RefusalsNameTheProblem) {
  const Bytes six = {1, 2, 3, 4, 5, 6};
  Bytes one_short = make_psd({.planes = six});
  // Drops the last blue byte, leaving 5 of the 6 plane bytes a 2 x 1 RGB picture needs.
  one_short.pop_back();
  struct Case {
    const char* name;
    Bytes bytes;
    std::string error;
  };
  // The reader stops at its first failed check, so each case must satisfy the checks that come
  // before the one it names. The lying lengths matter for arithmetic width: 4294967295 + 34 would
  // wrap to 33 in 32 bits and pass as a small offset.
  const Case cases[] = {
      {"not psd", {'8', 'B', 'P', 'X', 0, 0}, "PSD: not a PSD file"},
      {"header cut", Bytes{'8', 'B', 'P', 'S', 0, 1}, "PSD: header is truncated"},
      {"width 0", make_psd({.width = 0, .planes = six}),
       "PSD: size 0 x 1 is outside 1 to 8192 pixels per side"},
      {"width 8193", make_psd({.width = 8193, .planes = six}),
       "PSD: size 8193 x 1 is outside 1 to 8192 pixels per side"},
      {"height 8193", make_psd({.height = 8193, .planes = six}),
       "PSD: size 2 x 8193 is outside 1 to 8192 pixels per side"},
      {"width 2^32-1", make_psd({.width = 0xFFFFFFFF, .planes = six}),
       "PSD: size 4294967295 x 1 is outside 1 to 8192 pixels per side"},
      {"two channels", make_psd({.channels = 2, .planes = six}),
       "PSD: 2 channels, RGB needs at least 3"},
      {"depth 16", make_psd({.depth = 16, .planes = six}),
       "PSD: depth 16 is not supported, only 8"},
      {"cmyk", make_psd({.mode = 4, .planes = six}), "PSD: colour mode 4 is not RGB"},
      {"grey", make_psd({.mode = 1, .planes = six}), "PSD: colour mode 1 is not RGB"},
      {"rle", make_psd({.compression = 1, .planes = six}),
       "PSD: composite compression 1 is not supported, only raw"},
      {"lengths of 2^32-1", make_psd({.planes = six, .lie_lengths = true}),
       "PSD: colour-mode data runs past the end"},
      {"one byte short", one_short, "PSD: composite is truncated"},
      {"planes missing", make_psd({}), "PSD: composite is truncated"},
  };
  for (const auto& c : cases) {
    auto r = decode_psd_composite(c.bytes);
    ASSERT_FALSE(r) << c.name;
    EXPECT_EQ(r.error(), c.error) << c.name;
  }
}

// Each section length in turn claims 2^32 - 1 bytes, and every cut of a good file fails:
// nothing may be read outside the data.
TEST(PsdComposite, LyingLengthsAndCutsStayInside) {
  // One byte per section makes all the offsets differ: the length fields start at 26, 26 + 4 + 1 =
  // 31 and 31 + 4 + 1 = 36.
  const Bytes good =
      make_psd({.mode_data = {1}, .resources = {2}, .layers = {3}, .planes = {1, 2, 3, 4, 5, 6}});
  const std::pair<size_t, const char*> length_fields[] = {
      {26, "PSD: colour-mode data runs past the end"},
      {31, "PSD: image resources run past the end"},
      {36, "PSD: layer data runs past the end"}};
  for (auto [at, error] : length_fields) {
    Bytes b = good;
    // Starting from a fresh copy leaves the earlier lengths valid, so the reader gets as far as
    // the field under test.
    for (size_t i = 0; i < 4; ++i) b[at + i] = 0xFF;
    auto r = decode_psd_composite(b);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), error);
  }
  // Runs from an empty span to one byte short of the whole, cutting within the header, the length
  // fields, the section bodies and the planes.
  for (size_t n = 0; n < good.size(); ++n)
    EXPECT_FALSE(decode_psd_composite(std::span(good.data(), n))) << n;
  // Shows that the uncut file decodes, so the failures above come from the cuts and not from a bad
  // sample.
  EXPECT_TRUE(decode_psd_composite(good));
}

}  // namespace
}  // namespace vx
