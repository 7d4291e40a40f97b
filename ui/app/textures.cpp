/*
 * Checks the pixels, uploads them and wraps the result in a shared handle that carries its own
 * copy of the release function.
 */
#include "ui/app/textures.h"

namespace vx {

Texture upload_texture(const TextureBackend& backend, std::string name, uint32_t width,
                       uint32_t height, std::span<const uint8_t> rgba) {
  // Widening first matters: 65536 × 65536 × 4 would wrap to 0 in 32 bits.
  if (!backend.upload || width == 0 || height == 0 ||
      rgba.size() != static_cast<size_t>(width) * height * 4)
    return nullptr;
  TextureId id = backend.upload(name, width, height, rgba);
  if (!id) return nullptr;
  auto t = std::make_shared<TextureData>();
  t->id = id;
  t->width = width;
  t->height = height;
  t->name = std::move(name);
  t->release = backend.release;
  return t;
}

}  // namespace vx
