#include "core/export/balloon_assets.h"

#include "generated_assets.h"

// The packed PNGs of all 300 pictures, one after another (see generated_assets.h for offsets).
// Declared with its real size so that offsets into it are constant expressions.
extern "C" const unsigned char vx_embed_balloons[vx::generated::BALLOONS_SIZE];

namespace vx {
namespace {

static_assert(std::size(generated::BALLOONS) == BALLOON_ASSET_COUNT, "the generator drew a different catalogue");

constexpr std::array<BalloonAsset, BALLOON_ASSET_COUNT> make_assets() {
  std::array<BalloonAsset, BALLOON_ASSET_COUNT> out{};
  for (std::size_t i = 0; i < BALLOON_ASSET_COUNT; ++i) {
    const generated::BalloonEntry& e = generated::BALLOONS[i];
    out[i] = {e.id, e.name, e.category, {vx_embed_balloons + e.offset, e.size}};
  }
  return out;
}

}  // namespace

// Constant-initialised: readable from other static initialisers without an order problem.
constinit const std::array<BalloonAsset, BALLOON_ASSET_COUNT> BALLOON_ASSETS = make_assets();

const BalloonAsset* find_balloon_asset(std::string_view id) {
  for (const BalloonAsset& a : BALLOON_ASSETS)
    if (a.id == id) return &a;
  return nullptr;
}

}  // namespace vx
