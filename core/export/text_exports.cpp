/*
 * Builds the SVG page and the script as strings in memory. page_svg() appends in paint order,
 * background, panels, visible layers, then elements, so what comes later covers what came before.
 * Its text from the records goes through xml_escape() and its numbers through svg_number(), except
 * stroke coordinates, which stroke_path() rounds to two decimals. script_text() writes plain text
 * and escapes nothing.
 */
#include "core/export/text_exports.h"

#include <charconv>

#include <fmt/format.h>

#include "core/model/unicode_text.h"

namespace vx {

// A single pass over the input, so the "&" of an entity just written is not escaped again. UTF-8
// bytes pass through unchanged. Apostrophes can stay because page_svg() puts its attributes in
// double quotes.
std::string xml_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// Kept generic so a float is converted at its own width: 0.7f gives 0.7, while the same value
// widened to double would give 0.699999988079071.
template <class F>
static std::string shortest_fixed(F v) {
  char buf[400];  // fixed notation of the largest double is 309 digits
  // The buffer also holds the longest fractions: 5e-324 takes 326 characters. No terminator is
  // written, so the string ends at res.ptr.
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
  return std::string(buf, res.ptr);
}

std::string svg_number(double v) { return shortest_fixed(v); }
std::string svg_number(float v) { return shortest_fixed(v); }

// Needs at least one point, as points[0] is read unchecked; page_svg() skips empty strokes first.
static std::string stroke_path(const std::vector<StrokePoint>& points) {
  std::string d = fmt::format("M {:.2f} {:.2f}", points[0].x, points[0].y);
  for (size_t i = 1; i < points.size(); ++i) d += fmt::format(" L {:.2f} {:.2f}", points[i].x, points[i].y);
  return d;
}

std::string page_svg(const ComicPage& page) {
  std::string w = svg_number(page.width), h = svg_number(page.height);
  std::string s = fmt::format("<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 {} {}\" width=\"{}\" height=\"{}\">\n",
                              w, h, w, h);
  s += fmt::format("  <rect x=\"0\" y=\"0\" width=\"{}\" height=\"{}\" fill=\"{}\"/>\n", w, h, xml_escape(page.background_hex));
  for (const auto& p : page.panels)
    s += fmt::format("  <rect x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" fill=\"{}\" stroke=\"{}\" stroke-width=\"{}\"/>\n",
                     svg_number(p.frame.origin.x), svg_number(p.frame.origin.y), svg_number(p.frame.size.width),
                     svg_number(p.frame.size.height), xml_escape(p.fill_hex), xml_escape(p.stroke_hex),
                     svg_number(p.stroke_width));
  for (const auto& layer : page.layers) {
    if (!layer.is_visible) continue;
    s += fmt::format("  <g id=\"{}\" opacity=\"{}\">\n", xml_escape(layer.name), svg_number(layer.opacity));
    for (const auto& st : layer.strokes) {
      // An eraser stroke has no counterpart here and would show up as a coloured line. A layer
      // whose strokes are all skipped still gets its empty group.
      if (st.points.empty() || st.tip == BrushTip::Eraser) continue;
      s += fmt::format("    <path d=\"{}\" fill=\"none\" stroke=\"{}\" stroke-width=\"{}\" stroke-linecap=\"round\" "
                       "stroke-linejoin=\"round\" opacity=\"{}\"/>\n",
                       stroke_path(st.points), xml_escape(st.color_hex), svg_number(st.size), svg_number(st.opacity));
    }
    s += "  </g>\n";
  }
  for (const auto& e : page.elements) {
    // The centre of the frame serves both the ellipse and the text, which is anchored by its
    // middle.
    std::string cx = svg_number(e.frame.origin.x + e.frame.size.width * 0.5);
    std::string cy = svg_number(e.frame.origin.y + e.frame.size.height * 0.5);
    // Only balloons get an outline; the text follows for each kind of element and so lies on top
    // of it.
    if (e.kind == ElementKind::Balloon)
      s += fmt::format("  <ellipse cx=\"{}\" cy=\"{}\" rx=\"{}\" ry=\"{}\" fill=\"{}\" stroke=\"{}\" stroke-width=\"2.5\"/>\n",
                       cx, cy, svg_number(e.frame.size.width * 0.5), svg_number(e.frame.size.height * 0.5),
                       xml_escape(e.fill_hex), xml_escape(e.stroke_hex));
    s += fmt::format("  <text x=\"{}\" y=\"{}\" font-size=\"{}\" text-anchor=\"middle\" dominant-baseline=\"middle\" "
                     "fill=\"{}\">{}</text>\n",
                     cx, cy, svg_number(e.font_size), xml_escape(e.text_hex), xml_escape(e.text));
  }
  s += "</svg>\n";
  return s;
}

static std::string_view beat_label(BeatType t) {
  switch (t) {
    case BeatType::Scene: return "SCENE";
    case BeatType::Panel: return "PANEL";
    case BeatType::Dialogue: return "DIALOGUE";
    case BeatType::Caption: return "CAPTION";
    case BeatType::SoundEffect: return "SFX";
  }
  // Reached only by a value outside the enumerators. Without a default case the compiler can warn
  // when a new BeatType has no label.
  return "";
}

std::string script_text(std::string_view title, const std::vector<ScriptBeat>& script) {
  std::string s = fmt::format("# {}\n\n", title);
  for (const auto& b : script) {
    // A missing speaker and one of blanks alone both end up empty, and the line then has no
    // "speaker:" part.
    std::string_view speaker = b.speaker ? trim_unicode(*b.speaker) : std::string_view();
    if (!speaker.empty()) s += fmt::format("[{}] {}: {}\n", beat_label(b.type), speaker, b.content);
    else s += fmt::format("[{}] {}\n", beat_label(b.type), b.content);
  }
  return s;
}

}  // namespace vx
