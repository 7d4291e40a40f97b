#include "core/export/lettering.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <list>
#include <mutex>
#include <unordered_map>

#include "core/drawing/content_hash.h"
#include "core/drawing/page_pixmap.h"
#include "core/drawing/raster_math.h"
#include "core/export/glyph_cache.h"

namespace vx {
namespace {

// Clamp that lets NaN through, and max/min that ignore it: a damaged size then letters at the
// smallest size or not at all, and never loops or converts NaN to an index.
float clampf(float v, float lo, float hi) { return v < lo ? lo : hi < v ? hi : v; }

constexpr struct {
  char32_t from, to;
} VERTICAL_FORMS[] = {
    {0x2014, 0xFE31}, {0x2026, 0xFE19}, {0x3001, 0xFE11}, {0x3002, 0xFE12}, {0x300C, 0xFE41},
    {0x300D, 0xFE42}, {0x30FC, 0x4E28}, {0xFF01, 0xFE15}, {0xFF08, 0xFE35}, {0xFF09, 0xFE36},
    {0xFF0C, 0xFE10}, {0xFF1A, 0xFE13}, {0xFF1F, 0xFE16}};

bool is_break_char(char32_t ch) { return ch >= 0x2E80 || is_lettering_whitespace(ch); }

// A glyph's control box in font units, and whether it has one.
struct InkBox {
  bool known = false, drawn = false;
  float x_min = 0, y_min = 0, x_max = 0, y_max = 0;
};

// A character's font and advance (font units) depend on the character alone, so they are
// found once per character and layout, however often the text is wrapped again.
struct CharInfo {
  const Font* font = nullptr;
  float advance = 0;
  InkBox ink;
};

class CharMetrics {
 public:
  CharMetrics(const FontSet& fonts, const Font& main) : fonts_(fonts), main_(main) {}
  const Font& main() const { return main_; }

  CharInfo& of(char32_t ch) {
    CharInfo* info;
    if (ch < LOW) {
      info = &low_[ch];
    } else {
      info = &high_[ch];
    }
    if (!info->font) {
      const Font& f = font_for_char(fonts_, main_, ch);
      info->font = &f;
      info->advance = f.advance(f.glyph_index(ch));
    }
    return *info;
  }
  float advance_at(char32_t ch, float size) {
    const CharInfo& c = of(ch);
    return size / c.font->height() * c.advance;
  }
  const InkBox& ink(char32_t ch) {
    CharInfo& c = of(ch);
    if (!c.ink.known) {
      c.ink.known = true;
      GlyphOutline outline;
      if (!is_lettering_whitespace(ch) && c.font->outline(c.font->glyph_index(ch), outline)) {
        c.ink.drawn = true;
        c.ink.x_min = outline.x_min, c.ink.y_min = outline.y_min;
        c.ink.x_max = outline.x_max, c.ink.y_max = outline.y_max;
      }
    }
    return c.ink;
  }

 private:
  static constexpr char32_t LOW = 0x250;  // Latin: looked up directly; a layout is made often
  const FontSet& fonts_;
  const Font& main_;
  std::vector<CharInfo> low_ = std::vector<CharInfo>(LOW);
  std::unordered_map<char32_t, CharInfo> high_;
};

bool trimmed_empty(std::string_view text) {
  for (size_t i = 0; i < text.size();)
    if (!is_lettering_whitespace(next_utf8_char(text, i))) return false;
  return true;
}

// A line as byte offsets into the text, its trailing whitespace left out.
struct Span {
  size_t begin, end;
};

// The pieces of a hard line: each ends just after a break character (kept at its end).
struct Piece {
  size_t end;      // past the break character, or the hard line's end
  size_t trimmed;  // end without a trailing whitespace character
  bool all_white;  // the piece is that one whitespace character
};

Piece scan_piece(std::string_view text, size_t begin, size_t end) {
  size_t i = begin;
  while (i < end) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) {
      // ASCII: whitespace is 0x09..0x0D and the space.
      ++i;
      if (b == 0x20 || (b >= 0x09 && b <= 0x0D)) return {i, i - 1, i - 1 == begin};
      continue;
    }
    const size_t at = i;
    const char32_t ch = next_utf8_char(text, i);
    if (is_lettering_whitespace(ch)) return {i, at, at == begin};
    if (is_break_char(ch)) return {i, i, false};
  }
  return {end, end, false};
}

