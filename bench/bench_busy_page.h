// bench/bench_busy_page.h: the busy page of the rendering benchmarks: 6 panels of every
// shape, 4 layers holding 300 strokes and 3 bucket fills, 8 balloons with CJK lettering.
#pragma once
#include <cmath>
#include <string>

#include "core/model/page.h"

namespace vx::bench {

inline constexpr int BUSY_PAGE_LAYERS = 4;

inline ComicPage make_busy_page() {
  ComicPage page = ComicPage::create(1);  // 768 x 1152, layers Sketch, Color, Inks
  page.layers.push_back(ComicLayer::create("Ink 4", LayerKind::Ink));
  page.paper_gradient = PaperGradient{"#F3ECD9", "#E4D8BC"};

  // Six panels, two columns of three, with every shape kind.
  const ComicPanelShape shapes[] = {ComicPanelShape::rectangle(), ComicPanelShape::rounded(18),
                                    ComicPanelShape::rectangle(), ComicPanelShape::oval(),
                                    ComicPanelShape::polygon({{0, 0}, {1, 0.1}, {1, 1}, {0, 0.9}}),
                                    ComicPanelShape::rectangle()};
  for (int i = 0; i < 6; ++i) {
    ComicPanel p = ComicPanel::create({{36.0 + (i % 2) * 354, 36.0 + (i / 2) * 364}, {342, 352}},
                                      shapes[i]);
    p.double_border = i == 2;
    p.pattern_fill = i == 1 ? PanelPattern::Halftone : i == 5 ? PanelPattern::Gradient
                                                              : PanelPattern::None;
    page.panels.push_back(p);
  }
  page.clips_ink = true;

  // 300 strokes over the four layers: wandering lines of 24 points each.
  const BrushTip tips[] = {BrushTip::Pencil, BrushTip::Marker, BrushTip::Pen, BrushTip::Fountain};
  for (int k = 0; k < 300; ++k) {
    VectorStroke s;
    s.id = Uuid::create();
    s.tip = tips[k % BUSY_PAGE_LAYERS];
    s.color_hex = k % 3 ? "#17263C" : "#A03020";
    s.size = 2.0f + float(k % 5);
    s.opacity = 0.9f;
    s.taper = 0.45f;
    const float x0 = float(40 + (k * 97) % 680), y0 = float(40 + (k * 61) % 1060);
    for (int j = 0; j < 24; ++j)
      s.points.push_back({x0 + j * 3.0f, y0 + 14.0f * std::sin(j * 0.4f + k), 0.6f + 0.02f * j});
    page.layers[k % BUSY_PAGE_LAYERS].strokes.push_back(std::move(s));
  }
  // Three bucket fills on the colour layer, bounded by the panel borders and the inks.
  for (int i = 0; i < 3; ++i) {
    ColorPatch patch;
    patch.id = Uuid::create();
    patch.seed_x = 60 + i * 354;
    patch.seed_y = 60 + (i % 2) * 364;
    patch.hex = i == 0 ? "#F2C98A" : i == 1 ? "#9CC5E8" : "#B8D8A8";
    patch.threshold = 0.2f;
    page.layers[1].patches.push_back(patch);
  }

  // Eight balloons of every shape, with CJK lettering, two of them joined.
  const BalloonShape balloon_shapes[] = {BalloonShape::Oval,       BalloonShape::Rounded,
                                         BalloonShape::SpikyBurst, BalloonShape::CurvyBurst,
                                         BalloonShape::Wavy,       BalloonShape::ArrowCallout};
  const char* texts[] = {"今日はいい天気ですね！", "我们走吧，快点！", "바다로 가자",
                         "Wait for me — 待って！"};
  Uuid join = Uuid::create();
  for (int i = 0; i < 8; ++i) {
    ComicElement e =
        ComicElement::create(ElementKind::Balloon, 200.0 + (i % 2) * 360, 120.0 + (i / 2) * 260);
    e.balloon_shape = balloon_shapes[i % 6];
    e.text = texts[i % 4];
    if (i == 3) e.typography->vertical = true;
    if (i < 2) e.join_id = join;
    page.elements.push_back(e);
  }
  return page;
}

// 60 lettering elements, two captions to a balloon, and 400 strokes on the top layer: the
// crowded page of the canvas, inspector and start-up benchmarks.
inline void crowd_page(ComicPage& page) {
  for (int i = 0; i < 60; ++i) {
    ComicElement e = ComicElement::create(i % 3 ? ElementKind::Balloon : ElementKind::Caption,
                                          60 + (i % 6) * 120, 80 + (i / 6) * 100);
    e.text = "Lettering line " + std::to_string(i) + ", long enough to wrap twice inside its frame.";
    page.elements.push_back(std::move(e));
  }
  for (int s = 0; s < 400; ++s) {
    VectorStroke stroke;
    stroke.id = Uuid::create();
    stroke.size = 4;
    for (int p = 0; p < 40; ++p)
      stroke.points.push_back({float(20 + s % 700 + p), float(40 + s * 2.5f + (p % 7)), 1.0f});
    page.layers.back().strokes.push_back(std::move(stroke));
  }
}

}  // namespace vx::bench
