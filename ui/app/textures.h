// ui/app/textures.h: GPU textures as shared handles, and the seam that uploads them.
//
// The toolkit has no texture manager of its own: a texture here is a reference-counted
// handle whose last release frees the GPU texture. Uploading goes through a
// `TextureBackend`, the OpenGL one in the window and a recording one in tests.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace vx {

using TextureId = void*;  // what the toolkit's image calls take (ImTextureID)

struct TextureBackend {
  // Straight RGBA8, top row first; linear filtering both ways, clamped edges, no mipmaps.
  // Returns null when the texture cannot be made (too large for the device, no context).
  std::function<TextureId(std::string_view name, uint32_t width, uint32_t height,
                          std::span<const uint8_t> rgba)>
      upload;
  std::function<void(TextureId)> release;
  // Replaces a rectangle of a texture with straight RGBA8 rows packed `width` pixels apart;
  // false when it cannot. None: textures are made anew instead.
  std::function<bool(TextureId, uint32_t x, uint32_t y, uint32_t width, uint32_t height,
                     std::span<const uint8_t> rgba)>
      update;
  uint32_t max_side = 8192;  // the longest side the program uploads (and the device takes)
};

struct TextureData {
  TextureId id = nullptr;
  uint32_t width = 0, height = 0;  // pixels
  std::string name;
  std::function<void(TextureId)> release;

  TextureData() = default;
  TextureData(const TextureData&) = delete;
  TextureData& operator=(const TextureData&) = delete;
  ~TextureData() {
    if (release && id) release(id);
  }
};

// Copies share the one GPU texture.
using Texture = std::shared_ptr<const TextureData>;

// Null when the backend refuses or `rgba` is not width * height * 4 bytes.
Texture upload_texture(const TextureBackend& backend, std::string name, uint32_t width,
                       uint32_t height, std::span<const uint8_t> rgba);

}  // namespace vx
