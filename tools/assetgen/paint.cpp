/*
 * Implements the drawing layer over cairo, from colours and random numbers through paths, masks
 * and text to encoded file bytes. Shape helpers add to or replace the context's current path, and
 * the paint helpers then consume it, so the order of calls on a context matters. Blur, grain and
 * the encoders work directly on surface memory, and flush cairo before reading it. The loaded font
 * faces are shared by the whole process, so load_fonts has to succeed before set_face, and
 * set_face has to precede centered_text. Random effects draw from the caller's Rng, so adding or
 * reordering draws changes whatever is drawn later from the same generator.
 */
#include "tools/assetgen/paint.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <png.h>
#include <webp/encode.h>

#include <algorithm>
#include <cmath>

namespace vxgen {

// Splits the packed value into fractions: 0x2F6690 becomes 47/255, 102/255 and 144/255. Alpha is
// passed apart, so the top byte of rgb is ignored.
Rgb hex(uint32_t rgb, double alpha) {
  return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha};
}

// Alpha is blended like the colours. t is not clamped, so values outside 0..1 extrapolate.
Rgb mix(Rgb a, Rgb b, double t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

Rgb with_alpha(Rgb c, double alpha) { return {c.r, c.g, c.b, alpha}; }

void set(cairo_t* cr, Rgb c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

void add_stop(cairo_pattern_t* p, double at, Rgb c) {
  cairo_pattern_add_color_stop_rgba(p, at, c.r, c.g, c.b, c.a);
}

// The state advances by a fixed odd step and the mixing works on a copy. Unsigned wraparound is
// part of the algorithm, and changing a constant or shift would change the generated pictures.
uint64_t Rng::next() {
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// The top 53 bits fill a double's precision, and scaling by 2^-53 gives a fraction from 0 up to,
// but not including, 1.
double Rng::uniform(double lo, double hi) { return lo + (hi - lo) * ((next() >> 11) * 0x1.0p-53); }

// Requires hi >= lo; hi equal to lo - 1 would make the divisor zero. For 2..5 the remainder is
// 0..3, which is added to lo.
int Rng::range(int lo, int hi) { return lo + static_cast<int>(next() % static_cast<uint64_t>(hi - lo + 1)); }

// The members are initialised in their declared order, so the surface exists before the context is
// made on it. A new surface starts fully transparent.
Canvas::Canvas(int width, int height)
    : w(width), h(height), surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height)),
      cr(cairo_create(surface)) {
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
}

Canvas::~Canvas() {
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
}

void rounded_rect(cairo_t* cr, double x, double y, double w, double h, double r) {
  // Limits the radius to half the shorter side, so the corner arcs cannot overlap; an oversized r
  // gives a pill shape.
  r = std::min({r, w / 2, h / 2});
  // Adds to the current path without clearing it. The new subpath avoids a line from the previous
  // point, and cairo itself links the four arcs with the straight sides.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 1.5 * M_PI);
  cairo_close_path(cr);
}

void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_scale(cr, rx, ry);
  cairo_new_sub_path(cr);
  cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
  cairo_close_path(cr);
  // Restoring resets the scale but keeps the path, so a later stroke has an even width instead of
  // being stretched with the ellipse. Both radii must be nonzero, since a zero scale puts the
  // context in an error state.
  cairo_restore(cr);
}

void vertical_gradient(cairo_t* cr, double y0, double y1, Rgb top, Rgb bottom) {
  cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
  add_stop(p, 0, top);
  add_stop(p, 1, bottom);
  cairo_set_source(cr, p);
  // The context holds its own reference to the pattern, so this releases only the local one.
  cairo_pattern_destroy(p);
}

void fill_ink(cairo_t* cr, Rgb fill, Rgb ink, double width) {
  set(cr, fill);
  cairo_fill_preserve(cr);
  set(cr, ink);
  cairo_set_line_width(cr, width);
  // The stroke is centred on the edge, so half the width covers the fill, and it clears the path.
  cairo_stroke(cr);
}

