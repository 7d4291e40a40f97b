// tools/assetgen/scenes.h: the illustrated pictures: sample page, harbor spreads, app icon.
#pragma once
#include "tools/assetgen/paint.h"

namespace vxgen {

inline constexpr int SAMPLE_PAGE_W = 1024, SAMPLE_PAGE_H = 1536;
inline constexpr int HARBOR_W = 1448, HARBOR_H = 1086;
inline constexpr int ICON_SIZE = 1024;

Bytes sample_comic_page();        // PNG, RGB8
Bytes harbor_spread(int which);   // lossy WebP; 0 = sunset chase, 1 = lighthouse at dusk
// The window icon: PNG, RGBA8, and ready for the window: straight RGBA8, ICON_RGBA_SIDE square.
struct IconPictures {
  Bytes png, rgba;
};
inline constexpr int ICON_RGBA_SIDE = 256;
IconPictures app_icon();

}  // namespace vxgen
