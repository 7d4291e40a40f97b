/*
 * Checks the JSON reader and writer on records and bare values: what is accepted, what text is
 * produced and how errors are worded. Error cases compare the whole message with its line and
 * column, so a change of wording or position fails them. The round-trip tests feed the writer's
 * output back to the reader, so a fault on either side breaks them. Nothing is shared between
 * tests but the error_of helper.
 */
#include "core/model/json.h"

#include <bit>
#include <cmath>
#include <limits>
#include <random>

#include <gtest/gtest.h>

#include "core/model/geometry.h"
#include "core/model/stroke.h"

namespace vx {
namespace {

// Gives a parse as one comparable string: an unexpected success becomes "<read>", which matches no
// error message, so the comparison fails and shows why.
template <class T>
std::string error_of(std::string_view text) {
  auto r = parse_json<T>(text);
  return r ? "<read>" : r.error();
}

TEST(Json, PointWritesPretty) {
  EXPECT_EQ(*to_json(CanvasPoint{3, 4}), "{\n  \"x\": 3.0,\n  \"y\": 4.0\n}");
  EXPECT_EQ(*to_json(CanvasRect{{1, 2}, {3, 4}}),
            "{\n  \"origin\": {\n    \"x\": 1.0,\n    \"y\": 2.0\n  },\n  \"size\": {\n    \"width\": 3.0,\n"
            "    \"height\": 4.0\n  }\n}");
}

TEST(Json, PointReadsObjectAndArray) {
  EXPECT_EQ(*parse_json<CanvasPoint>("{\"x\": 3, \"y\": 4.0}"), (CanvasPoint{3, 4}));
  EXPECT_EQ(*parse_json<CanvasPoint>(" [3, 4] \n"), (CanvasPoint{3, 4}));
  EXPECT_EQ(*parse_json<CanvasPoint>("{\"z\": [1, {\"q\": null}], \"y\": 4, \"x\": 3}"), (CanvasPoint{3, 4}));
}

// Columns count from 1. A missing field is reported at the closing brace, a duplicate at the
// closing quote of the second key, before its value is read. An unexpected array is reported just
// before its bracket, but `true` at its last letter. Empty text gives column 0.
TEST(Json, ReadingErrors) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"{\"y\": 1}", "missing field `x` at line 1 column 8"},
      {"{\"x\": 1}", "missing field `y` at line 1 column 8"},
      {"{\"x\": 1, \"x\": 2}", "duplicate field `x` at line 1 column 12"},
      {"[3]", "invalid length 1, expected struct CanvasPoint with 2 elements at line 1 column 3"},
      {"[3, 4, 5]", "trailing characters at line 1 column 8"},
      {"\"a\"", "invalid type: string \"a\", expected struct CanvasPoint at line 1 column 3"},
      {"5", "invalid type: integer `5`, expected struct CanvasPoint at line 1 column 1"},
      {"1.5", "invalid type: floating point `1.5`, expected struct CanvasPoint at line 1 column 3"},
      {"null", "invalid type: null, expected struct CanvasPoint at line 1 column 4"},
      {"{\"x\": true, \"y\": 1}", "invalid type: boolean `true`, expected f64 at line 1 column 10"},
      {"{\"x\": [1], \"y\": 1}", "invalid type: sequence, expected f64 at line 1 column 6"},
      {"{\"x\": 1, \"y\": 2} x", "trailing characters at line 1 column 18"},
      {"{\"x\": 1,}", "trailing comma at line 1 column 9"},
      {"{\"x\": 1", "EOF while parsing an object at line 1 column 7"},
      {"{\"x\" 1}", "expected `:` at line 1 column 6"},
      {"{\n  \"x\": 1,\n  \"y\": }", "expected value at line 3 column 8"},
      {"{\"x\": 01, \"y\": 1}", "invalid number at line 1 column 8"},
      {"{\"x\": 1e999, \"y\": 1}", "number out of range at line 1 column 11"},
      {"", "EOF while parsing a value at line 1 column 0"},
  };
  for (auto& c : cases) EXPECT_EQ(error_of<CanvasPoint>(c.text), c.error) << c.text;
  EXPECT_EQ(error_of<CanvasRect>("{\"origin\": {\"x\": 1}, \"size\": {\"width\": 1, \"height\": 2}}"),
            "missing field `y` at line 1 column 19");
}

