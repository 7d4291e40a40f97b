#include "core/export/lettering.h"

#include <algorithm>
#include <cmath>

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

// A character with the font that letters it and its advance in that font's units.
struct LetterChar {
  char32_t ch;
  const Font* font;
  float advance;  // font units
};

std::u32string decode(std::string_view text) {
  std::u32string chars;
  chars.reserve(text.size());
  for (size_t i = 0; i < text.size();) chars += next_utf8_char(text, i);
  return chars;
}

std::vector<LetterChar> measure(std::u32string_view chars, const FontSet& fonts, const Font& main) {
  std::vector<LetterChar> out;
  out.reserve(chars.size());
  for (char32_t ch : chars) {
    const Font& f = font_for_char(fonts, main, ch);
    out.push_back({ch, &f, f.advance(f.glyph_index(ch))});
  }
  return out;
}

float advance_at(const LetterChar& c, float size) { return size / c.font->height() * c.advance; }

bool trimmed_empty(std::string_view text) {
  for (size_t i = 0; i < text.size();)
    if (!is_lettering_whitespace(next_utf8_char(text, i))) return false;
  return true;
}

struct Span {
  size_t begin, end;  // indices into the measured characters
};

// Lines of the measured text as spans; widths are summed character by character from each
// line's start, as the drawing sums them.
std::vector<Span> wrap_spans(const std::vector<LetterChar>& chars, float size, float max_width) {
  std::vector<Span> lines;
  auto ws = [&](size_t i) { return is_lettering_whitespace(chars[i].ch); };
  auto trim_end = [&](size_t begin, size_t end) {
    while (end > begin && ws(end - 1)) --end;
    return end;
  };
  std::vector<float> prefix;  // prefix[i]: width of chars[cur_begin, cur_begin + i)
  size_t pos = 0;
  const size_t n = chars.size();
  bool at_end = n == 0;  // an empty text has no hard line
  while (!at_end) {
    size_t line_end = pos;
    while (line_end < n && chars[line_end].ch != U'\n') ++line_end;
    size_t content_end = line_end;
    if (line_end < n && content_end > pos && chars[content_end - 1].ch == U'\r') --content_end;
    const bool hard_line_empty = content_end == pos;

    size_t cur_begin = pos, cur_end = pos;
    // End of current with its trailing whitespace removed, kept as pieces are added: trimming
    // afresh for every piece would walk back over a long run of spaces again and again.
    size_t cur_trimmed = pos;
    prefix.assign(1, 0.0f);
    auto extend_prefix = [&](size_t to) {
      for (size_t i = cur_begin + prefix.size() - 1; i < to; ++i)
        prefix.push_back(prefix.back() + advance_at(chars[i], size));
    };
    size_t piece_begin = pos;
    while (piece_begin < content_end) {
      size_t piece_end = piece_begin;
      while (piece_end < content_end && !is_break_char(chars[piece_end].ch)) ++piece_end;
      if (piece_end < content_end) ++piece_end;  // the break character ends its piece
      // Only a piece's last character can be whitespace, so this is at most one step.
      const size_t piece_trimmed = trim_end(piece_begin, piece_end);
      if (cur_begin == cur_end) {
        cur_end = piece_end;
        if (piece_trimmed > piece_begin) cur_trimmed = piece_trimmed;
      } else {
        extend_prefix(piece_end);
        const size_t joined_trimmed = piece_trimmed > piece_begin ? piece_trimmed : cur_trimmed;
        const float width = prefix[joined_trimmed - cur_begin];
        if (width > max_width) {
          lines.push_back({cur_begin, cur_trimmed});
          size_t start = piece_begin;
          while (start < piece_end && ws(start)) ++start;
          cur_begin = start;
          cur_end = piece_end;
          cur_trimmed = std::max(piece_trimmed, start);
          prefix.assign(1, 0.0f);
        } else {
          cur_end = piece_end;
          cur_trimmed = joined_trimmed;
        }
      }
      piece_begin = piece_end;
    }
    if (!(cur_begin == cur_end && !hard_line_empty)) lines.push_back({cur_begin, cur_trimmed});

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

float span_width(const std::vector<LetterChar>& chars, Span s, float size) {
  float w = 0;
  for (size_t i = s.begin; i < s.end; ++i) w += advance_at(chars[i], size);
  return w;
}

const Font& main_font_of(const ComicElement& e, const FontSet& fonts) {
  std::optional<std::string_view> name;
  if (e.typography) name = e.typography->font_name;
  return fonts.font_for(name, e.text);
}

}  // namespace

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
  auto chars = measure(decode(text), fonts, main_font);
  std::vector<std::string> lines;
  for (Span s : wrap_spans(chars, size, max_width)) {
    std::string& line = lines.emplace_back();
    for (size_t i = s.begin; i < s.end; ++i) append_utf8(line, chars[i].ch);
  }
  return lines;
}

