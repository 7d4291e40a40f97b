// bench/bench_books.h: the picture-heavy book the model benchmarks share.
#pragma once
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

}  // namespace vx::bench
