// EditorApp's texture caches: page composites by revision, balloon catalogue pictures.
#include <algorithm>
#include <cmath>
#include <set>

#include <fmt/format.h>

#include "core/export/balloon_assets.h"
#include "core/export/decode_image.h"
#include "core/export/page_renderer.h"
#include "ui/app/page_renders.h"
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

namespace {

uint64_t revision_of(const EditorApp& app, const Uuid& page) {
  auto it = app.page_revisions.find(page);
  return it == app.page_revisions.end() ? 0 : it->second;
}

// Whether the render answers what the page is now, not only what it was.
bool is_current(const EditorApp& app, const PageRenderKey& key) {
  return key.generation == app.page_cache_generation && key.revision == revision_of(app, key.page);
}

// Writes the patches into the surface's texture; false when it cannot be done in place.
bool patch_surface(EditorApp& app, PageSurface& surface, const PageRenderDone& done) {
  if (!surface.texture || surface.picture != done.base || !app.textures.update ||
      surface.texture->width != done.width || surface.texture->height != done.height)
    return false;
  for (const PixelPatch& p : done.patches) {
    const size_t bytes = size_t(p.width) * p.height * 4;
    if (p.offset + bytes > done.pixels.size() ||
        !app.textures.update(surface.texture->id, p.x, p.y, p.width, p.height,
                             std::span<const uint8_t>(done.pixels).subspan(p.offset, bytes)))
      return false;
  }
  return true;
}

void take_canvas_render(EditorApp& app, PageRenderDone& done) {
  const PageRenderKey& key = done.key;
  PageSurface& surface = app.page_surfaces[key.page];
  const bool current = is_current(app, key);
  if (done.error) {
    if (current) surface.failed = key;
    return;
  }
  const std::string name = fmt::format("page_comp_{}_{}", key.page.to_string(), key.revision);
  if (done.base) {
    if (!patch_surface(app, surface, done)) {
      // What the texture holds is not what the patches go onto: it is shown until the next
      // render, which is whole.
      surface.picture = 0;
      app.page_textures.erase(key.page);
      return;
    }
    surface.texture->name = name;
  } else {
    Texture made = upload_texture(app.textures, name, done.width, done.height, done.pixels);
    surface.texture = std::const_pointer_cast<TextureData>(made);
  }
  surface.picture = surface.texture ? done.picture : 0;
  surface.failed.reset();
  if (current) app.page_textures[key.page] = CachedTexture{key.revision, surface.texture};
}

void take_thumbnail_render(EditorApp& app, const PageRenderDone& done) {
  const PageRenderKey& key = done.key;
  Texture tex = upload_texture(app.textures, fmt::format("thumb_{}_{}", key.page.to_string(), key.revision),
                               done.width, done.height, done.pixels);
  if (tex) app.thumbnail_pictures[key.page] = tex;
  if (is_current(app, key)) app.thumbnail_textures[key.page] = CachedTexture{key.revision, tex};
}

}  // namespace

void EditorApp::take_page_renders() {
  for (PageRenderDone& done : page_renders.take_done()) {
    if (done.key.kind == PageRenderKind::Canvas) take_canvas_render(*this, done);
    else take_thumbnail_render(*this, done);
    page_renders.recycle(std::move(done.pixels));
  }
}

std::optional<Texture> EditorApp::page_texture(size_t page_index) {
  if (page_index >= project.pages.size()) return std::nullopt;
  const ComicPage& page = project.pages[page_index];
  const uint64_t revision = revision_of(*this, page.id);
  auto exact = [&]() -> std::optional<std::optional<Texture>> {
    auto cached = page_textures.find(page.id);
    if (cached == page_textures.end() || cached->second.revision != revision) return std::nullopt;
    if (cached->second.texture) return std::optional<Texture>(cached->second.texture);
    return std::optional<Texture>();  // the device refused this revision: not tried on every frame
  };
  if (auto hit = exact()) return *hit;
  take_page_renders();
  if (auto hit = exact()) return *hit;
  if (!page_renderer) return std::nullopt;
  const PageRenderKey key{PageRenderKind::Canvas, page.id, revision, page_cache_generation};
  PageSurface& surface = page_surfaces[page.id];
  if (surface.failed == key) {
    surface.failed.reset();  // tried again on the next request
    return std::nullopt;
  }
  const auto deadline = page_render_wait ? Clock::now() + *page_render_wait : Clock::time_point::max();
  // A second time when the answer's tiles could not be written in place: then it is whole.
  for (int attempt = 0; attempt < 2; ++attempt) {
    start_page_render(page_index);
    if (!page_renders.wait(key, deadline)) break;
    take_page_renders();
    if (auto hit = exact()) return *hit;
    PageSurface& after = page_surfaces[page.id];
    if (after.failed == key) {
      after.failed.reset();
      return std::nullopt;
    }
  }
  // The last finished picture of the page until this one is in.
  if (const PageSurface& last = page_surfaces[page.id]; last.texture) return Texture(last.texture);
  return std::nullopt;
}

