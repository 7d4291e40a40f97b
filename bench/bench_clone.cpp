// Cloning a book for undo or a worker: picture text is shared, so a clone should cost far
// less than copying the picture bytes once.
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/model/page.h"

namespace {

constexpr size_t PAGES = 24;
constexpr size_t PICTURE_BYTES = 50u << 20;  // over the whole book

// 24 full pages whose pictures (placed pictures, layer pictures, reference pictures and the
// background) hold 50 MB of base64 text between them, with some strokes on every page.
std::vector<vx::ComicPage> make_book() {
  const size_t per_page = PICTURE_BYTES / PAGES, quarter = per_page / 4;
  std::vector<vx::ComicPage> book;
  for (size_t i = 0; i < PAGES; ++i) {
    vx::ComicPage p = vx::ComicPage::create(i + 1);
    for (int k = 0; k < 6; ++k)
      p.panels.push_back(vx::ComicPanel::create({{k * 10.0, 0}, {100, 100}}, vx::ComicPanelShape::rectangle()));
    for (int k = 0; k < 2; ++k) {
      vx::ComicPlacedImage img;
      img.id = vx::Uuid::create();
      img.data_b64 = vx::SharedText(std::string(quarter, 'A' + k));
      p.placed_images.push_back(img);
    }
    p.layers[0].drawing_png_b64 = vx::SharedText(std::string(quarter, 'C'));
    p.reference_guide.image_b64 = vx::SharedText(std::string(per_page - 3 * quarter, 'D'));
    for (auto& layer : p.layers)
      for (int s = 0; s < 20; ++s)
        layer.strokes.push_back({vx::Uuid::create(), vx::BrushTip::Pen, "#17263C", 4, 1, 0.4f,
                                 std::vector<vx::StrokePoint>(64, {1, 2, 1})});
    for (int e = 0; e < 8; ++e) p.elements.push_back(vx::ComicElement::create(vx::ElementKind::Balloon, 100, 100));
    book.push_back(std::move(p));
  }
  return book;
}

void BM_CloneBook(benchmark::State& state) {
  const auto book = make_book();
  for (auto _ : state) {
    auto copy = book;
    benchmark::DoNotOptimize(copy.data());
  }
}
BENCHMARK(BM_CloneBook)->Unit(benchmark::kMicrosecond);

void BM_CopyPictureBytesOnce(benchmark::State& state) {
  std::vector<char> from(PICTURE_BYTES, 'A'), to(PICTURE_BYTES);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), PICTURE_BYTES);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * PICTURE_BYTES));
}
BENCHMARK(BM_CopyPictureBytesOnce)->Unit(benchmark::kMicrosecond);

}  // namespace
