/*
 * Builds, copies and bounds pages. duplicate_page and duplicate_layer check the index, finish the
 * copy as a local value and then insert it just after the source, so the source is read before the
 * vector can move its contents. A page keeps its sizes as stored, and bounded_page_size limits
 * them on the way out.
 */
#include "core/model/page.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include <fmt/format.h>

namespace vx {

ComicPage ComicPage::create(uint64_t number) {
  ComicPage p;
  p.id = Uuid::create();
  p.name = fmt::format("Page {}", number);
  p.width = 768;
  p.height = 1152;
  p.layers.push_back(ComicLayer::create("Sketch", LayerKind::Sketch));
  p.layers.push_back(ComicLayer::create("Color", LayerKind::Color));
  p.layers.push_back(ComicLayer::create("Inks", LayerKind::Ink));
  return p;
}

namespace {
struct UuidHash {
  size_t operator()(const Uuid& u) const {
    uint64_t h = 0;
    // Overflow wraps, as the type is unsigned. The order of the bytes counts: 1, 2 after leading
    // zeros give 133, while 2, 1 give 263.
    for (uint8_t b : u.bytes) h = h * 131 + b;
    return h;
  }
};
}  // namespace

ComicPage ComicPage::duplicate() const {
  ComicPage copy = *this;  // picture buffers are shared; they are replaced, never changed
  copy.id = Uuid::create();
  copy.name += " Copy";
  std::unordered_map<Uuid, Uuid, UuidHash> new_panel_id;
  // Panels go before pictures, because the picture loop looks up the old panel ids in the map
  // filled here.
  for (auto& panel : copy.panels) {
    Uuid fresh = Uuid::create();
    new_panel_id.emplace(panel.id, fresh);  // the first of equal ids wins, as lookups do
    panel.id = fresh;
  }
  for (auto& img : copy.placed_images) {
    img.id = Uuid::create();
    if (img.panel_id) {
      auto it = new_panel_id.find(*img.panel_id);
      if (it != new_panel_id.end()) img.panel_id = it->second;
      else img.panel_id.reset();
    }
  }
  for (auto& layer : copy.layers) layer.id = Uuid::create();
  for (auto& element : copy.elements) element.id = Uuid::create();
  return copy;
}

size_t add_layer(ComicPage& page, LayerKind kind) {
  // The size is read before the push, so a page with 3 layers names the new one with 4.
  page.layers.push_back(
      ComicLayer::create(fmt::format("{} {}", layer_kind_label(kind), page.layers.size() + 1), kind));
  return page.layers.size() - 1;
}

std::optional<size_t> duplicate_layer(ComicPage& page, size_t index) {
  if (index >= page.layers.size()) return std::nullopt;
  ComicLayer copy = page.layers[index].duplicate();
  page.layers.insert(page.layers.begin() + static_cast<std::ptrdiff_t>(index) + 1, std::move(copy));
  return index + 1;
}

std::optional<size_t> duplicate_page(std::vector<ComicPage>& pages, size_t index) {
  if (index >= pages.size()) return std::nullopt;
  ComicPage copy = pages[index].duplicate();
  pages.insert(pages.begin() + static_cast<std::ptrdiff_t>(index) + 1, std::move(copy));
  return index + 1;
}

static double bounded_side(double v, double fallback) {
  // Comparisons with not-a-number are false, so std::clamp would hand it through; infinity does
  // clamp.
  if (std::isnan(v)) return fallback;
  return std::clamp(v, 1.0, MAX_PAGE_UNITS);
}

CanvasSize bounded_page_size(const ComicPage& page) {
  return {bounded_side(page.width, 768), bounded_side(page.height, 1152)};
}

}  // namespace vx