// Piece ends do not depend on the size, and a text may hold a piece of megabytes: each fitting
// step would scan it again, so long pieces are remembered for the layout.
class Pieces {
 public:
  explicit Pieces(std::string_view text) : text_(text) {}
  Piece next(size_t begin, size_t end) {
    if (auto it = long_.find(begin); it != long_.end() && it->second.first == end)
      return it->second.second;
    const Piece p = scan_piece(text_, begin, end);
    if (p.end - begin >= 4096) long_[begin] = {end, p};
    return p;
  }

 private:
  std::string_view text_;
  std::unordered_map<size_t, std::pair<size_t, Piece>> long_;
};

// Breaks at most `max_lines` lines (then `cut` is set): only the lines asked for are looked
// at, and a line is measured only until it is known to be too wide.
std::vector<Span> wrap_spans(std::string_view text, CharMetrics& metrics, Pieces& pieces,
                             float size, float max_width, size_t max_lines,
                             bool* cut = nullptr) {
  std::vector<Span> lines;
  if (cut) *cut = false;
  const size_t n = text.size();
  size_t pos = 0;
  bool at_end = n == 0;  // an empty text has no hard line
  auto emit = [&](Span s) {
    lines.push_back(s);
    if (lines.size() < max_lines) return false;
    if (cut) *cut = true;
    return true;
  };
  while (!at_end) {
    size_t line_end = text.find('\n', pos);
    if (line_end == std::string_view::npos) line_end = n;
    size_t content_end = line_end;
    if (line_end < n && content_end > pos && text[content_end - 1] == '\r') --content_end;
    const bool hard_line_empty = content_end == pos;

    size_t cur_begin = pos, cur_end = pos;
    // End of current with its trailing whitespace removed, kept as pieces are added.
    size_t cur_trimmed = pos;
    // The width of current from its start to `measured_to`, summed character by character as
    // the drawing sums it; advances are never negative, so once it passes the maximum width
    // every longer stretch does too.
    size_t measured_to = pos;
    float measured = 0;
    auto wider_than_max = [&](size_t to) {
      while (measured_to < to && !(measured > max_width))
        measured += metrics.advance_at(next_utf8_char(text, measured_to), size);
      return measured > max_width;
    };
    size_t piece_begin = pos;
    while (piece_begin < content_end) {
      const Piece piece = pieces.next(piece_begin, content_end);
      if (cur_begin == cur_end) {
        cur_end = piece.end;
        if (piece.trimmed > piece_begin) cur_trimmed = piece.trimmed;
      } else {
        const size_t joined_trimmed = piece.trimmed > piece_begin ? piece.trimmed : cur_trimmed;
        if (wider_than_max(joined_trimmed)) {
          if (emit({cur_begin, cur_trimmed})) return lines;
          const size_t start = piece.all_white ? piece.end : piece_begin;
          cur_begin = start;
          cur_end = piece.end;
          cur_trimmed = std::max(piece.trimmed, start);
          measured_to = start;
          measured = 0;
        } else {
          cur_end = piece.end;
          cur_trimmed = joined_trimmed;
        }
      }
      piece_begin = piece.end;
    }
    if (!(cur_begin == cur_end && !hard_line_empty))
      if (emit({cur_begin, cur_trimmed})) return lines;

    if (line_end >= n) {
      at_end = true;
    } else {
      pos = line_end + 1;
      at_end = pos >= n;  // a final line feed starts no further line
    }
  }
  if (lines.empty()) lines.push_back({0, 0});
  return lines;
}

// The fewest lines of height `lh` that are taller than `ah`, at most `limit`.
size_t lines_over(float ah, float lh, size_t limit) {
  if (!(lh > 0)) return limit;
  const double q = std::floor(double(ah) / double(lh));
  size_t n = q < 0 ? 0 : q >= double(limit) ? limit : static_cast<size_t>(q);
  while (n > 0 && !(static_cast<float>(n) * lh <= ah)) --n;
  while (n < limit && static_cast<float>(n) * lh <= ah) ++n;
  return std::max<size_t>(n, 1);
}

// More characters than a page can show apart: a safety net for texts of characters without
// advance, which no other bound stops.
constexpr size_t MAX_GLYPHS = size_t{1} << 20;
constexpr size_t MAX_LINES = size_t{1} << 24;

const Font& main_font_of(const ComicElement& e, const FontSet& fonts) {
  std::optional<std::string_view> name;
  if (e.typography) name = e.typography->font_name;
  return fonts.font_for(name, e.text);
}

