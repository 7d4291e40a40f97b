// What export_project draws with: the page renderer and, for the layered PSD, its pieces.
#include "core/drawing/render_layer.h"
#include "core/export/element_renderer.h"
#include "core/export/export.h"
#include "core/export/page_renderer.h"
#include "core/export/place_image.h"

namespace vx {

// The fonts are held by pointer in the closures that draw text, so the FontSet must outlive the
// returned ExportRenderers.
ExportRenderers page_renderers(const FontSet& fonts) {
  ExportRenderers r;
  const FontSet* f = &fonts;
  r.page = [f](const ComicPage& page, uint32_t dpi, bool transparent) {
    return render_page(page, dpi, *f, transparent);
  };
  r.panel_crop = [f](const ComicPage& page, const Uuid& panel, uint32_t dpi, bool transparent) {
    return render_panel_crop(page, panel, dpi, *f, transparent);
  };
  // The picture's rectangle is the whole raster, drawn after the paper, so it lies over the paper
  // colour. A failed allocation is returned before anything is drawn.
  r.paper = [](const ComicPage& page, float s, uint32_t w, uint32_t h) {
    auto raster = PagePixmap::create(w, h);
    if (!raster) return raster;
    paint_paper(*raster, page, s);
    if (page.background_image) {
      std::string_view bytes = page.background_image->view();
      draw_image_in_rect(*raster, {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, 0, 0,
                         static_cast<float>(w), static_cast<float>(h), 1, nullptr, 1, 0, 0);
    }
    return raster;
  };
  // k is used unchecked and must index page.layers. A fill source is rendered only for a layer
  // with patches, from its first patch; it stays in this scope because render_layer gets a bare
  // pointer to it.
  r.drawing_layer = [](const ComicPage& page, size_t k, float s, uint32_t w, uint32_t h) {
    const ComicLayer& layer = page.layers[k];
    std::optional<PagePixmap> source;
    if (!layer.patches.empty()) source = render_fill_source(page, k, layer.patches.front().fill_source, w, h, s);
    return render_layer(layer, page.width, page.height, s, source ? &*source : nullptr);
  };
  // Elements are drawn in stored order, so later ones land over earlier ones.
  r.lettering = [f](const ComicPage& page, float s, uint32_t w, uint32_t h) {
    auto raster = PagePixmap::create(w, h);
    if (!raster) return raster;
    for (const auto& e : page.elements) render_element(*raster, e, s, *f);
    return raster;
  };
  return r;
}

// The renderers are a temporary that lasts until the inner call returns.
Result<ExportResult> export_project(const ComicProject& project, const ExportRequest& request, const FontSet& fonts) {
  return export_project(project, request, page_renderers(fonts));
}

}  // namespace vx
