// ui/windows/balloon_browser.h: which balloon pictures the browser lists, and inserting one.
#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/export/balloon_assets.h"
#include "ui/app/translation.h"

namespace vx {

struct EditorApp;

inline constexpr std::string_view BALLOON_CATEGORIES[] = {"All", "Modern SVG", "Classic", "No Text", "Comic Pack"};
inline constexpr size_t MAX_BALLOON_CARDS = 80;

// "All" or the asset's category; and an empty key, or the lower-cased name or the id (as
// stored) holds the key.
bool balloon_filter(std::string_view category, std::string_view key, const BalloonAsset& asset);

// The first MAX_BALLOON_CARDS assets that pass, in catalogue order: (id, display name).
std::vector<std::pair<std::string_view, std::string_view>> balloon_list(std::string_view category,
                                                                        std::string_view search);

// Puts the picture on the current page as a selected balloon (one undo step), shows the
// inspector's Panels tab and closes the browser; a protected book is refused.
void insert_balloon(EditorApp& app, UiLanguage lang, std::string_view asset_id);

}  // namespace vx
