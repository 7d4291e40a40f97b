/*
 * Wraps the embedded picture bytes in spans whose lengths come from the generated size constants.
 */
#include "core/model/builtin_pictures.h"

#include "generated_assets.h"

// Declared with their real sizes so the spans below are constant-initialised.
extern "C" const unsigned char vx_embed_sample_comic_page[vx::generated::SAMPLE_COMIC_PAGE_SIZE];
extern "C" const unsigned char vx_embed_harbor_spread_1[vx::generated::HARBOR_SPREAD_1_SIZE];
extern "C" const unsigned char vx_embed_harbor_spread_2[vx::generated::HARBOR_SPREAD_2_SIZE];
extern "C" const unsigned char vx_embed_app_icon[vx::generated::APP_ICON_SIZE];
extern "C" const unsigned char vx_embed_app_icon_rgba[vx::generated::APP_ICON_RGBA_SIZE];

namespace vx {

// constinit makes the compiler refuse a start-up initialiser, so static objects elsewhere can read
// these spans whatever their own initialisation order.
constinit const std::span<const uint8_t> SAMPLE_COMIC_PAGE_PNG{vx_embed_sample_comic_page};
constinit const std::array<std::span<const uint8_t>, 2> HARBOR_SPREADS{
    std::span<const uint8_t>{vx_embed_harbor_spread_1}, std::span<const uint8_t>{vx_embed_harbor_spread_2}};
constinit const std::span<const uint8_t> APP_ICON_PNG{vx_embed_app_icon};
constinit const std::span<const uint8_t> APP_ICON_RGBA{vx_embed_app_icon_rgba};
// A const at namespace scope is normally private to its file; the extern declaration in the header
// gives this one external linkage.
const uint32_t APP_ICON_RGBA_SIDE = vx::generated::APP_ICON_RGBA_SIDE;

}  // namespace vx
