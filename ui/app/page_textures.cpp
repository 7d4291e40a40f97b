// EditorApp's texture caches: page composites by revision, balloon catalogue pictures.
#include <cmath>

#include <fmt/format.h>

#include "core/export/balloon_assets.h"
#include "core/export/decode_image.h"
#include "ui/app/editor_app.h"
#include "ui/app/picture_scaling.h"

namespace vx {

std::optional<Texture> EditorApp::page_texture(size_t page_index) {
  if (page_index >= project.pages.size()) return std::nullopt;
  const ComicPage& page = project.pages[page_index];
  auto rev_it = page_revisions.find(page.id);
  uint64_t revision = rev_it == page_revisions.end() ? 0 : rev_it->second;
  auto cached = page_textures.find(page.id);
  if (cached != page_textures.end() && cached->second.revision == revision && cached->second.texture)
    return cached->second.texture;
  if (!page_renderer) return std::nullopt;
  auto pixmap = page_renderer(page, 72, font_set, false);
  if (!pixmap) return std::nullopt;  // tried again on the next request
  std::vector<uint8_t> straight = unpremultiply_rgba(pixmap->data);
  Texture tex = upload_texture(textures, fmt::format("page_comp_{}_{}", page.id.to_string(), revision),
                               pixmap->width, pixmap->height, straight);
  if (!tex) return std::nullopt;
  page_textures[page.id] = CachedTexture{revision, tex};
  return tex;
}

std::optional<Texture> EditorApp::bubble_texture(std::string_view asset_id) {
  if (auto it = bubble_textures.find(asset_id); it != bubble_textures.end()) return it->second;
  const BalloonAsset* asset = find_balloon_asset(asset_id);
  if (!asset) return std::nullopt;
  auto img = decode_image_bytes(asset->png);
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