namespace {

// Points every `step` along a closed or open polyline.
std::vector<Pt> resample(const std::vector<Pt>& pts, bool closed, double step) {
  std::vector<Pt> out;
  if (pts.size() < 2) return pts;
  size_t n = pts.size();
  size_t segs = closed ? n : n - 1;
  double carry = 0;
  out.push_back(pts[0]);
  for (size_t i = 0; i < segs; ++i) {
    Pt a = pts[i], b = pts[(i + 1) % n];
    double len = std::hypot(b.x - a.x, b.y - a.y);
    // carry is the distance already covered since the last point. With step 6 and segments of 10
    // and 5, the first gives a point at 6 and leaves 4, so the next point falls 2 into the second.
    // Since carry stays below step, t is above 0 and a zero-length segment never reaches the
    // division.
    double t = step - carry;
    while (t <= len) {
      out.push_back({a.x + (b.x - a.x) * t / len, a.y + (b.y - a.y) * t / len});
      t += step;
    }
    carry = len - (t - step);
  }
  // An open line keeps its exact end, even if that is closer than step to the point before.
  if (!closed) out.push_back(pts[n - 1]);
  return out;
}

}  // namespace

void wobble_path(cairo_t* cr, Rng& rng, double amplitude, double step) {
  // Flattening turns curves into line segments, so only move, line and close elements need
  // handling. The path is copied into vectors before the context's path is cleared.
  cairo_path_t* path = cairo_copy_path_flat(cr);
  std::vector<std::pair<std::vector<Pt>, bool>> subpaths;
  for (int i = 0; i < path->num_data; i += path->data[i].header.length) {
    cairo_path_data_t* d = &path->data[i];
    switch (d->header.type) {
      case CAIRO_PATH_MOVE_TO:
        subpaths.push_back({{{d[1].point.x, d[1].point.y}}, false});
        break;
      case CAIRO_PATH_LINE_TO:
        if (subpaths.empty()) subpaths.push_back({{}, false});
        subpaths.back().first.push_back({d[1].point.x, d[1].point.y});
        break;
      case CAIRO_PATH_CLOSE_PATH:
        if (!subpaths.empty()) subpaths.back().second = true;
        break;
      default:
        break;
    }
  }
  cairo_path_destroy(path);
  cairo_new_path(cr);
  for (auto& [pts, closed] : subpaths) {
    // If the last point repeats the first, it is dropped, because the closing segment would
    // otherwise have no length.
    if (closed && pts.size() > 1 && std::hypot(pts.front().x - pts.back().x, pts.front().y - pts.back().y) < 1e-6)
      pts.pop_back();
    std::vector<Pt> r = resample(pts, closed, step);
    size_t n = r.size();
    // Subpaths with under three samples vanish from the result and use no random numbers. This
    // also drops the lone move that cairo adds after a closed subpath.
    if (n < 3) continue;
    // Value noise with knots every few samples, eased between knots; closed paths wrap.
    const int every = 5;
    size_t knots = n / every + 2;
    std::vector<double> k(knots);
    for (auto& v : k) v = rng.uniform(-1, 1);
    if (closed) k[knots - 1] = k[0];
    cairo_new_sub_path(cr);
    for (size_t i = 0; i < n; ++i) {
      // On a closed path the samples are spread over all knot intervals, so the end meets the
      // first knot's value. An open path moves on one knot every five samples: i = 12 gives 2.4,
      // that is knot 2 with t = 0.4, eased to 0.352.
      double pos = closed ? static_cast<double>(i) / n * (knots - 1) : static_cast<double>(i) / every;
      // The limit keeps a + 1 inside the knot array.
      size_t a = std::min(static_cast<size_t>(pos), knots - 2);
      double t = pos - a;
      t = t * t * (3 - 2 * t);
      double off = (k[a] + (k[a + 1] - k[a]) * t) * amplitude;
      // The direction at a point is taken from its two neighbours, wrapping round. An open path
      // has nothing beyond its ends, so there the point itself stands in for the missing
      // neighbour.
      Pt p = r[i], q = r[(i + 1) % n], o = r[(i + n - 1) % n];
      if (!closed && i == 0) o = p;
      if (!closed && i == n - 1) q = p;
      double tx = q.x - o.x, ty = q.y - o.y, tl = std::hypot(tx, ty);
      // Coinciding neighbours have no direction; the point then stays where it is instead of
      // dividing by zero.
      double nx = tl > 0 ? -ty / tl : 0, ny = tl > 0 ? tx / tl : 0;
      cairo_line_to(cr, p.x + nx * off, p.y + ny * off);
    }
    if (closed) cairo_close_path(cr);
  }
}

cairo_surface_t* make_mask(int w, int h) { return cairo_image_surface_create(CAIRO_FORMAT_A8, w, h); }