void EditorApp::start_page_render(size_t page_index) {
  if (page_index >= project.pages.size() || !page_renderer) return;
  const ComicPage& page = project.pages[page_index];
  const uint64_t revision = revision_of(*this, page.id);
  if (auto cached = page_textures.find(page.id); cached != page_textures.end() && cached->second.revision == revision)
    return;
  const PageRenderKey key{PageRenderKind::Canvas, page.id, revision, page_cache_generation};
  if (page_renders.pending(key)) return;
  if (auto it = page_surfaces.find(page.id); it != page_surfaces.end() && it->second.failed == key) return;
  PageRenderRequest r{key, page, canvas_page_dpi(page, textures.max_side), font_set, page_renderer};
  // Patches only onto a texture nobody else holds: a holder keeps the picture it was given.
  if (auto it = page_surfaces.find(page.id); it != page_surfaces.end() && it->second.texture && textures.update) {
    auto entry = page_textures.find(page.id);
    const long ours = 1 + (entry != page_textures.end() && entry->second.texture == it->second.texture);
    if (it->second.texture.use_count() == ours) r.base = it->second.picture;
  }
  page_renders.request(std::move(r), worker_wake.link());
}

bool EditorApp::page_render_pending(size_t page_index) const {
  if (page_index >= project.pages.size()) return false;
  const Uuid& id = project.pages[page_index].id;
  return page_renders.pending({PageRenderKind::Canvas, id, revision_of(*this, id), page_cache_generation});
}

Texture EditorApp::page_thumbnail(size_t page_index) {
  if (page_index >= project.pages.size()) return nullptr;
  const ComicPage& page = project.pages[page_index];
  const uint64_t revision = revision_of(*this, page.id);
  auto exact = [&]() -> std::optional<Texture> {
    auto cached = thumbnail_textures.find(page.id);
    if (cached == thumbnail_textures.end() || cached->second.revision != revision) return std::nullopt;
    return cached->second.texture;  // none: a texture the device refused, for that revision
  };
  if (auto hit = exact()) return *hit;
  take_page_renders();
  if (auto hit = exact()) return *hit;
  const PageRenderKey key{PageRenderKind::Thumbnail, page.id, revision, page_cache_generation};
  // The canvas page first: the strip is drawn before the canvas asks, and a thumbnail the
  // worker has begun is not put aside for it.
  if (!reader_mode) start_page_render(current_page);
  if (!page_renders.pending(key))
    page_renders.request(PageRenderRequest{key, page, 92, font_set, nullptr}, worker_wake.link());
  if (!page_render_wait && page_renders.wait(key, Clock::time_point::max())) {
    take_page_renders();
    if (auto hit = exact()) return *hit;
  }
  auto last = thumbnail_pictures.find(page.id);
  return last == thumbnail_pictures.end() ? nullptr : last->second;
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
  ++page_cache_generation;  // renders asked for before this show only as last pictures
  // The last pictures stay for the pages still in the book, shown until their renders are in.
  std::set<Uuid> pages;
  for (const ComicPage& p : project.pages) pages.insert(p.id);
  std::erase_if(page_surfaces, [&](const auto& e) { return !pages.contains(e.first); });
  std::erase_if(thumbnail_pictures, [&](const auto& e) { return !pages.contains(e.first); });
}

}  // namespace vx
