// tools/assetgen/balloons.h: the balloon catalogue and how one balloon picture is drawn.
// Every picture is blank (the program letters over it), on a transparent background, with the
// balloon body centred so lettering centred in the element's frame lands inside it.
#pragma once
#include <string>
#include <vector>

#include "tools/assetgen/paint.h"

namespace vxgen {

enum class Body {
  Oval, Rounded, Rect, Squircle, Cloud, Scallop, Burst, Shout, Spiky, Electric, Octagon, Drip,
  Double, Heart, Star, Badge, Seal, Arrow,
  // Made of several differently coloured pieces, drawn by their own routines:
  Banner, Folded, Scroll, Tape,
};
enum class Tail { None, Wedge, Curved, Bubbles, Bolt };
enum class Anchor { BL, B, BR, L, R, TL, TR };  // where the tail points
enum class Shadow { None, Soft, Hard, Glow };

struct BalloonSpec {
  std::string id, name, category;
  int w = 480, h = 320;
  Body body = Body::Oval;
  Tail tail = Tail::Curved;
  Anchor anchor = Anchor::BL;
  Rgb fill = hex(0xFFFFFF);
  Rgb fill2 = hex(0, 0);  // bottom of a vertical gradient; alpha 0 means a flat fill
  Rgb ink = hex(0x17263C);
  Rgb accent = hex(0, 0);  // second colour of banners, folds and tape; alpha 0 derives one
  double line = 5;         // visible outline width in pixels
  Shadow shadow = Shadow::None;
  Rgb shadow_color = hex(0x17263C, 0.26);
  bool halftone = false;
  Rgb dots = hex(0, 0.18);
  bool dashed = false, wobble = false, double_line = false, gloss = false;
  int count = 0;           // bumps or spikes; 0 picks the shape's usual number
  std::string word;        // lettered stickers only
  Rgb word_fill = hex(0xFFFFFF);
  uint64_t seed = 1;
};

// The 300 entries in catalogue order: 48 "Modern SVG", 19 "Classic", 48 "Comic Pack",
// 185 "No Text". Ids are speech_N, classic_N, comic_N and notext_N, numbered from 1 within the
// category; display names are the category followed by " #N".
std::vector<BalloonSpec> balloon_catalogue();

// The finished picture as PNG bytes (straight RGBA8).
Bytes render_balloon(const BalloonSpec& spec);

// Draws the picture onto a surface, for the preview sheet as well as for encoding.
void draw_balloon(cairo_t* cr, const BalloonSpec& spec);

// A contact sheet of all pictures on a checkerboard, for looking at the catalogue.
Bytes balloon_sheet(const std::vector<BalloonSpec>& specs, int columns, int cell);

}  // namespace vxgen
