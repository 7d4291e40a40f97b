/*
 * Checks the JSON forms of panel shapes and panels, including exact error texts, and that files
 * and ComicPanel::create agree on defaults. Shape cases go through read_result, which reads a text
 * and writes the shape back, so one expected string covers either outcome. Panel texts are
 * assembled with fmt from ID and FRAME.
 */
#include "core/model/panel.h"

#include <gtest/gtest.h>

#include "core/model/json.h"

namespace vx {
namespace {

// Error columns below count the 36 characters here and the 69 of FRAME: the array that ends too
// early closes at 2 + 36 + 1 + 2 + 69 + 1 = 111.
constexpr const char* ID = "6f1c0d2e-8a44-4c1e-9b7a-2d8f3e5a9c01";
constexpr const char* FRAME = R"({"origin": {"x": 10, "y": 20}, "size": {"width": 300, "height": 200}})";

std::string read_result(std::string_view text) {
  auto r = parse_json<ComicPanelShape>(text);
  if (!r) return r.error();
  return *to_json(*r);
}

TEST(PanelShape, ReadsEveryFormOrExactError) {
  // Records may be arrays here too. In [[[1.5, -0.2]]] the outer brackets are the polygon record,
  // the next its list of points and the inner ones a point, whose values stay as given although
  // they lie outside 0..1. Unknown keys such as "extra" are skipped, but a repeated key is an
  // error. A second shape key fails at column 15, the bracket before the comma, since that is the
  // last character taken.
  struct Case {
    const char* text;
    const char* result;  // the shape written back, or the error
  } cases[] = {
      {R"("rectangle")", R"("rectangle")"},
      {R"("oval")", R"("oval")"},
      {R"({"rectangle": null})", R"("rectangle")"},
      {R"({"oval" : null })", R"("oval")"},
      {R"({"rounded": {"corner_radius": 12.5, "extra": [1]}})",
       "{\n  \"rounded\": {\n    \"corner_radius\": 12.5\n  }\n}"},
      {R"({"rounded": [12.5]})", "{\n  \"rounded\": {\n    \"corner_radius\": 12.5\n  }\n}"},
      {R"({"polygon": {"points": []}})", "{\n  \"polygon\": {\n    \"points\": []\n  }\n}"},
      {R"({"polygon": [[[1.5, -0.2]]]})",
       "{\n  \"polygon\": {\n    \"points\": [\n      {\n        \"x\": 1.5,\n        \"y\": -0.2\n      }\n"
       "    ]\n  }\n}"},
      {R"("rounded")", "invalid type: unit variant, expected struct variant at line 1 column 9"},
      {R"("polygon")", "invalid type: unit variant, expected struct variant at line 1 column 9"},
      {R"("Rectangle")",
       "unknown variant `Rectangle`, expected one of `rectangle`, `rounded`, `oval`, `polygon` at line 1 column 11"},
      {R"({"star": null})",
       "unknown variant `star`, expected one of `rectangle`, `rounded`, `oval`, `polygon` at line 1 column 7"},
      {R"({"oval": 1})", "invalid type: integer `1`, expected unit at line 1 column 10"},
      {R"({"rounded": {}})", "missing field `corner_radius` at line 1 column 14"},
      {R"({"rounded": {"corner_radius": 1, "corner_radius": 2}})",
       "duplicate field `corner_radius` at line 1 column 48"},
      {R"({"rounded": []})",
       "invalid length 0, expected struct variant ComicPanelShape::Rounded with 1 element at line 1 column 14"},
      {R"({"polygon": []})",
       "invalid length 0, expected struct variant ComicPanelShape::Polygon with 1 element at line 1 column 14"},
      {R"({"rounded": [1, 2]})", "trailing characters at line 1 column 17"},
      {R"({"rounded": 5})",
       "invalid type: integer `5`, expected struct variant ComicPanelShape::Rounded at line 1 column 13"},
      {R"({"rounded": [1], "oval": null})", "expected value at line 1 column 15"},
      {R"({"rounded": [1])", "EOF while parsing an object at line 1 column 15"},
      {R"({5: null})", "invalid type: integer `5`, expected variant identifier at line 1 column 2"},
      {R"(12)", "expected value at line 1 column 1"},
  };
  for (auto& c : cases) EXPECT_EQ(read_result(c.text), c.result) << c.text;
}

TEST(PanelShape, WrittenFormsReadBackEqual) {
  ComicPanelShape shapes[] = {ComicPanelShape::rectangle(), ComicPanelShape::oval(),
                              ComicPanelShape::rounded(0.1 + 0.2),
                              ComicPanelShape::polygon({{0, 0}, {1.5, -0.2}, {0.5, 1}})};
  // Equality is exact, so the radius 0.1 + 0.2 must come back as the same double, and the
  // polygon's points in the same order.
  for (auto& s : shapes) EXPECT_EQ(*parse_json<ComicPanelShape>(*to_json(s)), s);
}

TEST(ComicPanel, FileDefaultsMatchConstructor) {
  auto read = parse_json<ComicPanel>(fmt::format(R"({{"id": "{}", "frame": {}, "shape": "oval"}})", ID, FRAME));
  ASSERT_TRUE(read) << read.error();
  // The defaults stand twice, as member initialisers and in json_fields. Comparing a panel that
  // was read with one that was made fails if the two drift apart.
  ComicPanel made = ComicPanel::create(read->frame, ComicPanelShape::oval());
  made.id = read->id;
  EXPECT_EQ(*read, made);
  EXPECT_EQ(made.fill_hex, "#FFFFFF");
  EXPECT_EQ(made.stroke_hex, "#17263C");
  EXPECT_EQ(made.stroke_width, 3.0);
  EXPECT_FALSE(made.double_border);
  EXPECT_EQ(made.pattern_fill, PanelPattern::None);
  EXPECT_FALSE(made.is_locked);
  // Empty braces give a rectangle, the first alternative of the variant. Two panels made from
  // equal arguments still get different ids.
  EXPECT_NE(ComicPanel::create({}, {}).id, ComicPanel::create({}, {}).id);

  // In the array form the shape is the third value, and the six fields after it take their
  // defaults.
  auto array = parse_json<ComicPanel>(fmt::format(R"(["{}", {}, "oval"])", ID, FRAME));
  ASSERT_TRUE(array) << array.error();
  EXPECT_EQ(*array, *read);
}

TEST(ComicPanel, ReadingErrors) {
  // Shape is missing as well, but frame comes first in json_fields and is the one reported.
  EXPECT_EQ(parse_json<ComicPanel>(fmt::format(R"({{"id": "{}"}})", ID)).error(),
            "missing field `frame` at line 1 column 46");
  EXPECT_EQ(parse_json<ComicPanel>(fmt::format(R"(["{}", {}])", ID, FRAME)).error(),
            "invalid length 2, expected struct ComicPanel with 9 elements at line 1 column 111");
  // The eighth value falls on patternFill, so "dots" is looked up among the pattern names; "#fff"
  // and "#000" pass before it as plain strings.
  EXPECT_EQ(parse_json<ComicPanel>(fmt::format(R"(["{}", {}, "oval", "#fff", "#000", 1, true, "dots"])", ID, FRAME))
                .error(),
            "unknown variant `dots`, expected one of `none`, `halftone`, `speedlines`, `gradient` at line 1 column 151");
}

TEST(ComicPanel, FullRoundTrip) {
  // Nothing is corrected on the way: a negative origin, a tiny height, a stroke colour that is no
  // colour and a negative stroke width must all return unchanged.
  ComicPanel p = ComicPanel::create({{1.25, -3}, {0.1, 1e-7}}, ComicPanelShape::rounded(12.5));
  p.fill_hex = "#12345678";
  p.stroke_hex = "not a colour";
  p.stroke_width = -0.5;
  p.double_border = true;
  p.pattern_fill = PanelPattern::Speedlines;
  p.is_locked = true;
  auto text = *to_json(p);
  EXPECT_EQ(*parse_json<ComicPanel>(text), p);
  // isLocked is the last field in json_fields, so its line is followed directly by the closing
  // brace.
  EXPECT_NE(text.find("\"patternFill\": \"speedlines\",\n  \"isLocked\": true\n}"), std::string::npos);
}

}  // namespace
}  // namespace vx