class Placer {
 public:
  Placer(LetteringLayout& out, CharMetrics& metrics) : out_(out), metrics_(metrics) {}
  bool full() const { return out_.glyphs.size() >= MAX_GLYPHS; }
  void place(char32_t ch, float x, float y) {
    if (is_lettering_whitespace(ch)) return;
    const InkBox& ink = metrics_.ink(ch);
    if (!ink.drawn) return;
    const Font* font = metrics_.of(ch).font;
    if (font != last_font_) {
      last_font_ = font;
      last_index_ = 0;
      while (last_index_ < out_.fonts.size() && out_.fonts[last_index_].get() != font)
        ++last_index_;
      if (last_index_ == out_.fonts.size()) out_.fonts.push_back(font->shared_from_this());
    }
    out_.glyphs.push_back({static_cast<uint32_t>(last_index_), ch, x, y});
    const float k = out_.size / font->height();
    const float gx0 = x + k * ink.x_min, gx1 = x + k * ink.x_max;
    const float gy0 = y - k * ink.y_max, gy1 = y - k * ink.y_min;
    if (out_.x0 > out_.x1) {
      out_.x0 = gx0, out_.x1 = gx1, out_.y0 = gy0, out_.y1 = gy1;
    } else {
      out_.x0 = std::fmin(out_.x0, gx0), out_.x1 = std::fmax(out_.x1, gx1);
      out_.y0 = std::fmin(out_.y0, gy0), out_.y1 = std::fmax(out_.y1, gy1);
    }
  }

 private:
  LetteringLayout& out_;
  CharMetrics& metrics_;
  const Font* last_font_ = nullptr;
  size_t last_index_ = 0;
};

std::atomic<uint64_t> layout_runs{0};

