// bench/bench_books.h: the picture-heavy and the stroke-heavy book the model benchmarks share.
#pragma once
#include <algorithm>
#include <string>
#include <vector>

#include "core/model/project.h"

namespace vx::bench {

inline constexpr size_t HEAVY_BOOK_PAGES = 24;
inline constexpr size_t HEAVY_BOOK_PICTURE_BYTES = 50u << 20;  // over the whole book

// 24 pages whose pictures (placed pictures, layer pictures and reference pictures) hold 50 MB
// of base64 text between them, with panels, strokes and balloons on every page.
inline ComicProject make_heavy_book() {
  ComicProject book = ComicProject::create("Bench");
  book.pages.clear();
  const size_t per_page = HEAVY_BOOK_PICTURE_BYTES / HEAVY_BOOK_PAGES, quarter = per_page / 4;
  for (size_t i = 0; i < HEAVY_BOOK_PAGES; ++i) {
    ComicPage p = ComicPage::create(i + 1);
    for (int k = 0; k < 6; ++k)
      p.panels.push_back(ComicPanel::create({{k * 10.0, 0}, {100, 100}}, ComicPanelShape::rectangle()));
    for (int k = 0; k < 2; ++k) {
      ComicPlacedImage img;
      img.id = Uuid::create();
      img.data_b64 = SharedText(std::string(quarter, static_cast<char>('A' + k)));
      p.placed_images.push_back(img);
    }
    p.layers[0].drawing_png_b64 = SharedText(std::string(quarter, 'C'));
    p.reference_guide.image_b64 = SharedText(std::string(per_page - 3 * quarter, 'D'));
    for (auto& layer : p.layers)
      for (int s = 0; s < 20; ++s)
        layer.strokes.push_back({Uuid::create(), BrushTip::Pen, "#17263C", 4, 1, 0.4f,
                                 std::vector<StrokePoint>(64, {1.5f, 2.25f, 0.7f})});
    for (int e = 0; e < 8; ++e) p.elements.push_back(ComicElement::create(ElementKind::Balloon, 100, 100));
    book.pages.push_back(std::move(p));
  }
  return book;
}

inline constexpr size_t STROKE_BOOK_POINTS_PER_STROKE = 180;

// 24 pages drawn by hand: 3.1 million points over three layers a page (300 sketch, 300 ink and
// 120 colour strokes of 180 points), as recorded pointer positions are, with no pictures.
inline ComicProject make_stroke_book() {
  ComicProject book = ComicProject::create("Strokes");
  book.pages.clear();
  const size_t strokes_per_layer[3] = {300, 300, 120};
  uint32_t seed = 12345;
  auto next = [&] {
    seed = seed * 1664525u + 1013904223u;
    return float(seed >> 8) / float(1u << 24);
  };
  for (size_t i = 0; i < HEAVY_BOOK_PAGES; ++i) {
    ComicPage p = ComicPage::create(i + 1);
    for (size_t l = 0; l < 3; ++l) {
      std::vector<VectorStroke> strokes;
      strokes.reserve(strokes_per_layer[l]);
      for (size_t s = 0; s < strokes_per_layer[l]; ++s) {
        VectorStroke stroke{Uuid::create(), BrushTip::Pen, "#17263C", 4.5f, 1, 0.45f, {}};
        std::vector<StrokePoint> points(STROKE_BOOK_POINTS_PER_STROKE);
        float x = 40 + 500 * next(), y = 40 + 760 * next(), pressure = 0.5f + 0.5f * next();
        for (StrokePoint& pt : points) {
          x += next() * 3 - 1.5f;
          y += next() * 3 - 1.5f;
          pressure = std::clamp(pressure + next() * 0.1f - 0.05f, 0.05f, 1.0f);
          pt = {x, y, pressure};
        }
        stroke.points = std::move(points);
        strokes.push_back(std::move(stroke));
      }
      p.layers[l].strokes = std::move(strokes);
    }
    book.pages.push_back(std::move(p));
  }
  return book;
}

}  // namespace vx::bench
