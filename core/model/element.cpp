/*
 * Builds new lettering elements from a table of starting looks with one row per kind.
 * ComicElement::create copies a row into an element with a new id, and from_balloon_asset calls it
 * before replacing the tail with a picture id.
 */
#include "core/model/element.h"

namespace vx {

LetterOptions LetterOptions::create_default() {
  LetterOptions o;
  o.font_name = "RedHatText";
  return o;
}

namespace {

// What each kind of new element starts with.
struct KindLook {
  const char* text;
  const char* fill_hex;
  const char* stroke_hex;
  const char* text_hex;
  const char* font_name;
  double font_size, line_height, rotation;
  BalloonShape shape;
  double width, height;
  double border, bend;
};

// The enumerator's value is the row index, so the rows must keep the order of ElementKind, and a
// new kind needs its row here.
const KindLook& look_of(ElementKind kind) {
  static const KindLook LOOKS[] = {
      {"Say something...", "#FFFFFF", "#17263C", "#17263C", "RedHatText", 20.0, 1.15, 0.0,
       BalloonShape::Oval, 220, 116, 2.5, 0.0},
      {"Meanwhile...", "#FFF1B7", "#17263C", "#17263C", "BebasNeue", 19.0, 1.15, 0.0,
       BalloonShape::Rounded, 260, 76, 2.5, 0.0},
      {"WHOOSH!", "#FF6B57", "#17263C", "#FF6B57", "Bangers", 46.0, 1.08, -6.0,
       BalloonShape::SpikyBurst, 280, 108, 4.0, 0.24},
      {"Narration text", "#00000000", "#00000000", "#17263C", "RedHatText", 20.0, 1.18, 0.0,
       BalloonShape::Oval, 250, 68, 0.0, 0.0},
  };
  return LOOKS[static_cast<int>(kind)];
}

}  // namespace

ComicElement ComicElement::create(ElementKind kind, double x, double y) {
  const KindLook& k = look_of(kind);
  ComicElement e;
  e.id = Uuid::create();
  e.kind = kind;
  // The frame stores its top-left corner: a 220 by 116 balloon at (400, 300) starts at (290, 242).
  e.frame = {{x - k.width / 2, y - k.height / 2}, {k.width, k.height}};
  e.text = k.text;
  e.fill_hex = k.fill_hex;
  e.stroke_hex = k.stroke_hex;
  e.text_hex = k.text_hex;
  e.font_size = k.font_size;
  e.line_height_multiplier = k.line_height;
  e.rotation_degrees = k.rotation;
  e.balloon_shape = k.shape;
  LetterOptions t;
  t.font_name = k.font_name;
  t.border = k.border;
  t.bend = k.bend;
  e.typography = std::move(t);
  // The balloon's bottom edge is at y + 58, so the tip lies 30 units below it.
  if (kind == ElementKind::Balloon) e.tail = CanvasPoint{x + 35, y + 88};
  e.hides_tail = kind != ElementKind::Balloon;
  return e;
}

ComicElement ComicElement::from_balloon_asset(std::string_view asset_id, double x, double y) {
  ComicElement e = create(ElementKind::Balloon, x, y);
  e.bubble_asset_id = std::string(asset_id);
  e.tail.reset();
  e.hides_tail = true;
  return e;
}

}  // namespace vx