// The layout itself, uncached. Positions are computed as a render at one pixel per page unit
// computes them, so the canvas keeps its exact pixels.
std::shared_ptr<LetteringLayout> lay_out(const ComicElement& element, const FontSet& fonts,
                                         float visible) {
  layout_runs.fetch_add(1, std::memory_order_relaxed);
  const std::string_view text = element.text;
  if (trimmed_empty(text)) return nullptr;
  const Font& main = main_font_of(element, fonts);
  CharMetrics metrics(fonts, main);
  Pieces pieces(text);
  auto out = std::make_shared<LetteringLayout>();
  Placer placer(*out, metrics);

  const float x = to_f32(element.frame.origin.x);
  const float y = to_f32(element.frame.origin.y);
  const float w = to_f32(element.frame.size.width);
  const float h = to_f32(element.frame.size.height);
  const float cx = x + w * 0.5f, cy = y + h * 0.5f;
  const float left = x + 12;
  const float top = y + 10;
  const float ww = std::fmax(w - 24, 20.0f);
  const float ah = std::fmax(h - 20, 16.0f);
  const float f = clampf(to_f32(element.line_height_multiplier), 0.8f, 2.2f);
  const float p = to_f32(element.font_size);

  if (element.typography && element.typography->vertical) {
    const float t = clampf(p, 9, 140);
    if (std::isnan(t)) return nullptr;
    out->size = t;
    const float step = f * t;
    const float cap = std::floor(ah / step);
    const size_t m = cap >= 1 ? (cap < 1e9f ? static_cast<size_t>(cap) : size_t{1000000000}) : 1;
    const float pitch = 1.24f * t;
    const float margin = 4 * t;  // a glyph reaches no farther from its pen
    // The columns' right edge depends on their number only while they are fewer than the wrap
    // width holds; columns left of what can show are not laid out.
    size_t needed = MAX_LINES;
    if (pitch > 0) {
      const double within = std::ceil(double(ww) / pitch) + 1;
      const double span = double(ww) + visible + margin + std::fabs(double(cx) - left);
      const double shown = std::ceil(span / pitch) + 2;
      needed = size_t(std::min(std::max(within, shown), double(MAX_LINES)));
    }
    // Each column as a byte range with its character count.
    struct Column {
      size_t begin, end, count;
    };
    std::vector<Column> columns{{0, 0, 0}};
    size_t i = 0;
    while (i < text.size() && columns.size() <= needed) {
      const size_t at = i;
      const char32_t ch = next_utf8_char(text, i);
      if (ch == U'\n') {
        columns.push_back({i, i, 0});
        continue;
      }
      if (columns.back().count >= m) columns.push_back({at, at, 0});
      columns.back().end = i;
      ++columns.back().count;
    }
    const float n = static_cast<float>(columns.size());
    const float right = left + std::fmin((n * pitch + ww) * 0.5f, ww);
    for (size_t c = 0; c < columns.size() && !placer.full(); ++c) {
      const float gx = right - (static_cast<float>(c) + 0.88f) * pitch;
      if (cx - gx > visible + margin) break;  // this and every later column lies farther left
      const float k = static_cast<float>(columns[c].count);
      float baseline = top + std::fmax((ah - k * step) * 0.5f, 0.0f) + 0.85f * t;
      for (size_t j = columns[c].begin; j < columns[c].end && !placer.full();) {
        if (baseline - cy > visible + margin) break;
        const char32_t ch = next_utf8_char(text, j);
        if (ch == U'\n') continue;
        if (baseline - cy >= -visible - margin) placer.place(vertical_form(ch), gx, baseline);
        baseline += step;
      }
    }
    return out;
  }

  float g = clampf(p, 8, 180);
  if (std::isnan(g)) g = 7.5f;  // a size that is not a number shrinks at once to the least
  std::vector<Span> lines;
  float lh = 0;
  bool cut = false;
  for (;;) {
    lh = f * g;
    // Lines past the box are not wrapped: that many say the text does not fit.
    lines = wrap_spans(text, metrics, pieces, g, ww, lines_over(ah, lh, MAX_LINES), &cut);
    if (g <= 8 || static_cast<float>(lines.size()) * lh <= ah) break;
    g = std::fmax(0.9f * g, 7.5f);
  }
  const float y0 = top + std::fmax((ah - static_cast<float>(lines.size()) * lh) * 0.5f, 0.0f) +
                   g * static_cast<float>(main.ascent()) / main.height();
  const float margin = 4 * g;
  if (cut) {
    // Overflowing downward: as many lines as reach what can show.
    const double reach = (double(cy) + visible + margin - y0) / lh + 2;
    const size_t shown = reach < 1 ? 1 : reach > double(MAX_LINES) ? MAX_LINES : size_t(reach);
    if (shown > lines.size()) lines = wrap_spans(text, metrics, pieces, g, ww, shown);
  }
  out->size = g;
  for (size_t j = 0; j < lines.size() && !placer.full(); ++j) {
    const float baseline = y0 + static_cast<float>(j) * lh;
    if (baseline - cy > visible + margin) break;
    // Centred when narrower than the wrap width; a wider line starts at the left inset.
    float width = 0;
    for (size_t i = lines[j].begin; i < lines[j].end && !(width > ww);)
      width += metrics.advance_at(next_utf8_char(text, i), g);
    float pen = left + std::fmax((ww - width) * 0.5f, 0.0f);
    for (size_t i = lines[j].begin; i < lines[j].end && !placer.full();) {
      if (pen - cx > visible + margin) break;
      const char32_t ch = next_utf8_char(text, i);
      placer.place(ch, pen, baseline);
      pen += metrics.advance_at(ch, g);
    }
  }
  return out;
}

// ---- Kept layouts ----

constexpr size_t KEPT_LAYOUTS = 512;
constexpr size_t KEPT_GLYPHS = size_t{1} << 20;  // 16 MiB of glyphs

struct KeptLayout {
  Digest key;
  FontSet fonts;  // holds every font the key names by address
  std::shared_ptr<const LetteringLayout> layout;
};

struct Layouts {
  std::mutex lock;
  std::list<KeptLayout> kept;  // most recently used first
  size_t glyphs = 0;
};

Layouts& layouts() {
  static Layouts* l = new Layouts;  // never destroyed: renders may run while the process exits
  return *l;
}

size_t glyph_count(const std::shared_ptr<const LetteringLayout>& l) {
  return l ? l->glyphs.size() + 1 : 1;
}

// The visible distance rounded up, so that renders of one page at other sizes share a layout.
float rounded_visible(float visible) {
  if (!(visible > 0)) return 256;
  if (!(visible < 1e30f)) return 1e30f;
  return std::ceil(visible / 256) * 256;
}

}  // namespace

