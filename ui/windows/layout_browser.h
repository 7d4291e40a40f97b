// ui/windows/layout_browser.h: which layouts the browser lists, and applying one.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/layouts/layout_catalogue.h"
#include "ui/app/translation.h"

namespace vx {

struct EditorApp;

// The search text as the filters compare it: trimmed at both ends, lower case.
std::string search_key(std::string_view text);

// In the category (none: every category) and, for a non-empty key, the lower-cased display
// name holds it; the id is not searched.
bool layout_filter(std::optional<uint8_t> category, std::string_view key, const LayoutEntry& entry);

// Replaces the current page's panels with the layout (one undo step) and closes the browser;
// a protected book is refused with the protection message.
void apply_layout(EditorApp& app, UiLanguage lang, const LayoutEntry& entry);

}  // namespace vx
