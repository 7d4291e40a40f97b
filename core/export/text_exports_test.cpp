/*
 * Compares whole output strings, so spacing, attribute order and number format are all pinned.
 * make_page() supplies a page with items that must appear beside items that must be left out; the
 * script test does the same for present, blank and absent speakers.
 */
#include "core/export/text_exports.h"

#include <gtest/gtest.h>

namespace vx {
namespace {

ComicPage make_page() {
  ComicPage p;
  p.width = 612;
  p.height = 792;
  p.background_hex = "#F3ECD9";
  ComicPanel panel;
  panel.frame = {{10, 20}, {100.5, 50}};
  panel.fill_hex = "#FFFFFF";
  panel.stroke_hex = "#17263C";
  panel.stroke_width = 3;
  p.panels.push_back(panel);
  ComicLayer ink;
  ink.name = "Ink & Line";
  ink.opacity = 0.5;
  VectorStroke st;
  st.color_hex = "#000000";
  st.size = 4.5f;
  st.opacity = 1;
  // These coordinates are exact in binary, so two decimals print them without rounding: 30.50 and
  // 40.25.
  st.points = {{10, 20, 1}, {30.5f, 40.25f, 1}};
  ink.strokes.push_back(st);
  VectorStroke empty = st;
  // The empty stroke and the eraser stroke below must leave no trace: the expected group holds a
  // single path.
  empty.points.clear();
  ink.strokes.push_back(empty);
  VectorStroke eraser = st;
  eraser.tip = BrushTip::Eraser;
  ink.strokes.push_back(eraser);
  p.layers.push_back(ink);
  // Copied once ink is complete, so it holds a drawable stroke and only is_visible keeps it out.
  ComicLayer hidden = ink;
  hidden.is_visible = false;
  p.layers.push_back(hidden);
  ComicElement balloon;
  balloon.kind = ElementKind::Balloon;
  // Gives the centre 100 + 220 / 2 = 210 and 100 + 116 / 2 = 158, with radii 110 and 58. The
  // element's colours are not set, so the expected ones are its defaults.
  balloon.frame = {{100, 100}, {220, 116}};
  balloon.text = "a < b";
  balloon.font_size = 20;
  p.elements.push_back(balloon);
  // Same frame as the balloon, so its text lands on the same point, but no second ellipse may
  // appear.
  ComicElement caption = balloon;
  caption.kind = ElementKind::Caption;
  caption.text = "Meanwhile...";
  p.elements.push_back(caption);
  return p;
}

TEST(SvgExport, PageDocument) {
  EXPECT_EQ(page_svg(make_page()),
            "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 612 792\" width=\"612\" height=\"792\">\n"
            "  <rect x=\"0\" y=\"0\" width=\"612\" height=\"792\" fill=\"#F3ECD9\"/>\n"
            "  <rect x=\"10\" y=\"20\" width=\"100.5\" height=\"50\" fill=\"#FFFFFF\" stroke=\"#17263C\" stroke-width=\"3\"/>\n"
            "  <g id=\"Ink &amp; Line\" opacity=\"0.5\">\n"
            "    <path d=\"M 10.00 20.00 L 30.50 40.25\" fill=\"none\" stroke=\"#000000\" stroke-width=\"4.5\" "
            "stroke-linecap=\"round\" stroke-linejoin=\"round\" opacity=\"1\"/>\n"
            "  </g>\n"
            "  <ellipse cx=\"210\" cy=\"158\" rx=\"110\" ry=\"58\" fill=\"#FFFFFF\" stroke=\"#17263C\" stroke-width=\"2.5\"/>\n"
            "  <text x=\"210\" y=\"158\" font-size=\"20\" text-anchor=\"middle\" dominant-baseline=\"middle\" "
            "fill=\"#17263C\">a &lt; b</text>\n"
            "  <text x=\"210\" y=\"158\" font-size=\"20\" text-anchor=\"middle\" dominant-baseline=\"middle\" "
            "fill=\"#17263C\">Meanwhile...</text>\n"
            "</svg>\n");
}

TEST(SvgExport, NumbersAndEscapes) {
  EXPECT_EQ(svg_number(612.0), "612");
  EXPECT_EQ(svg_number(0.5), "0.5");
  EXPECT_EQ(svg_number(-3.0), "-3");
  EXPECT_EQ(svg_number(18.75f), "18.75");
  // Must pick the float overload; a detour through double would print more digits.
  EXPECT_EQ(svg_number(0.7f), "0.7");
  EXPECT_EQ(xml_escape("a&b<c>d\"e'f"), "a&amp;b&lt;c&gt;d&quot;e'f");
}

TEST(ScriptTextExport, Lines) {
  std::vector<ScriptBeat> beats(4);
  beats[0].type = BeatType::Dialogue;
  beats[0].speaker = " Mira ";
  beats[0].content = "Hello";
  beats[1].type = BeatType::Dialogue;
  // Blanks alone must read like no speaker at all, without a stray colon.
  beats[1].speaker = "   ";
  beats[1].content = "Hello";
  beats[2].type = BeatType::SoundEffect;
  beats[2].content = "BOOM";
  beats[3].type = BeatType::Scene;
  beats[3].content = "Harbor, dawn";
  EXPECT_EQ(script_text("Aerolark", beats),
            "# Aerolark\n\n[DIALOGUE] Mira: Hello\n[DIALOGUE] Hello\n[SFX] BOOM\n[SCENE] Harbor, dawn\n");
  // The space after "#" stays even with an empty title.
  EXPECT_EQ(script_text("", {}), "# \n\n");
}

}  // namespace
}  // namespace vx
