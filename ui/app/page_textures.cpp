// EditorApp's texture caches: page composites by revision, balloon catalogue pictures.
#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "core/export/balloon_assets.h"
#include "core/export/decode_image.h"
#include "core/export/page_renderer.h"
#include "ui/app/editor_app.h"
#include "ui/app/picture_scaling.h"

namespace vx {

// Pages are shown from 72-dpi rasters. A page so large that its raster would pass the
// texture limit is rendered at the dpi that fits instead: the canvas stretches it anyway, and
// otherwise every change would cost a raster of gigabytes that the device then refuses.
uint32_t canvas_page_dpi(const ComicPage& page, uint32_t max_side) {
  PageRasterSize size = page_raster_size(page, 72);
  uint32_t longest = std::max(size.width, size.height);
  if (max_side == 0 || longest <= max_side) return 72;
  return std::max<uint32_t>(1, static_cast<uint32_t>(uint64_t(72) * max_side / longest));
}

std::optional<Texture> EditorApp::page_texture(size_t page_index) {
  if (page_index >= project.pages.size()) return std::nullopt;
  const ComicPage& page = project.pages[page_index];
  auto rev_it = page_revisions.find(page.id);
  uint64_t revision = rev_it == page_revisions.end() ? 0 : rev_it->second;
  auto cached = page_textures.find(page.id);
  if (cached != page_textures.end() && cached->second.revision == revision) {
    if (cached->second.texture) return cached->second.texture;
    return std::nullopt;  // the device refused this revision: not tried on every frame
  }
  if (!page_renderer) return std::nullopt;
  auto pixmap = page_renderer(page, canvas_page_dpi(page, textures.max_side), font_set, false);
  if (!pixmap) return std::nullopt;  // tried again on the next request
  std::vector<uint8_t> straight = unpremultiply_rgba(pixmap->data);
  Texture tex = upload_texture(textures, fmt::format("page_comp_{}_{}", page.id.to_string(), revision),
                               pixmap->width, pixmap->height, straight);
  page_textures[page.id] = CachedTexture{revision, tex};
  if (!tex) return std::nullopt;
  return tex;
}

std::optional<Texture> EditorApp::bubble_texture(std::string_view asset_id) {
  if (auto it = bubble_textures.find(asset_id); it != bubble_textures.end()) return it->second;
  const BalloonAsset* asset = find_balloon_asset(asset_id);
  if (!asset) return std::nullopt;
  auto img = decode_picture_bytes(asset->png);
  if (!img || !img->width || !img->height) return std::nullopt;
  auto [w, h] = fit_within(img->width, img->height, 140, 100);
  DecodedImage small = scale_area_average(*img, w, h);
  Texture tex = upload_texture(textures, fmt::format("bubble_{}", asset_id), small.width, small.height,
                               small.pixels);
  if (!tex) return std::nullopt;
  bubble_textures.emplace(std::string(asset_id), tex);
  return tex;
}

void EditorApp::clear_page_caches() {
  page_textures.clear();
  thumbnail_textures.clear();
}

}  // namespace vx