// Blurs in place, rows and then columns in each round. A radius below 1 leaves the mask as it is.
void blur_mask(cairo_surface_t* a8, int radius) {
  if (radius < 1) return;
  cairo_surface_flush(a8);
  int w = cairo_image_surface_get_width(a8), h = cairo_image_surface_get_height(a8);
  int stride = cairo_image_surface_get_stride(a8);
  uint8_t* data = cairo_image_surface_get_data(a8);
  std::vector<uint8_t> line(std::max(w, h));
  // Box blur of width 2r+1 along one line, clamped at the ends.
  auto pass = [&](uint8_t* base, int count, int step) {
    // Works from a copy, because the sliding sum still needs old values that the output has
    // already overwritten.
    for (int i = 0; i < count; ++i) line[i] = base[i * step];
    int sum = 0, r = radius;
    for (int i = -r; i <= r; ++i) sum += line[std::clamp(i, 0, count - 1)];
    for (int i = 0; i < count; ++i) {
      base[i * step] = static_cast<uint8_t>(sum / (2 * r + 1));
      sum += line[std::min(i + r + 1, count - 1)] - line[std::max(i - r, 0)];
    }
  };
  for (int round = 0; round < 3; ++round) {
    for (int y = 0; y < h; ++y) pass(data + y * stride, w, 1);
    for (int x = 0; x < w; ++x) pass(data + x, h, stride);
  }
  // Tells cairo that the pixels were changed behind its back, so it does not use stale cached
  // data.
  cairo_surface_mark_dirty(a8);
}

void paint_mask(cairo_t* cr, cairo_surface_t* a8, double dx, double dy, Rgb color) {
  cairo_save(cr);
  set(cr, color);
  // The mask's alpha multiplies the colour's own alpha, so a translucent colour gives a fainter
  // shadow.
  cairo_mask_surface(cr, a8, dx, dy);
  cairo_restore(cr);
}

namespace {

FT_Library g_ft = nullptr;
cairo_font_face_t* g_faces[4] = {};

}  // namespace

bool load_fonts(const std::string& dir, std::string& error) {
  // The order must match the Face enum, whose value set_face uses as an index into g_faces.
  const char* files[4] = {"bangers/400Regular/Bangers_400Regular.ttf",
                          "bebas-neue/400Regular/BebasNeue_400Regular.ttf",
                          "red-hat-text/RedHatText_400Regular.ttf", "red-hat-text/RedHatText_700Bold.ttf"};
  if (!g_ft && FT_Init_FreeType(&g_ft) != 0) {
    error = "FreeType did not start";
    return false;
  }
  for (int i = 0; i < 4; ++i) {
    std::string path = dir + "/" + files[i];
    FT_Face face;
    if (FT_New_Face(g_ft, path.c_str(), 0, &face) != 0) {
      error = "Could not read font " + path;
      return false;
    }
    // The cairo face goes on using the FT_Face, which is therefore not released here.
    g_faces[i] = cairo_ft_font_face_create_for_ft_face(face, 0);
  }
  return true;
}

void set_face(cairo_t* cr, Face face, double size) {
  cairo_set_font_face(cr, g_faces[static_cast<int>(face)]);
  cairo_set_font_size(cr, size);
  cairo_font_options_t* o = cairo_font_options_create();
  // Hinting of shapes and metrics is off so that glyphs are not snapped to the pixel grid and
  // scale evenly with the size.
  cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_NONE);
  cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_OFF);
  cairo_set_font_options(cr, o);
  cairo_font_options_destroy(o);
}

void centered_text(cairo_t* cr, std::string_view text, double cx, double cy, Rgb fill, Rgb outline,
                   double outline_width, double line_gap) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (true) {
    size_t nl = text.find('\n', start);
    // Empty text still gives one empty line, and a trailing newline adds an empty line that shifts
    // the others up.
    lines.emplace_back(text.substr(start, nl == std::string_view::npos ? nl : nl - start));
    if (nl == std::string_view::npos) break;
    start = nl + 1;
  }
  cairo_font_extents_t fe;
  cairo_font_extents(cr, &fe);
  double lh = fe.height * line_gap * 0.82;
  // Centre of the first line. With three lines and lh = 40, the centres lie at cy - 40, cy and cy
  // + 40.
  double top = cy - lh * (lines.size() - 1) / 2.0;
  cairo_new_path(cr);
  for (size_t i = 0; i < lines.size(); ++i) {
    cairo_text_extents_t te;
    cairo_text_extents(cr, lines[i].c_str(), &te);
    // Centres the visible ink rather than the advance width, hence the correction by the left
    // bearing.
    double x = cx - te.width / 2 - te.x_bearing;
    double y = top + i * lh + (fe.ascent - fe.descent) / 2 * 0.82;
    cairo_move_to(cr, x, y);
    cairo_text_path(cr, lines[i].c_str());
  }
  if (outline_width > 0) {
    set(cr, outline);
    cairo_set_line_width(cr, outline_width);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // All lines share one path, so every outline lies beneath every fill. The fill then covers the
    // inner half of the stroke, leaving about half of outline_width visible.
    cairo_stroke_preserve(cr);
  }
  set(cr, fill);
  cairo_fill(cr);
}