TEST(Json, Integers) {
  // The seed starts at column 54, which explains the columns below: `-1` ends at 55, `12.5` at 57
  // and the ten digits of 4294967296 at 63.
  const char* base = R"({"id":"6f1c0d2e-8a44-4c1e-9b7a-2d8f3e5a9c01","seedX":%s,"seedY":0,"hex":"#fff","threshold":0.16,"gapClose":2})";
  auto with = [&](const char* seed) {
    char buf[256];
    std::snprintf(buf, sizeof buf, base, seed);
    return std::string(buf);
  };
  auto ok = parse_json<ColorPatch>(with("4294967295"));
  ASSERT_TRUE(ok) << ok.error();
  EXPECT_EQ(ok->seed_x, 4294967295u);
  EXPECT_EQ(ok->fill_source, FillSource::AllVisible);
  EXPECT_EQ(parse_json<ColorPatch>(with("-0"))->seed_x, 0u);
  // Both start at 1, so a reader that returned true without storing the zero would be noticed.
  uint64_t u64 = 1;
  int32_t i32 = 1;
  JsonReader r64 = JsonReader::create("-0"), r32 = JsonReader::create("-0");
  EXPECT_TRUE(read_json(r64, u64) && u64 == 0) << r64.error;
  EXPECT_TRUE(read_json(r32, i32) && i32 == 0) << r32.error;
  EXPECT_EQ(error_of<ColorPatch>(with("-1")), "invalid value: integer `-1`, expected u32 at line 1 column 55");
  EXPECT_EQ(error_of<ColorPatch>(with("12.5")), "invalid type: floating point `12.5`, expected u32 at line 1 column 57");
  // The notation decides, not the value: 12.0 is whole but still refused for an integer.
  EXPECT_EQ(error_of<ColorPatch>(with("12.0")), "invalid type: floating point `12.0`, expected u32 at line 1 column 57");
  EXPECT_EQ(error_of<ColorPatch>(with("4294967296")),
            "invalid value: integer `4294967296`, expected u32 at line 1 column 63");
}

