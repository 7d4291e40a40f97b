/*
 * Checks that a layer survives the trip through JSON, that its defaults agree wherever they are
 * set, and that duplicating it leaves the source alone. Layers get a fresh id when made, so tests
 * that compare two of them first copy the id across.
 */
#include "core/model/layer.h"

#include <gtest/gtest.h>

#include "core/model/json.h"

namespace vx {
namespace {

constexpr const char* ID = "6f1c0d2e-8a44-4c1e-9b7a-2d8f3e5a9c01";

std::string error_of(std::string_view text) {
  auto r = parse_json<ComicLayer>(text);
  return r ? "<read>" : r.error();
}

// Defaults stand in two places, the member initialisers and the JSON key table. Reading only the
// three required keys and comparing with a constructed layer catches a change made to just one of
// them.
TEST(ComicLayer, FileDefaultsMatchConstructor) {
  auto read = parse_json<ComicLayer>(fmt::format(R"({{"id": "{}", "name": "Inks", "kind": "ink"}})", ID));
  ASSERT_TRUE(read) << read.error();
  ComicLayer made = ComicLayer::create("Inks", LayerKind::Ink);
  made.id = read->id;
  EXPECT_EQ(*read, made);
  EXPECT_TRUE(made.is_visible);
  EXPECT_FALSE(made.is_locked || made.panel_clip || made.clip_to_below || made.mask_disabled || made.mask_inverted);
  EXPECT_EQ(made.opacity, 1.0);
  EXPECT_EQ(made.blend_mode, BlendMode::Normal);
  EXPECT_FALSE(made.drawing_png_b64);
  auto text = *to_json(*read);
  EXPECT_EQ(text.find("drawingPngB64"), std::string::npos);
  // With no picture to write, patches is the last key, so this also pins the end of the text.
  EXPECT_NE(text.find("\"maskInverted\": false,\n  \"maskStrokes\": [],\n  \"strokes\": [],\n  \"patches\": []\n}"),
            std::string::npos);

  auto null_picture = parse_json<ComicLayer>(
      fmt::format(R"({{"id": "{}", "name": "Inks", "kind": "ink", "drawingPngB64": null}})", ID));
  EXPECT_EQ(*null_picture, *read);
  // Three elements are enough in the array form, since the keys after kind have defaults or are
  // optional.
  auto array = parse_json<ComicLayer>(fmt::format(R"(["{}", "Inks", "ink"])", ID));
  EXPECT_EQ(*array, *read);

  ComicLayer a = ComicLayer::create("Ink 4", LayerKind::Ink), b = ComicLayer::create("Ink 4", LayerKind::Ink);
  EXPECT_NE(a.id, b.id);
  b.id = a.id;
  EXPECT_EQ(a, b);
}

TEST(ComicLayer, ReadingErrors) {
  // One element more than the table's 15: the null fills drawingPngB64, and the 5 at column 126 is
  // the surplus.
  std::string sixteen = fmt::format(
      R"(["{}", "L", "ink", true, false, 1, "normal", false, false, false, false, [], [], [], null, 5])", ID);
  struct Case {
    std::string text;
    const char* error;
  } cases[] = {
      {fmt::format(R"({{"id": "{}"}})", ID), "missing field `name` at line 1 column 46"},
      {fmt::format(R"(["{}", "Inks"])", ID), "invalid length 2, expected struct ComicLayer with 15 elements at line 1 column 48"},
      {sixteen, "trailing characters at line 1 column 126"},
      {fmt::format(R"(["{}", "L", "inks"])", ID),
       "unknown variant `inks`, expected one of `sketch`, `ink`, `color`, `lettering` at line 1 column 52"},
      {fmt::format(R"(["{}", "L", "ink", true, false, 1, "Multiply"])", ID),
       "unknown variant `Multiply`, expected one of `normal`, `multiply`, `screen`, `overlay`, `darken`, `lighten` "
       "at line 1 column 79"},
      {"\"layer\"", "invalid type: string \"layer\", expected struct ComicLayer at line 1 column 7"},
  };
  for (auto& c : cases) EXPECT_EQ(error_of(c.text), c.error) << c.text;
}

// Sets every field to something other than its default, so a key missing from the table would read
// back as the default and break the equality check. A new field needs a value here too.
ComicLayer full_layer() {
  ComicLayer l = ComicLayer::create("Inks", LayerKind::Lettering);
  l.is_visible = false;
  l.is_locked = true;
  l.opacity = 1.7;
  l.blend_mode = BlendMode::Lighten;
  l.panel_clip = l.clip_to_below = l.mask_disabled = l.mask_inverted = true;
  VectorStroke s{Uuid::create(), BrushTip::Crayon, "#FF000080", 4.5f, 0.7f, 0.45f, {{1, 2, 0.3f}, {3.5f, 4, 1}}};
  l.strokes = {s};
  // A new id and tip keep the mask stroke distinct, so swapping strokes with maskStrokes would
  // show.
  s.id = Uuid::create();
  s.tip = BrushTip::Eraser;
  l.mask_strokes = {s};
  l.patches = {ColorPatch{Uuid::create(), 10, 20, "#00FF00", 0.16f, 2, FillSource::InksOnly}};
  l.drawing_png_b64 = SharedText("iVBORw0KGgo=");
  return l;
}

TEST(ComicLayer, FullRoundTripKeepsOutOfRangeOpacity) {
  ComicLayer l = full_layer();
  auto back = parse_json<ComicLayer>(*to_json(l));
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(*back, l);
  EXPECT_EQ(back->opacity, 1.7);
  EXPECT_EQ(drawn_opacity(*back), 1.0);
  back->opacity = -0.5;
  EXPECT_EQ(drawn_opacity(*back), 0.0);
}

TEST(ComicLayer, DuplicateUnlocksAndKeepsContentIds) {
  ComicLayer src = full_layer();
  ComicLayer copy = src.duplicate();
  EXPECT_NE(copy.id, src.id);
  EXPECT_EQ(copy.name, "Inks Copy");
  EXPECT_EQ(copy.duplicate().name, "Inks Copy Copy");
  EXPECT_FALSE(copy.is_locked);
  EXPECT_FALSE(copy.is_visible);
  // Undoes the three changes that duplicate makes, so equality proves that nothing else differs.
  copy.id = src.id;
  copy.is_locked = true;
  copy.name = src.name;
  EXPECT_EQ(copy, src);  // strokes, fills and mask strokes keep their ids
  // The copy shares its strokes with the source until changed, so clearing them must detach it
  // first.
  copy.strokes.clear();
  EXPECT_EQ(src.strokes.size(), 1u);
}

TEST(ComicLayer, KindLabelsNameNewLayers) {
  EXPECT_EQ(layer_kind_label(LayerKind::Sketch), "Sketch");
  EXPECT_EQ(layer_kind_label(LayerKind::Ink), "Ink");
  EXPECT_EQ(layer_kind_label(LayerKind::Color), "Color");
  EXPECT_EQ(layer_kind_label(LayerKind::Lettering), "Lettering");
}

}  // namespace
}  // namespace vx