std::shared_ptr<const LetteringLayout> lettering_layout(const ComicElement& e, const FontSet& fonts,
                                                        float visible) {
  visible = rounded_visible(visible);
  ContentHash h;
  h.word(0x4C6179ull);  // "Lay"
  hash_value(h, e.text);
  hash_value(h, e.frame.origin.x);
  hash_value(h, e.frame.origin.y);
  hash_value(h, e.frame.size.width);
  hash_value(h, e.frame.size.height);
  hash_value(h, e.font_size);
  hash_value(h, e.line_height_multiplier);
  h.word(e.typography ? 1 : 0);
  if (e.typography) {
    hash_value(h, e.typography->font_name);
    hash_value(h, e.typography->vertical);
  }
  hash_value(h, visible);
  hash_font_set(h, fonts);
  const Digest key = h.digest();
  Layouts& l = layouts();
  {
    std::lock_guard guard(l.lock);
    for (auto it = l.kept.begin(); it != l.kept.end(); ++it)
      if (it->key == key) {
        l.kept.splice(l.kept.begin(), l.kept, it);
        return it->layout;
      }
  }
  std::shared_ptr<const LetteringLayout> made = lay_out(e, fonts, visible);
  std::lock_guard guard(l.lock);
  for (auto it = l.kept.begin(); it != l.kept.end(); ++it)
    if (it->key == key) return it->layout;  // laid out meanwhile by another thread
  l.kept.push_front({key, fonts, made});
  l.glyphs += glyph_count(made);
  while (l.kept.size() > 1 && (l.kept.size() > KEPT_LAYOUTS || l.glyphs > KEPT_GLYPHS)) {
    l.glyphs -= glyph_count(l.kept.back().layout);
    l.kept.pop_back();
  }
  return made;
}

uint64_t lettering_layout_runs() { return layout_runs.load(std::memory_order_relaxed); }

void clear_lettering_layouts() {
  Layouts& l = layouts();
  std::lock_guard guard(l.lock);
  l.kept.clear();
  l.glyphs = 0;
}

bool is_lettering_whitespace(char32_t ch) {
  return (ch >= 0x09 && ch <= 0x0D) || ch == 0x20 || ch == 0x85 || ch == 0xA0 || ch == 0x1680 ||
         (ch >= 0x2000 && ch <= 0x200A) || ch == 0x2028 || ch == 0x2029 || ch == 0x202F ||
         ch == 0x205F || ch == 0x3000;
}

char32_t vertical_form(char32_t ch) {
  for (const auto& f : VERTICAL_FORMS)
    if (f.from == ch) return f.to;
  return ch;
}

const Font& font_for_char(const FontSet& fonts, const Font& main_font, char32_t ch) {
  if (is_lettering_whitespace(ch) || main_font.glyph_index(ch) != 0) return main_font;
  for (const FontRef& f : fonts.cjk_fallbacks)
    if (f->glyph_index(ch) != 0) return *f;
  if (fonts.default_font->glyph_index(ch) != 0) return *fonts.default_font;
  return main_font;
}

float char_advance(const Font& font, char32_t ch, float size) {
  return size / font.height() * font.advance(font.glyph_index(ch));
}

std::vector<std::string> wrap_lettering_lines(std::string_view text, const FontSet& fonts,
                                              const Font& main_font, float size, float max_width) {
  CharMetrics metrics(fonts, main_font);
  Pieces pieces(text);
  std::vector<std::string> lines;
  for (Span s : wrap_spans(text, metrics, pieces, size, max_width, SIZE_MAX))
    lines.emplace_back(text.substr(s.begin, s.end - s.begin));
  return lines;
}

namespace {

// The distance from the frame's centre to the farthest corner of a raster of that many pixels,
// in page units, widened by the offset.
float visible_distance(const ComicElement& e, uint32_t width, uint32_t height, float s,
                       float offset_x, float offset_y) {
  if (!(s > 0)) return 0;
  const float cx = to_f32(e.frame.origin.x) + to_f32(e.frame.size.width) * 0.5f;
  const float cy = to_f32(e.frame.origin.y) + to_f32(e.frame.size.height) * 0.5f;
  const float pw = float(width) / s, ph = float(height) / s;
  const float dx = std::fmax(std::fabs(cx), std::fabs(pw - cx));
  const float dy = std::fmax(std::fabs(cy), std::fabs(ph - cy));
  return std::hypot(dx, dy) + (std::fabs(offset_x) + std::fabs(offset_y)) / s + 1;
}

}  // namespace