// The array form goes by position. Six elements leave off only fillSource, the last of seven,
// which has a default; five also leave off gapClose, which is required.
TEST(Json, ColorPatchArrayForm) {
  auto six = parse_json<ColorPatch>(R"(["6f1c0d2e-8a44-4c1e-9b7a-2d8f3e5a9c01", 1, 2, "#000", 0.5, 3])");
  ASSERT_TRUE(six) << six.error();
  EXPECT_EQ(six->fill_source, FillSource::AllVisible);
  EXPECT_EQ(error_of<ColorPatch>(R"(["6f1c0d2e-8a44-4c1e-9b7a-2d8f3e5a9c01", 1, 2, "#000", 0.5])"),
            "invalid length 5, expected struct ColorPatch with 7 elements at line 1 column 59");
  auto text = *to_json(*six);
  EXPECT_NE(text.find("\"fillSource\": \"allVisible\""), std::string::npos);
}

TEST(Json, Enumerations) {
  auto stroke = [](const char* tip) {
    return std::string(R"({"id":"6f1c0d2e-8a44-4c1e-9b7a-2d8f3e5a9c01","tip":)") + tip +
           R"(,"colorHex":"#000","size":1,"opacity":1,"taper":0,"points":[]})";
  };
  EXPECT_EQ(parse_json<VectorStroke>(stroke("\"marker\""))->tip, BrushTip::Marker);
  // A variant without data may also come as an object with one key and a null value.
  EXPECT_EQ(parse_json<VectorStroke>(stroke("{\"crayon\": null}"))->tip, BrushTip::Crayon);
  EXPECT_EQ(error_of<VectorStroke>(stroke("\"Pen\"")),
            "unknown variant `Pen`, expected one of `pen`, `fountain`, `monoline`, `pencil`, `marker`, "
            "`watercolor`, `crayon`, `eraser` at line 1 column 56");
  EXPECT_EQ(error_of<VectorStroke>(R"({"id":"6f1c0d2e-8a44-4c1e-9b7a-2d8f3e5a9c01","tip":"pen","colorHex":"#000","opacity":1,"taper":0})"),
            "missing field `size` at line 1 column 97");
}

TEST(Json, NumbersRoundTripShortest) {
  // The writer picks the notation by where the decimal point falls. 768 has its point right after
  // the last digit and gets ".0"; 1e21 would need 22 digits before the point, over the limit of
  // 16, and 1e-7 is too small for a plain fraction, so both take an exponent.
  struct Case {
    double v;
    const char* text;
  } f64s[] = {{768, "768.0"}, {0.36, "0.36"}, {1e21, "1e21"}, {-2.5, "-2.5"}, {0, "0.0"},
              {1e-7, "1e-7"}, {123456789012345678.0, "1.2345678901234568e17"}, {0.001, "0.001"}};
  for (auto c : f64s) {
    EXPECT_EQ(format_json_f64(c.v), c.text);
    EXPECT_EQ(*parse_json<double>(c.text), c.v);
  }
  // Floats are laid out at their own width: widened to a double, 0.7f would come out as
  // 0.699999988079071.
  EXPECT_EQ(format_json_f32(0.7f), "0.7");
  EXPECT_EQ(format_json_f32(0.16f), "0.16");
  EXPECT_EQ(*parse_json<float>("0.7"), 0.7f);
}

// Every number the writer makes reads back to the same bits, at both widths and in every
// notation (plain, small fractions, exponents, subnormals); floats are read as the nearest f32
// to the decimal, not to its f64 rounding.
TEST(Json, NumbersRoundTripBitForBit) {
  // The fixed seed makes a failure repeatable. Random bit patterns spread over the whole exponent
  // range, and also give infinities and NaNs, which JSON cannot hold, hence the finite checks.
  std::mt19937_64 rng(11);
  for (int i = 0; i < 20000; ++i) {
    float f = std::bit_cast<float>(uint32_t(rng()));
    double d = std::bit_cast<double>(rng());
    if (std::isfinite(f)) {
      auto back = parse_json<float>(format_json_f32(f));
      ASSERT_TRUE(back) << format_json_f32(f);
      // Bits are compared because -0.0 == 0.0 is true and would hide a lost sign.
      EXPECT_EQ(std::bit_cast<uint32_t>(*back), std::bit_cast<uint32_t>(f)) << format_json_f32(f);
    }
    if (std::isfinite(d)) {
      auto back = parse_json<double>(format_json_f64(d));
      ASSERT_TRUE(back) << format_json_f64(d);
      EXPECT_EQ(std::bit_cast<uint64_t>(*back), std::bit_cast<uint64_t>(d)) << format_json_f64(d);
    }
  }
  // The midpoint between 1 and the next float is 1.000000059604644775390625. The first text lies
  // 1e-29 above it, too little for a double to hold, so a detour through f64 would land on the
  // midpoint and round to even, giving 1.0. Too small a number, such as 1e-50, reads as zero and
  // is no error.
  struct Case {
    const char* text;
    float v;
  } f32s[] = {{"1.00000005960464477539062500001", 1.0000001f},  // just past the midpoint
              {"1.0000000596046447753906249999", 1.0f},          // just short of it
              {"1e-45", std::numeric_limits<float>::denorm_min()},
              {"1e-50", 0.0f},
              {"-0.0", -0.0f},
              {"3.4028235e38", std::numeric_limits<float>::max()},
              {"12", 12.0f}};
  for (const Case& c : f32s) {
    auto v = parse_json<float>(c.text);
    ASSERT_TRUE(v) << c.text << ": " << v.error();
    EXPECT_EQ(std::bit_cast<uint32_t>(*v), std::bit_cast<uint32_t>(c.v)) << c.text;
  }
  // 3.5e38 fits an f64 but not an f32, so it is an invalid value for this type; 1e400 fits neither
  // and is a number out of range.
  EXPECT_EQ(error_of<float>("3.5e38"), "invalid value: floating point `350000000000000000000000000000000000000.0`, "
                                       "expected f32 at line 1 column 6");
  EXPECT_EQ(error_of<float>("-1e400"), "number out of range at line 1 column 6");
  EXPECT_EQ(error_of<double>("1e400"), "number out of range at line 1 column 5");
}

TEST(Json, NonFiniteNumberRefusesToWrite) {
  VectorStroke s;
  // The writer remembers the latest key, so its error can name `size`. It puts null in the text
  // and carries on, and to_json returns the error instead of that text.
  s.size = std::numeric_limits<float>::quiet_NaN();
  auto r = to_json(s);
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error(), "Could not write `size`: the number is not finite");
  EXPECT_FALSE(to_json(CanvasPoint{0, INFINITY}));
}

TEST(Json, StringsEscapeAndValidate) {
  EXPECT_EQ(*to_json(std::string("a\"b\\c\n\x01é漫")), "\"a\\\"b\\\\c\\n\\u0001é漫\"");
  EXPECT_EQ(*parse_json<std::string>("\"\\u00e9\\ud83d\\ude00\\/\""), "é😀/");
  EXPECT_EQ(error_of<std::string>("\"ab\xff\""), "invalid UTF-8 in string at line 1 column 4");
  EXPECT_EQ(error_of<std::string>("\"a\nb\""), "control character (\\u0000-\\u001F) found while parsing a string at line 2 column 0");
}

TEST(Json, LongStringsRoundTripAtEveryOffset) {
  // Special bytes at every position of the 16- and 8-byte runs the scanners take.
  for (size_t at = 0; at < 40; ++at) {
    // The writer must escape the first four and leave é and 0x7F alone; é has bytes above 0x7F,
    // which a plain signed compare with 0x20 would take for control characters. At 41 or 42 bytes,
    // a string reaches the wide steps and the byte loop after them.
    for (const char* special : {"\"", "\\", "\n", "\x1f", "\xc3\xa9", "\x7f"}) {
      std::string s(40, 'a');
      s.insert(at, special);
      auto text = to_json(s);
      ASSERT_TRUE(text);
      auto back = parse_json<std::string>(*text);
      ASSERT_TRUE(back) << back.error();
      EXPECT_EQ(*back, s) << at;
    }
  }
}

TEST(Json, DeepNestingIsRefused) {
  // The brackets sit under an unknown key, so the depth limit holds for skipped values too. They
  // start at column 23, so column 149 is the 127th, or 128 levels with the outer object.
  std::string deep = "{\"x\": 1, \"y\": 2, \"z\": " + std::string(5000, '[') + std::string(5000, ']') + "}";
  EXPECT_EQ(error_of<CanvasPoint>(deep), "recursion limit exceeded at line 1 column 149");
}

TEST(Json, UnknownKeysAreDropped) {
  auto p = parse_json<StrokePoint>(R"({"x": 10, "y": 20.5, "pressure": 1, "smoothing": {"a": [1, 2]}})");
  ASSERT_TRUE(p);
  EXPECT_EQ(*to_json(*p), "{\n  \"x\": 10.0,\n  \"y\": 20.5,\n  \"pressure\": 1.0\n}");
  EXPECT_EQ(error_of<StrokePoint>("[10, 20.5]"), "invalid length 2, expected struct StrokePoint with 3 elements at line 1 column 10");
}

TEST(Json, EmptyContainersWriteCompact) {
  VectorStroke s;
  s.color_hex = "#000000";
  auto text = *to_json(s);
  // The array ends with its first-element flag still set, so the closing bracket follows with no
  // line break or indent.
  EXPECT_NE(text.find("\"points\": []"), std::string::npos);
  EXPECT_EQ(text.back(), '}');
}

}  // namespace
}  // namespace vx
