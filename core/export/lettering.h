// core/export/lettering.h: an element's text laid out in its frame (horizontal lines or
// vertical columns read right to left) and drawn glyph by glyph into a page raster.
//
// All geometry is single precision. The layout is made in page units, once per change of the
// element (see lettering_layout), and scaled to the raster when drawn. A font at size S scales
// its units by S / (ascent - descent) both ways. No kerning anywhere.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/drawing/page_pixmap.h"
#include "core/export/font_set.h"
#include "core/model/color.h"
#include "core/model/element.h"

namespace vx {

// ---- Lettering ----

// Draws the element's text in `color`, turned with the element, shifted by the offset (pixels;
// sound-effect outlines are the same lettering at offsets). `scale` is pixels per page unit.
void draw_lettering(PagePixmap& pixmap, const ComicElement& element, const FontSet& fonts,
                    float scale, Rgba8 color, float offset_x, float offset_y);

struct GlyphTarget;
// The same on raw pixels: `target` gives the pixels and the colour; its rotation is set here.
void draw_lettering(GlyphTarget target, const ComicElement& element, const FontSet& fonts,
                    float scale, float offset_x, float offset_y);

// Breaks text into lines no wider than `max_width` (in the unit of `size`) where it can (after
// whitespace and after every character at or above U+2E80); a piece wider than that keeps a
// line of its own. Never empty.
std::vector<std::string> wrap_lettering_lines(std::string_view text, const FontSet& fonts,
                                              const Font& main_font, float size, float max_width);

// Whether the text, at the element's own size laid out horizontally, is taller than its frame
// allows (with 15% grace). Vertical elements are tested as if horizontal.
bool text_overflows(const ComicElement& element, const FontSet& fonts);

// ---- Layout ----

// An element's lettering placed in page units. It depends on the text, the frame, the size,
// the line factor, the font and the direction only, never on the resolution: a thumbnail is
// the page made small, and an export the page made large. Sizes are clamped in page units.
struct LetteringLayout {
  struct Glyph {
    uint32_t font;   // index into `fonts`
    char32_t ch;     // after the vertical form
    float x, y;      // pen and baseline, page units
  };
  float size = 0;               // of every glyph, page units
  std::vector<FontRef> fonts;   // the fonts the glyphs use
  std::vector<Glyph> glyphs;    // whitespace left out: it draws nothing
  // The glyphs' control boxes together, unturned, page units; x0 > x1 when nothing draws.
  float x0 = 1, y0 = 1, x1 = 0, y1 = 0;
};

// The element's layout, laid out once per change of what it depends on and kept (a few
// hundred, least recently used first out). `visible` is the distance in page units from the
// frame's centre beyond which nothing can show (the farthest corner of the page, say): lines,
// columns and characters past it are not laid out, so a box holding far more text than it can
// show costs what a full box does. Null when nothing draws.
std::shared_ptr<const LetteringLayout> lettering_layout(const ComicElement& element,
                                                        const FontSet& fonts, float visible);

// The pixels the element's lettering can paint on a raster of `width` x `height` at `scale`
// with the offset, rounded outward (a little more, never less); false when it paints nothing.
struct PixelBounds {
  int64_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // x1, y1 exclusive
};
bool lettering_reach(const ComicElement& element, const FontSet& fonts, float scale,
                     float offset_x, float offset_y, uint32_t width, uint32_t height,
                     PixelBounds& out);

// ---- For tests and benchmarks ----

uint64_t lettering_layout_runs();  // layouts made since the start, cached ones not counted
void clear_lettering_layouts();

// ---- Characters ----

bool is_lettering_whitespace(char32_t ch);  // Unicode White_Space
char32_t vertical_form(char32_t ch);        // the vertical presentation form, or ch itself
// The font that draws and measures one character: the main font, else the first CJK fallback
// that has it, else the default font if it has it, else the main font's missing glyph.
const Font& font_for_char(const FontSet& fonts, const Font& main_font, char32_t ch);
float char_advance(const Font& font, char32_t ch, float size);  // pixels

// ---- Glyphs ----

// Where glyphs go: premultiplied RGBA8 rows of width * 4 bytes, the colour (straight alpha) and
// an optional turn about (cx, cy), clockwise on the page for a positive angle.
struct GlyphTarget {
  uint8_t* pixels = nullptr;
  uint32_t width = 0, height = 0;
  Rgba8 color;
  bool rotate = false;
  float cx = 0, cy = 0, sin = 0, cos = 1;
};

// Signed-area accumulation cells of one glyph; a cell's coverage is the absolute running sum
// along its row. Only the part of the glyph's box that can reach the raster is kept, so a huge
// or far-off glyph costs no more than the raster itself.
struct GlyphCoverage {
  int64_t left = 0, top = 0;       // pixel position of cell (0, 0)
  uint32_t columns = 0, rows = 0;
  uint32_t stride = 0;             // cells per row in `cells`: columns + 2
  std::vector<float> cells;
};

// Draws one character at the pen position (pixels, baseline y); whitespace and glyphs without
// an outline draw nothing.
void draw_glyph(GlyphTarget& target, const Font& font, char32_t ch, float size, float pen_x,
                float baseline_y);

// The glyph outline scaled by k (pixels per font unit), y flipped, origin at the pen, as
// coverage over its pixel box rounded outward, clipped to what can land on the target.
GlyphCoverage rasterize_glyph_outline(const GlyphOutline& outline, float k, float pen_x,
                                      float baseline_y, const GlyphTarget& target);

// Blends the coverage cells into the target: unturned, each cell onto its pixel; turned, each
// target pixel takes the coverage at its centre turned back (bilinear between cell centres).
void blend_glyph_coverage(const GlyphCoverage& coverage, GlyphTarget& target);

}  // namespace vx