namespace {

void write_bytes(png_structp png, png_bytep data, png_size_t length) {
  // The pointer is the Bytes object that encode_png hands to png_set_write_fn.
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// Memory output needs no flushing, but a null callback would make libpng fall back to its stdio
// flush and treat the Bytes object as a FILE.
void flush_nothing(png_structp) {}

// Straight (not premultiplied) RGB or RGBA rows of a cairo ARGB32 surface.
std::vector<uint8_t> unpremultiplied(cairo_surface_t* s, bool keep_alpha) {
  cairo_surface_flush(s);
  int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  int stride = cairo_image_surface_get_stride(s);
  const uint8_t* data = cairo_image_surface_get_data(s);
  int ch = keep_alpha ? 4 : 3;
  std::vector<uint8_t> out(static_cast<size_t>(w) * h * ch);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<const uint32_t*>(data + y * stride);
    uint8_t* o = out.data() + static_cast<size_t>(y) * w * ch;
    for (int x = 0; x < w; ++x, o += ch) {
      uint32_t p = row[x];
      uint32_t a = p >> 24, r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      // Alpha 255 needs no change and alpha 0 cannot be divided by. Without keep_alpha the
      // premultiplied values are copied as they are, which looks like the picture laid over black.
      if (keep_alpha && a != 0 && a != 255) {
        r = (r * 255 + a / 2) / a;
        g = (g * 255 + a / 2) / a;
        b = (b * 255 + a / 2) / a;
      }
      o[0] = static_cast<uint8_t>(std::min(r, 255u));
      o[1] = static_cast<uint8_t>(std::min(g, 255u));
      o[2] = static_cast<uint8_t>(std::min(b, 255u));
      if (keep_alpha) o[3] = static_cast<uint8_t>(a);
    }
  }
  return out;
}

}  // namespace

Bytes encode_png(cairo_surface_t* s, bool keep_alpha) {
  int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  std::vector<uint8_t> pixels = unpremultiplied(s, keep_alpha);
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by jumping back to this point; the structures are freed and the caller
  // gets empty Bytes.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return {};
  }
  png_set_write_fn(png, &out, write_bytes, flush_nothing);
  png_set_IHDR(png, info, w, h, 8, keep_alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  size_t row = static_cast<size_t>(w) * (keep_alpha ? 4 : 3);
  for (int y = 0; y < h; ++y) png_write_row(png, pixels.data() + y * row);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return out;
}

Bytes encode_webp(cairo_surface_t* s, float quality) {
  int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  std::vector<uint8_t> pixels = unpremultiplied(s, false);
  uint8_t* out = nullptr;
  // The rows are tightly packed, hence a stride of w * 3. The encoder returns 0 on failure, which
  // makes the result empty.
  size_t size = WebPEncodeRGB(pixels.data(), w, h, w * 3, quality, &out);
  Bytes bytes(out, out + size);
  // The buffer was allocated by the WebP library and has to go back through its own free function,
  // after the copy above.
  WebPFree(out);
  return bytes;
}

void add_grain(cairo_surface_t* s, Rng& rng, int amount) {
  cairo_surface_flush(s);
  int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
  int stride = cairo_image_surface_get_stride(s);
  uint8_t* data = cairo_image_surface_get_data(s);
  for (int y = 0; y < h; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(data + y * stride);
    for (int x = 0; x < w; ++x) {
      uint64_t bits = rng.next();
      // An amount of 2 gives a remainder of 0..4 and so a shift of -2..2. One draw serves the
      // whole pixel, so the three channels move together and the grain changes brightness rather
      // than adding coloured specks.
      int n = static_cast<int>(bits % (2 * amount + 1)) - amount;
      uint32_t p = row[x];
      auto ch = [&](int shift) {
        int v = static_cast<int>((p >> shift) & 0xFF) + n;
        return static_cast<uint32_t>(std::clamp(v, 0, 255)) << shift;
      };
      // Alpha is forced to full, so a transparent surface would come out opaque.
      row[x] = 0xFF000000u | ch(16) | ch(8) | ch(0);
    }
  }
  cairo_surface_mark_dirty(s);
}

}  // namespace vxgen
