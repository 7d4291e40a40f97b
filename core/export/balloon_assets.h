// core/export/balloon_assets.h: the built-in catalogue of 300 balloon pictures.
// The pictures are drawn at build time (tools/assetgen) and embedded in the library; the table
// points into them, so it costs nothing at start-up and is safe to read from any thread.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace vx {

// One catalogue entry. Ids are "speech_N" (category "Modern SVG"), "classic_N" ("Classic"),
// "comic_N" ("Comic Pack") and "notext_N" ("No Text"), N counting from 1 within the category;
// the display name is the category and " #N", e.g. "Modern SVG #1" for "speech_1".
struct BalloonAsset {
  std::string_view id;           // stored in a balloon's bubbleAssetId
  std::string_view name;         // shown under the thumbnail, not translated
  std::string_view category;     // "Modern SVG", "Classic", "Comic Pack" or "No Text"
  std::span<const uint8_t> png;  // RGBA PNG with a transparent background
};

inline constexpr std::size_t BALLOON_ASSET_COUNT = 300;

// Catalogue order: 48 "Modern SVG", 19 "Classic", 48 "Comic Pack", 185 "No Text".
extern const std::array<BalloonAsset, BALLOON_ASSET_COUNT> BALLOON_ASSETS;

// The first entry whose id equals `id` byte for byte; nullptr when none does.
const BalloonAsset* find_balloon_asset(std::string_view id);

}  // namespace vx
