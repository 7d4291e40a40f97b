// core/model/builtin_pictures.h: the pictures built into the program besides the balloons.
// Drawn at build time (tools/assetgen) and embedded read-only; the spans stay valid for the
// whole run and may be read from any thread.
#pragma once
#include <array>
#include <cstdint>
#include <span>

namespace vx {

// The illustrated sample page behind "Rooftop Test": PNG, 1024 x 1536, 8-bit RGB. Its panels
// line up with the fixed sample grid of a 768 x 1152 page scaled by 4/3.
extern const std::span<const uint8_t> SAMPLE_COMIC_PAGE_PNG;

// Two double-page harbor scenes, lossy WebP, 1448 x 1086 each; each half is one page.
extern const std::array<std::span<const uint8_t>, 2> HARBOR_SPREADS;

// The window icon: PNG, 1024 x 1024, RGBA.
extern const std::span<const uint8_t> APP_ICON_PNG;
// The same, made smaller and decoded when the program was built, for the window: straight
// RGBA8, APP_ICON_RGBA_SIDE square, top row first. Start-up decodes nothing for its icon.
extern const std::span<const uint8_t> APP_ICON_RGBA;
extern const uint32_t APP_ICON_RGBA_SIDE;

}  // namespace vx