void draw_lettering(GlyphTarget target, const ComicElement& element, const FontSet& fonts,
                    float s, float offset_x, float offset_y) {
  if (trimmed_empty(element.text)) return;
  const float visible =
      visible_distance(element, target.width, target.height, s, offset_x, offset_y);
  const std::shared_ptr<const LetteringLayout> layout = lettering_layout(element, fonts, visible);
  if (!layout) return;
  const float x = to_f32(element.frame.origin.x);
  const float y = to_f32(element.frame.origin.y);
  const float w = to_f32(element.frame.size.width);
  const float h = to_f32(element.frame.size.height);
  const float degrees = to_f32(element.rotation_degrees);
  target.cx = (x + w * 0.5f) * s;
  target.cy = (y + h * 0.5f) * s;
  target.rotate = std::fabs(degrees) > 0.01f;
  const float angle = degrees * 0.017453292f;
  target.sin = std::sin(angle);
  target.cos = std::cos(angle);
  const float size = layout->size * s;
  for (const LetteringLayout::Glyph& g : layout->glyphs)
    draw_glyph_cached(target, *layout->fonts[g.font], g.ch, size, offset_x + g.x * s,
                      offset_y + g.y * s);
}

void draw_lettering(PagePixmap& pixmap, const ComicElement& element, const FontSet& fonts,
                    float scale, Rgba8 color, float offset_x, float offset_y) {
  if (pixmap.data.size() != size_t{pixmap.width} * pixmap.height * 4) return;
  GlyphTarget target{pixmap.data.data(), pixmap.width, pixmap.height, color};
  draw_lettering(target, element, fonts, scale, offset_x, offset_y);
}

bool lettering_reach(const ComicElement& element, const FontSet& fonts, float s, float offset_x,
                     float offset_y, uint32_t width, uint32_t height, PixelBounds& out) {
  if (trimmed_empty(element.text)) return false;
  const float visible = visible_distance(element, width, height, s, offset_x, offset_y);
  const std::shared_ptr<const LetteringLayout> layout = lettering_layout(element, fonts, visible);
  if (!layout || layout->glyphs.empty() || !(layout->x0 <= layout->x1)) return false;
  const double x0 = offset_x + double(layout->x0) * s, x1 = offset_x + double(layout->x1) * s;
  const double y0 = offset_y + double(layout->y0) * s, y1 = offset_y + double(layout->y1) * s;
  double bx0 = x0, bx1 = x1, by0 = y0, by1 = y1;
  const float degrees = to_f32(element.rotation_degrees);
  if (std::fabs(degrees) > 0.01f) {
    const float angle = degrees * 0.017453292f;
    const double sn = std::sin(angle), cs = std::cos(angle);
    const auto& fr = element.frame;
    const double cx = (to_f32(fr.origin.x) + to_f32(fr.size.width) * 0.5f) * double(s);
    const double cy = (to_f32(fr.origin.y) + to_f32(fr.size.height) * 0.5f) * double(s);
    bx0 = by0 = INFINITY, bx1 = by1 = -INFINITY;
    for (double px : {x0, x1})
      for (double py : {y0, y1}) {
        const double rx = cx + (px - cx) * cs - (py - cy) * sn;
        const double ry = cy + (px - cx) * sn + (py - cy) * cs;
        bx0 = std::min(bx0, rx), bx1 = std::max(bx1, rx);
        by0 = std::min(by0, ry), by1 = std::max(by1, ry);
      }
  }
  if (!std::isfinite(bx0) || !std::isfinite(bx1) || !std::isfinite(by0) || !std::isfinite(by1))
    return false;
  // Cells round outward, turned cells to the nearest pixel, turned pixels read between cells.
  auto clamp64 = [](double v) { return int64_t(std::clamp(v, -4.0e15, 4.0e15)); };
  out = {clamp64(std::floor(bx0) - 3), clamp64(std::floor(by0) - 3), clamp64(std::ceil(bx1) + 4),
         clamp64(std::ceil(by1) + 4)};
  return true;
}

bool text_overflows(const ComicElement& element, const FontSet& fonts) {
  if (trimmed_empty(element.text)) return false;
  const Font& main = main_font_of(element, fonts);
  CharMetrics metrics(fonts, main);
  Pieces pieces(element.text);
  const float size = clampf(to_f32(element.font_size), 8, 180);
  const float width = std::fmax(to_f32(element.frame.size.width) - 24, 20.0f);
  const float f = clampf(to_f32(element.line_height_multiplier), 0.8f, 2.2f);
  const float h = to_f32(element.frame.size.height);
  const float allowed = std::fmax(h - 20, 16.0f) * 1.15f;
  // Only as many lines as it takes to overflow (one more for the other order of rounding).
  const size_t enough = lines_over(allowed, size * f, MAX_LINES) + 1;
  const auto lines = wrap_spans(element.text, metrics, pieces, size, width, enough);
  return static_cast<float>(lines.size()) * size * f > allowed;
}

}  // namespace vx
