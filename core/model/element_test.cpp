/*
 * Checks how lettering elements are made and how they pass through JSON. The creation tests
 * compare each kind's starting values and the catalogue balloon with literal expectations. The
 * reading tests share one id and one frame text, which they format into small documents to check
 * defaults, list form and exact error messages. The last test writes a fully populated element and
 * reads it back.
 */
#include "core/model/element.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "core/model/json.h"

namespace vx {
namespace {

// Its 36 characters count towards the column numbers expected in ReadingErrors, so an id of
// another length would shift them.
constexpr const char* ID = "6f1c0d2e-8a44-4c1e-9b7a-2d8f3e5a9c01";
constexpr const char* FRAME = R"({"origin": {"x": 1, "y": 2}, "size": {"width": 3, "height": 4}})";

// A text that reads without error gives "<read>", so a row that should have failed shows up as a
// plain mismatch.
std::string error_of(std::string_view text) {
  auto r = parse_json<ComicElement>(text);
  return r ? "<read>" : r.error();
}

TEST(ComicElement, NewElementPerKind) {
  struct Case {
    ElementKind kind;
    CanvasRect frame;  // for the centre (400, 300)
    const char* text;
    const char* fill;
    const char* stroke;
    const char* text_hex;
    const char* font;
    double size, line, rotation;
    BalloonShape shape;
    double border, bend;
  } cases[] = {
      {ElementKind::Balloon, {{290, 242}, {220, 116}}, "Say something...", "#FFFFFF", "#17263C", "#17263C",
       "RedHatText", 20.0, 1.15, 0.0, BalloonShape::Oval, 2.5, 0.0},
      {ElementKind::Caption, {{270, 262}, {260, 76}}, "Meanwhile...", "#FFF1B7", "#17263C", "#17263C", "BebasNeue",
       19.0, 1.15, 0.0, BalloonShape::Rounded, 2.5, 0.0},
      {ElementKind::SoundEffect, {{260, 246}, {280, 108}}, "WHOOSH!", "#FF6B57", "#17263C", "#FF6B57", "Bangers",
       46.0, 1.08, -6.0, BalloonShape::SpikyBurst, 4.0, 0.24},
      {ElementKind::PlainText, {{275, 266}, {250, 68}}, "Narration text", "#00000000", "#00000000", "#17263C",
       "RedHatText", 20.0, 1.18, 0.0, BalloonShape::Oval, 0.0, 0.0},
  };
  for (auto& c : cases) {
    ComicElement e = ComicElement::create(c.kind, 400, 300);
    SCOPED_TRACE(c.text);
    EXPECT_EQ(e.kind, c.kind);
    EXPECT_EQ(e.frame, c.frame);
    EXPECT_EQ(e.text, c.text);
    EXPECT_EQ(e.fill_hex, c.fill);
    EXPECT_EQ(e.stroke_hex, c.stroke);
    EXPECT_EQ(e.text_hex, c.text_hex);
    EXPECT_EQ(e.font_size, c.size);
    EXPECT_EQ(e.line_height_multiplier, c.line);
    EXPECT_EQ(e.rotation_degrees, c.rotation);
    EXPECT_EQ(e.balloon_shape, c.shape);
    // The looks carry no padding, so 12.0 here comes from the member initialiser of LetterOptions.
    EXPECT_EQ(e.typography, (LetterOptions{false, c.font, false, c.border, false, 12.0, c.bend}));
    EXPECT_FALSE(e.is_locked || e.join_id || e.script_id || e.bubble_asset_id);
    bool balloon = c.kind == ElementKind::Balloon;
    EXPECT_EQ(e.hides_tail, !balloon);
    // For the centre (400, 300) the tip is (400 + 35, 300 + 88) = (435, 388).
    EXPECT_EQ(e.tail, balloon ? std::optional(CanvasPoint{435, 388}) : std::nullopt);
  }
  // Two calls with equal arguments must still give different ids.
  EXPECT_NE(ComicElement::create(ElementKind::Caption, 0, 0).id, ComicElement::create(ElementKind::Caption, 0, 0).id);
}

TEST(ComicElement, FromBalloonAsset) {
  ComicElement e = ComicElement::from_balloon_asset("speech_2", 100, 100);
  EXPECT_EQ(e.kind, ElementKind::Balloon);
  EXPECT_EQ(e.text, "Say something...");
  EXPECT_EQ(e.bubble_asset_id, "speech_2");
  EXPECT_FALSE(e.tail);
  EXPECT_TRUE(e.hides_tail);
  // 100 - 110 = -10: the frame may start left of the page origin and is not clamped.
  EXPECT_EQ(e.frame, (CanvasRect{{-10, 42}, {220, 116}}));
  EXPECT_EQ(ComicElement::from_balloon_asset("no such balloon", 0, 0).bubble_asset_id, "no such balloon");
}

TEST(ComicElement, FileDefaults) {
  // The null typography must read as unset, just like the optional keys left out.
  auto e = parse_json<ComicElement>(
      fmt::format(R"({{"id": "{}", "kind": "balloon", "frame": {}, "text": "Hi", "typography": null}})", ID, FRAME));
  ASSERT_TRUE(e) << e.error();
  EXPECT_EQ(e->fill_hex, "#FFFFFF");
  EXPECT_EQ(e->stroke_hex, "#17263C");
  EXPECT_EQ(e->text_hex, "#17263C");
  EXPECT_EQ(e->font_size, 20.0);
  EXPECT_EQ(e->line_height_multiplier, 1.15);
  EXPECT_EQ(e->rotation_degrees, 0.0);
  EXPECT_EQ(e->balloon_shape, BalloonShape::Oval);
  EXPECT_FALSE(e->is_locked || e->hides_tail);
  EXPECT_FALSE(e->typography || e->join_id || e->script_id || e->tail || e->bubble_asset_id);
  auto text = *to_json(*e);
  size_t keys = 0;
  // Counts top-level keys only: a newline, two spaces and a quote. Keys of nested records are
  // indented further and do not match.
  for (size_t at = text.find("\n  \""); at != std::string::npos; at = text.find("\n  \"", at + 1)) ++keys;
  // Of the 18 fields the five unset optional ones are left out, which leaves 13. Defaulted fields
  // are written even when they hold their default.
  EXPECT_EQ(keys, 13u);
  for (auto key : {"typography", "joinId", "scriptId", "\"tail\"", "bubbleAssetId"})
    EXPECT_EQ(text.find(key), std::string::npos) << key;

  // The list form takes values in the order of json_fields; after the four required ones the rest
  // may be missing and get their defaults.
  auto caption = parse_json<ComicElement>(fmt::format(R"(["{}", "caption", {}, "Hi"])", ID, FRAME));
  ASSERT_TRUE(caption) << caption.error();
  EXPECT_EQ(caption->kind, ElementKind::Caption);
  // Reading does not apply the kind's look: this caption keeps the white fill and hides_tail
  // false, where create would give #FFF1B7 and true.
  ComicElement expect = *e;
  expect.kind = ElementKind::Caption;
  EXPECT_EQ(*caption, expect);
}

// Every field of LetterOptions has a default, so both an empty object and an empty list are
// complete records.
TEST(ComicElement, LetterOptionsFileDefaultsDifferFromCreateDefault) {
  LetterOptions from_file = *parse_json<LetterOptions>("{}");
  EXPECT_EQ(from_file, *parse_json<LetterOptions>("[]"));
  EXPECT_EQ(from_file, (LetterOptions{false, "", false, 2.5, false, 12.0, 0.0}));
  LetterOptions made = LetterOptions::create_default();
  EXPECT_EQ(made.font_name, "RedHatText");
  // With the font name cleared the two must be equal, so the name is the only difference allowed.
  made.font_name.clear();
  EXPECT_EQ(made, from_file);
  EXPECT_EQ(parse_json<LetterOptions>("[true, \"Bangers\"]")->font_name, "Bangers");
  EXPECT_EQ(parse_json<LetterOptions>("3").error(), "invalid type: integer `3`, expected struct LetterOptions at line 1 column 1");
}

// Messages are compared whole, columns included. In the "Balloon" row the bracket, quoted id,
// comma and space take 41 columns, and the nine of the quoted word end at 50.
TEST(ComicElement, ReadingErrors) {
  struct Case {
    std::string text;
    const char* error;
  } cases[] = {
      {fmt::format(R"({{"id": "{}", "kind": "balloon", "frame": {}}})", ID, FRAME),
       "missing field `text` at line 1 column 139"},
      {fmt::format(R"({{"kind": "balloon", "frame": {}}})", FRAME), "missing field `id` at line 1 column 93"},
      {fmt::format(R"(["{}", "Balloon"])", ID),
       "unknown variant `Balloon`, expected one of `balloon`, `caption`, `soundEffect`, `plainText` at line 1 column 50"},
      {fmt::format(R"(["{}", "balloon", {}, "", "#fff", "#000", "#000", 1, 1, 0, false, "spiky"])", ID, FRAME),
       "unknown variant `spiky`, expected one of `oval`, `rounded`, `spikyBurst`, `curvyBurst`, `wavy`, "
       "`arrowCallout` at line 1 column 168"},
      {fmt::format(R"(["{}", "caption", {}])", ID, FRAME),
       "invalid length 3, expected struct ComicElement with 18 elements at line 1 column 116"},
      {fmt::format(R"({{"id": "{}", "id": "{}"}})", ID, ID), "duplicate field `id` at line 1 column 51"},
      {"[]", "invalid length 0, expected struct ComicElement with 18 elements at line 1 column 2"},
  };
  for (auto& c : cases) EXPECT_EQ(error_of(c.text), c.error) << c.text;
}

TEST(ComicElement, FullRoundTrip) {
  ComicElement e = ComicElement::create(ElementKind::SoundEffect, 12.5, -3);
  e.text = "Line one\nline \"two\" 漫画";
  e.is_locked = true;
  e.balloon_shape = BalloonShape::ArrowCallout;
  // Each value differs from its member initialiser, so a field lost in writing or reading would
  // break the final comparison.
  e.typography = LetterOptions{true, "Bangers", true, 0.1, true, 3.25, -0.5};
  e.join_id = Uuid::create();
  e.script_id = Uuid::create();
  // Equality compares doubles exactly, so very large and fractional values must come back without
  // rounding.
  e.tail = CanvasPoint{-1e21, 0.36};
  e.hides_tail = false;
  e.bubble_asset_id = "burst_7";
  auto back = parse_json<ComicElement>(*to_json(e));
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(*back, e);
}

}  // namespace
}  // namespace vx
