// The balloon catalogue: which picture each id shows, in catalogue order.
#include <string>

#include "tools/assetgen/balloons.h"

namespace vxgen {
namespace {

using B = Body;
using T = Tail;
using A = Anchor;

constexpr uint32_t NAVY = 0x17263C, INK = 0x1E1A16, BLACK = 0x141414;

// Hashes the id byte by byte, with the product wrapping modulo 2^64, so the same id gets the same
// seed on each run. The cast stops bytes above 0x7F from being sign-extended where char is signed.
uint64_t seed_of(const std::string& id) {
  uint64_t h = 1469598103934665603ull;  // FNV-1a
  for (char c : id) h = (h ^ static_cast<uint8_t>(c)) * 1099511628211ull;
  return h;
}

// Numbers the entries of one category as it adds them.
struct Category {
  // The caller's list, filled by one category after another; each Category counts its own entries
  // from 1.
  std::vector<BalloonSpec>& out;
  std::string prefix, name;
  int n = 0;

  // Sets what follows from the entry's place and shape, then appends it: the first one under
  // "speech" becomes speech_1, "Modern SVG #1". The returned reference holds only until the vector
  // reallocates, so callers use it before the next add. The size rules do not run again for fields
  // changed through it.
  BalloonSpec& add(BalloonSpec s) {
    ++n;
    s.id = prefix + "_" + std::to_string(n);
    s.name = name + " #" + std::to_string(n);
    s.category = name;
    s.seed = seed_of(s.id);
    // Round stickers get a square picture; wide captions and banners a flatter one.
    if (s.body == B::Heart || s.body == B::Star || s.body == B::Badge || s.body == B::Seal) s.w = s.h = 400;
    // A Rect counts as a caption only without a tail; with T::Wedge it keeps its default size.
    if (s.body == B::Banner || s.body == B::Folded || s.body == B::Tape || s.body == B::Scroll ||
        s.body == B::Arrow || (s.body == B::Rect && s.tail == T::None))
      s.h = 256;
    if (s.tail == T::Bubbles) s.h = 340;
    out.push_back(std::move(s));
    return out.back();
  }
};

BalloonSpec shape(Body body, Tail tail = T::Curved, Anchor anchor = A::BL) {
  BalloonSpec s;
  s.body = body;
  s.tail = tail;
  s.anchor = anchor;
  return s;
}

// Clean flat vector style: navy outline, white or pastel fill, soft shadow.
BalloonSpec modern(Body body, Tail tail, Anchor anchor, uint32_t fill = 0xFFFFFF, bool shadow = true) {
  BalloonSpec s = shape(body, tail, anchor);
  s.fill = hex(fill);
  s.ink = hex(NAVY);
  s.line = 5;
  if (shadow) s.shadow = Shadow::Soft;
  return s;
}

// Brush-inked newspaper style: wobbling line, cream paper, halftone shading.
BalloonSpec classic(Body body, Tail tail, Anchor anchor, bool shade = true) {
  BalloonSpec s = shape(body, tail, anchor);
  s.fill = hex(0xFFFCEF);
  s.ink = hex(INK);
  s.line = 6;
  s.wobble = true;
  s.halftone = shade;
  s.dots = hex(0xC9B88E, 0.55);
  return s;
}

// Loud pop style: thick black line, saturated fill with dots, hard offset shadow.
BalloonSpec pop(Body body, Tail tail, Anchor anchor, uint32_t fill) {
  BalloonSpec s = shape(body, tail, anchor);
  s.fill = hex(fill);
  s.ink = hex(BLACK);
  s.line = 8;
  s.shadow = Shadow::Hard;
  s.shadow_color = hex(BLACK);
  // A white fill gets no dots. Their colour is set all the same, so a caller can turn halftone on
  // by itself, as comic_pack does for its word entries.
  s.halftone = fill != 0xFFFFFF;
  s.dots = hex(0x000000, 0.16);
  return s;
}

// Both palettes are indexed modulo 8, so they must keep eight entries. POP[5] is white, which pop
// leaves without dots.
constexpr uint32_t POP[] = {0xFFD93B, 0x3EC6FF, 0xFF5FA2, 0x9BE15D, 0xFF9F1C, 0xFFFFFF, 0xB388FF, 0xFF5A4E};
constexpr uint32_t PASTEL[] = {0xEAF4FF, 0xE6F8EE, 0xFFF3D6, 0xFFE9E4, 0xF1EAFF, 0xFFF9C4, 0xE0F7FA, 0xFCE4EC};

// Adds 48 entries. The position in the list decides the number, and with it the id and seed, so
// inserting or moving a line changes them for the entries that follow; appending at the end does
// not.
void modern_svg(std::vector<BalloonSpec>& out) {
  Category c{out, "speech", "Modern SVG"};
  c.add(modern(B::Oval, T::Curved, A::BL));
  c.add(modern(B::Oval, T::Curved, A::BR));
  c.add(modern(B::Oval, T::Wedge, A::B, 0xFFFFFF, false));
  c.add(modern(B::Oval, T::Curved, A::L));
  c.add(modern(B::Oval, T::Curved, A::R));
  c.add(modern(B::Oval, T::Curved, A::TL));
  c.add(modern(B::Oval, T::Curved, A::TR));
  c.add(modern(B::Oval, T::None, A::B)).fill2 = hex(0xE6EDF7);
  c.add(modern(B::Rounded, T::Curved, A::BL));
  c.add(modern(B::Rounded, T::Curved, A::BR));
  c.add(modern(B::Rounded, T::Wedge, A::B, 0xFFFFFF, false));
  c.add(modern(B::Rounded, T::Curved, A::L, 0xEAF4FF));
  c.add(modern(B::Rounded, T::Curved, A::R, 0xE6F8EE));
  c.add(modern(B::Rect, T::Wedge, A::BL)).line = 4;
  c.add(modern(B::Cloud, T::Bubbles, A::BL));
  c.add(modern(B::Cloud, T::Bubbles, A::BR));
  c.add(modern(B::Cloud, T::Bubbles, A::TL));
  c.add(modern(B::Cloud, T::Bubbles, A::B, 0xEAF4FF));
  c.add(modern(B::Cloud, T::Bubbles, A::L, 0xF1EAFF));
  c.add(modern(B::Cloud, T::None, A::B));
  c.add(modern(B::Burst, T::Wedge, A::BL));
  c.add(modern(B::Burst, T::Wedge, A::BR, 0xFFF3B0));
  c.add(modern(B::Shout, T::Wedge, A::B));
  c.add(modern(B::Spiky, T::None, A::B, 0xFFE3DE));
  c.add(modern(B::Burst, T::Wedge, A::R)).double_line = true;
  c.add(modern(B::Shout, T::Wedge, A::L, 0xFFF9C4));
  c.add(modern(B::Oval, T::Curved, A::BL, 0xFFFFFF, false)).dashed = true;
  c.add(modern(B::Oval, T::Curved, A::BR, 0xEAF4FF, false)).dashed = true;
  c.add(modern(B::Rounded, T::Wedge, A::B, 0xFFFFFF, false)).dashed = true;
  c.add(modern(B::Cloud, T::Bubbles, A::BR, 0xFFFFFF, false)).dashed = true;
  c.add(modern(B::Electric, T::Bolt, A::BL));
  c.add(modern(B::Electric, T::Bolt, A::BR, 0xEAF4FF));
  c.add(modern(B::Octagon, T::Wedge, A::BL, 0xEEF1F5));
  {
    // Two fields change here, so the reference gets a name; the block ends its use before the next
    // add.
    BalloonSpec& s = c.add(modern(B::Electric, T::None, A::B, 0xE6F8EE, false));
    s.shadow = Shadow::Glow;
    s.shadow_color = hex(0x35D0A0, 0.7);
  }
  c.add(modern(B::Rect, T::None, A::B, 0xFFF1B7));
  c.add(modern(B::Folded, T::None, A::B));
  c.add(modern(B::Banner, T::None, A::B, 0xFFD36E)).accent = hex(0xE8A23A);
  c.add(modern(B::Tape, T::None, A::B, 0xFFFDF5)).accent = hex(0xBFE3F2);
  c.add(modern(B::Oval, T::Curved, A::BL, 0xFFE9E4));
  c.add(modern(B::Rounded, T::Curved, A::BR, 0xF1EAFF));
  c.add(modern(B::Oval, T::Wedge, A::B, 0xDDF1FF)).gloss = true;
  c.add(modern(B::Squircle, T::Curved, A::L, 0xE3FAEE));
  c.add(modern(B::Squircle, T::Curved, A::BR));
  c.add(modern(B::Double, T::Curved, A::BL));
  c.add(modern(B::Double, T::Curved, A::TR, 0xEAF4FF));
  c.add(modern(B::Scallop, T::None, A::B));
  c.add(modern(B::Arrow, T::None, A::R, 0xFF8A70));
  c.add(modern(B::Heart, T::None, A::B, 0xFFD9E2));
}

// Adds 19 entries. A last argument of false turns the halftone shading off for that entry.
void classic_set(std::vector<BalloonSpec>& out) {
  Category c{out, "classic", "Classic"};
  c.add(classic(B::Oval, T::Curved, A::BL));
  c.add(classic(B::Oval, T::Curved, A::BR));
  c.add(classic(B::Oval, T::Wedge, A::B));
  c.add(classic(B::Oval, T::Curved, A::L, false));
  c.add(classic(B::Rounded, T::Curved, A::BR));
  c.add(classic(B::Rect, T::Wedge, A::BL, false));
  c.add(classic(B::Cloud, T::Bubbles, A::BL));
  c.add(classic(B::Cloud, T::Bubbles, A::BR, false));
  c.add(classic(B::Burst, T::Wedge, A::BL));
  c.add(classic(B::Shout, T::Wedge, A::BR));
  c.add(classic(B::Oval, T::Curved, A::B, false)).dashed = true;
  c.add(classic(B::Electric, T::Bolt, A::BR));
  c.add(classic(B::Double, T::Curved, A::BL));
  {
    BalloonSpec& s = c.add(classic(B::Rect, T::None, A::B, false));
    s.fill = hex(0xF7E08A);
  }
  c.add(classic(B::Scroll, T::None, A::B)).accent = hex(0xE9D9A6);
  c.add(classic(B::Banner, T::None, A::B)).accent = hex(0xD9C48A);
  c.add(classic(B::Oval, T::None, A::B)).double_line = true;
  c.add(classic(B::Scallop, T::None, A::B, false));
  c.add(classic(B::Spiky, T::None, A::B));
}

// Adds 48 entries from a table, all starting from pop. The row index i gives the colours: i % 8 is
// the column in POP and i / 8 the round.
void comic_pack(std::vector<BalloonSpec>& out) {
  Category c{out, "comic", "Comic Pack"};
  struct Row {
    Body body;
    Tail tail;
    Anchor anchor;
    const char* word;
  };
  // Six rounds of eight, one colour per column, so the grid reads as a colourful pack.
  const Row rows[] = {
      {B::Burst, T::None, A::B, "POW!"}, {B::Oval, T::Curved, A::BL, ""}, {B::Cloud, T::Bubbles, A::BR, ""},
      {B::Rounded, T::Curved, A::BR, ""}, {B::Shout, T::Wedge, A::BL, ""}, {B::Oval, T::Curved, A::BR, ""},
      {B::Star, T::None, A::B, ""}, {B::Electric, T::Bolt, A::BL, ""},

      {B::Spiky, T::None, A::B, "BAM!"}, {B::Rounded, T::Wedge, A::B, ""}, {B::Double, T::Curved, A::BL, ""},
      {B::Oval, T::Curved, A::L, ""}, {B::Burst, T::Wedge, A::BR, ""}, {B::Rect, T::Wedge, A::BL, ""},
      {B::Heart, T::None, A::B, ""}, {B::Cloud, T::Bubbles, A::BL, ""},

      {B::Shout, T::None, A::B, "WOW!"}, {B::Oval, T::Curved, A::TL, ""}, {B::Squircle, T::Curved, A::BR, ""},
      {B::Octagon, T::Wedge, A::BL, ""}, {B::Scallop, T::None, A::B, ""}, {B::Rounded, T::Curved, A::R, ""},
      {B::Seal, T::None, A::B, ""}, {B::Burst, T::Wedge, A::L, ""},

      {B::Burst, T::None, A::B, "ZAP!"}, {B::Oval, T::Wedge, A::B, ""}, {B::Cloud, T::Bubbles, A::TR, ""},
      {B::Drip, T::None, A::B, ""}, {B::Electric, T::None, A::B, ""}, {B::Oval, T::Curved, A::TR, ""},
      {B::Badge, T::None, A::B, ""}, {B::Arrow, T::None, A::R, ""},

      {B::Spiky, T::None, A::B, "BOOM!"}, {B::Rounded, T::Curved, A::BL, ""}, {B::Double, T::Curved, A::BR, ""},
      {B::Shout, T::Wedge, A::R, ""}, {B::Banner, T::None, A::B, ""}, {B::Oval, T::Curved, A::R, ""},
      {B::Star, T::None, A::B, ""}, {B::Rect, T::None, A::B, ""},

      {B::Shout, T::None, A::B, "OMG!"}, {B::Squircle, T::Wedge, A::B, ""}, {B::Burst, T::Wedge, A::TL, ""},
      {B::Cloud, T::None, A::B, ""}, {B::Drip, T::None, A::B, ""}, {B::Oval, T::None, A::B, ""},
      {B::Heart, T::None, A::B, ""}, {B::Arrow, T::None, A::L, ""},
  };
  int i = 0;
  for (const Row& r : rows) {
    BalloonSpec s = pop(r.body, r.tail, r.anchor, POP[i % 8]);
    // An empty word means no lettering. The words stand first in each round, so their colours
    // alternate by round: i = 0 (POW!) takes fill 0xFF5A4E with word fill 0xFFE45C, and i = 8
    // (BAM!) takes 0xFFD93B with 0xFF3B30.
    if (*r.word) {
      s.word = r.word;
      s.fill = hex(i / 8 % 2 ? 0xFFD93B : 0xFF5A4E);
      s.word_fill = hex(i / 8 % 2 ? 0xFF3B30 : 0xFFE45C);
      // pop chose halftone from the column colour, which has just been replaced, so it is set
      // again.
      s.halftone = true;
    }
    if (r.body == B::Banner) s.accent = hex(0xE5484D);
    c.add(std::move(s));
    ++i;
  }
}

// Adds 185 entries, the sum of the family counts. Each combines a family's body and tail with an
// anchor and one of seven looks; i counts within the family and k across all families.
void no_text(std::vector<BalloonSpec>& out) {
  Category c{out, "notext", "No Text"};
  struct Family {
    Body body;
    Tail tail;
    int count;
  };
  const Family families[] = {
      {B::Oval, T::Curved, 20},   {B::Rounded, T::Curved, 16}, {B::Rect, T::Wedge, 10},
      {B::Cloud, T::Bubbles, 16}, {B::Burst, T::Wedge, 12},    {B::Shout, T::Wedge, 4},
      {B::Electric, T::Bolt, 10}, {B::Oval, T::Wedge, 10},     {B::Scallop, T::None, 10},
      {B::Squircle, T::Curved, 8}, {B::Rect, T::None, 6},      {B::Folded, T::None, 4},
      {B::Tape, T::None, 4},      {B::Banner, T::None, 6},     {B::Scroll, T::None, 4},
      {B::Double, T::Curved, 8},  {B::Drip, T::None, 8},       {B::Octagon, T::Wedge, 8},
      {B::Arrow, T::None, 6},     {B::Heart, T::None, 4},      {B::Star, T::None, 4},
      {B::Badge, T::None, 3},     {B::Seal, T::None, 4},
  };
  const Anchor anchors[] = {A::BL, A::BR, A::B, A::L, A::R, A::TL, A::TR};
  int k = 0;
  for (const Family& f : families) {
    for (int i = 0; i < f.count; ++i, ++k) {
      Anchor a = anchors[i % 7];
      // Arrows use just two anchors, A::R for even i and A::L for odd.
      if (f.body == B::Arrow) a = i % 2 ? A::L : A::R;
      BalloonSpec s;
      // Seven looks, cycled within each family so neighbours differ.
      switch ((i + k / 7) % 7) {
        case 0: s = modern(f.body, f.tail, a, 0xFFFFFF, false); break;
        case 1: s = modern(f.body, f.tail, a); break;
        case 2: s = pop(f.body, f.tail, a, 0xFFFFFF); break;
        case 3: s = modern(f.body, f.tail, a, PASTEL[k % 8]); break;
        case 4: s = classic(f.body, f.tail, a, i % 2 == 0); break;
        // White is already the fill of look 2, so here it gives way to 0xFFD93B, as at k = 5. The
        // hard shadow set by pop is then removed.
        case 5: s = pop(f.body, f.tail, a, POP[k % 8] == 0xFFFFFF ? 0xFFD93B : POP[k % 8]); s.shadow = Shadow::None; break;
        case 6:
          s = modern(f.body, f.tail, a, 0xFFFFFF, false);
          s.double_line = true;
          s.line = 3.5;
          s.ink = hex(k % 3 == 0 ? 0xC2413B : k % 3 == 1 ? 0x1F6F8B : 0x17263C);
          break;
      }
      // Of the ten Oval entries with a wedge, those with i = 1, 4 and 7 are dashed.
      if (f.body == B::Oval && f.tail == T::Wedge && i % 3 == 1) s.dashed = true;
      // A white look gets a pastel on these bodies, while the classic cream stays, its blue part
      // being 0xEF of 0xFF, about 0.94. The last Folded entry has i = 3 and k = 125, so look (3 +
      // 17) % 7 = 6 starts white and becomes PASTEL[130 % 8], which is PASTEL[2].
      if (f.body == B::Banner || f.body == B::Folded || f.body == B::Tape || f.body == B::Scroll)
        if (s.fill.r > 0.99 && s.fill.g > 0.99 && s.fill.b > 0.99) s.fill = hex(PASTEL[(k + 5) % 8]);
      c.add(std::move(s));
    }
  }
}

}  // namespace

// Builds the list in a fixed order of categories. Their prefixes differ and each counts upwards,
// so no two entries share an id.
std::vector<BalloonSpec> balloon_catalogue() {
  std::vector<BalloonSpec> out;
  // Room for exactly 48 + 19 + 48 + 185 entries, so the vector does not reallocate while it is
  // filled. With more entries it still works, but references from add may then end at the next
  // add.
  out.reserve(300);
  modern_svg(out);
  classic_set(out);
  comic_pack(out);
  no_text(out);
  return out;
}

}  // namespace vxgen