void draw_lettering(GlyphTarget target, const ComicElement& element, const FontSet& fonts,
                    float s, float offset_x, float offset_y) {
  if (trimmed_empty(element.text)) return;
  const Font& main = main_font_of(element, fonts);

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
  const float left = offset_x + (x + 12) * s;
  const float top = offset_y + (y + 10) * s;
  const float ww = std::fmax(w - 24, 20.0f) * s;
  const float ah = std::fmax(h - 20, 16.0f) * s;
  const float f = clampf(to_f32(element.line_height_multiplier), 0.8f, 2.2f);
  const float p = to_f32(element.font_size) * s;

  std::u32string chars = decode(element.text);
  if (element.typography && element.typography->vertical) {
    const float t = clampf(p, 9, 140);
    const float step = f * t;
    const float cap = std::floor(ah / step);
    const size_t m = cap >= 1 ? (cap < 1e9f ? static_cast<size_t>(cap) : size_t{1000000000}) : 1;
    std::vector<std::u32string> columns(1);
    for (char32_t ch : chars) {
      if (ch == U'\n') {
        columns.emplace_back();
        continue;
      }
      if (columns.back().size() >= m) columns.emplace_back();
      columns.back() += vertical_form(ch);
    }
    const float pitch = 1.24f * t;
    const float right = left + std::fmin((static_cast<float>(columns.size()) * pitch + ww) * 0.5f, ww);
    for (size_t c = 0; c < columns.size(); ++c) {
      const float gx = right - (static_cast<float>(c) + 0.88f) * pitch;
      const float k = static_cast<float>(columns[c].size());
      float baseline = top + std::fmax((ah - k * step) * 0.5f, 0.0f) + 0.85f * t;
      for (char32_t ch : columns[c]) {
        draw_glyph_cached(target, font_for_char(fonts, main, ch), ch, t, gx, baseline);
        baseline += step;
      }
    }
    return;
  }

  const auto measured = measure(chars, fonts, main);
  float g = clampf(p, 8, 180);
  std::vector<Span> lines;
  float lh = 0;
  for (;;) {
    lines = wrap_spans(measured, g, ww);
    lh = f * g;
    if (g <= 8 || static_cast<float>(lines.size()) * lh <= ah) break;
    g = std::fmax(0.9f * g, 7.5f);
  }
  const float y0 = top + std::fmax((ah - static_cast<float>(lines.size()) * lh) * 0.5f, 0.0f) +
                   g * static_cast<float>(main.ascent()) / main.height();
  for (size_t j = 0; j < lines.size(); ++j) {
    const float width = span_width(measured, lines[j], g);
    float pen = left + std::fmax((ww - width) * 0.5f, 0.0f);
    const float baseline = y0 + static_cast<float>(j) * lh;
    for (size_t i = lines[j].begin; i < lines[j].end; ++i) {
      const LetterChar& c = measured[i];
      draw_glyph_cached(target, *c.font, c.ch, g, pen, baseline);
      pen += advance_at(c, g);
    }
  }
}

void draw_lettering(PagePixmap& pixmap, const ComicElement& element, const FontSet& fonts,
                    float scale, Rgba8 color, float offset_x, float offset_y) {
  if (pixmap.data.size() != size_t{pixmap.width} * pixmap.height * 4) return;
  GlyphTarget target{pixmap.data.data(), pixmap.width, pixmap.height, color};
  draw_lettering(target, element, fonts, scale, offset_x, offset_y);
}

bool text_overflows(const ComicElement& element, const FontSet& fonts) {
  if (trimmed_empty(element.text)) return false;
  const Font& main = main_font_of(element, fonts);
  const float size = clampf(to_f32(element.font_size), 8, 180);
  const float width = std::fmax(to_f32(element.frame.size.width) - 24, 20.0f);
  const auto measured = measure(decode(element.text), fonts, main);
  const auto lines = wrap_spans(measured, size, width);
  const float f = clampf(to_f32(element.line_height_multiplier), 0.8f, 2.2f);
  const float h = to_f32(element.frame.size.height);
  return static_cast<float>(lines.size()) * size * f > std::fmax(h - 20, 16.0f) * 1.15f;
}

}  // namespace vx
