// tools/assetgen/paint.h: drawing helpers shared by the picture generators.
// Thin layer over cairo: colours, a seeded random source, gradients, soft shadows, text and
// the encoders that turn a finished surface into file bytes.
#pragma once
#include <cairo.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vxgen {

using Bytes = std::vector<uint8_t>;

// ---- Colours ----
struct Rgb {
  double r = 0, g = 0, b = 0, a = 1;
};
Rgb hex(uint32_t rgb, double alpha = 1.0);   // 0xRRGGBB
Rgb mix(Rgb a, Rgb b, double t);              // t = 0 gives a
Rgb with_alpha(Rgb c, double alpha);
void set(cairo_t* cr, Rgb c);
void add_stop(cairo_pattern_t* p, double at, Rgb c);

struct Pt {
  double x, y;
};

// ---- Random: splitmix64, so every build draws the same pictures on every machine ----
class Rng {
 public:
  explicit Rng(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
  uint64_t next();
  double uniform(double lo = 0.0, double hi = 1.0);
  int range(int lo, int hi);  // lo..hi inclusive
  bool chance(double p) { return uniform() < p; }

 private:
  uint64_t state_;
};

// ---- Surfaces ----
// Owns one ARGB32 image surface and a context on it.
struct Canvas {
  Canvas(int width, int height);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  int w, h;
  cairo_surface_t* surface;
  cairo_t* cr;
};

// ---- Shapes ----
void rounded_rect(cairo_t* cr, double x, double y, double w, double h, double r);
void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry);
void vertical_gradient(cairo_t* cr, double y0, double y1, Rgb top, Rgb bottom);  // sets source
// Fills the current path, then strokes it: the usual inked shape.
void fill_ink(cairo_t* cr, Rgb fill, Rgb ink, double width);
// Replaces the current path by a hand-drawn looking copy: resampled every `step` pixels and
// pushed along its normal by smooth noise of the given amplitude.
void wobble_path(cairo_t* cr, Rng& rng, double amplitude, double step = 6.0);

// ---- Shadows ----
// A blurred copy of `silhouette` (drawn by the callback into an A8 mask) painted in `color`,
// offset by (dx, dy). Used for soft drop shadows and glows.
template <class F>
void soft_shadow(cairo_t* cr, int w, int h, double dx, double dy, int radius, Rgb color, F&& silhouette);
cairo_surface_t* make_mask(int w, int h);
void blur_mask(cairo_surface_t* a8, int radius);  // three box passes, roughly gaussian
void paint_mask(cairo_t* cr, cairo_surface_t* a8, double dx, double dy, Rgb color);

template <class F>
void soft_shadow(cairo_t* cr, int w, int h, double dx, double dy, int radius, Rgb color, F&& silhouette) {
  cairo_surface_t* m = make_mask(w, h);
  cairo_t* mc = cairo_create(m);
  silhouette(mc);
  cairo_destroy(mc);
  blur_mask(m, radius);
  paint_mask(cr, m, dx, dy, color);
  cairo_surface_destroy(m);
}

// ---- Text ----
enum class Face { Bangers, Bebas, Text, TextBold };
bool load_fonts(const std::string& fonts_dir, std::string& error);  // once, before threads
void set_face(cairo_t* cr, Face face, double size);
// Draws text centred on (cx, cy); lines are split at '\n'. Outline first when outline > 0.
void centered_text(cairo_t* cr, std::string_view text, double cx, double cy, Rgb fill,
                   Rgb outline = {}, double outline_width = 0, double line_gap = 1.1);

// ---- Encoders ----
Bytes encode_png(cairo_surface_t* s, bool keep_alpha);  // straight RGBA8 or RGB8
Bytes encode_webp(cairo_surface_t* s, float quality);   // lossy, RGB
// Adds film grain (+-amount levels) to the opaque surface, for a printed-paper look.
void add_grain(cairo_surface_t* s, Rng& rng, int amount);

}  // namespace vxgen
