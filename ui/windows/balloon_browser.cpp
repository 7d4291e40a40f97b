// The balloon browser: the 300 balloon pictures by category and search.
#include "ui/windows/balloon_browser.h"

#include <algorithm>
#include <optional>

#include <fmt/format.h>

#include "core/model/element.h"
#include "imgui.h"
#include "imgui_stdlib.h"
#include "ui/app/editor_app.h"
#include "ui/app/widget_probe.h"
#include "ui/windows/layout_browser.h"
#include "ui/windows/library_windows.h"
#include "ui/windows/window_widgets.h"

namespace vx {

// The key must already have been through search_key, as balloon_list does. The name gets the same
// treatment here but the id does not, so an id matches only in its stored spelling.
bool balloon_filter(std::string_view category, std::string_view key, const BalloonAsset& asset) {
  if (category != "All" && category != asset.category) return false;
  if (key.empty()) return true;
  return search_key(asset.name).find(key) != std::string::npos || asset.id.find(key) != std::string_view::npos;
}

std::vector<std::pair<std::string_view, std::string_view>> balloon_list(std::string_view category,
                                                                        std::string_view search) {
  // Normalised once for the whole catalogue. A search of nothing but spaces becomes an empty key,
  // which passes every asset of the category.
  const std::string key = search_key(search);
  std::vector<std::pair<std::string_view, std::string_view>> list;
  for (const auto& asset : BALLOON_ASSETS) {
    if (!balloon_filter(category, key, asset)) continue;
    list.emplace_back(asset.id, asset.name);
    // Tested after the append, so the list ends at exactly MAX_BALLOON_CARDS and a rejected asset
    // never counts towards it.
    if (list.size() == MAX_BALLOON_CARDS) break;
  }
  return list;
}

// The browser closes before the protection check, so a refusal closes it too and leaves only the
// status message.
void insert_balloon(EditorApp& app, UiLanguage lang, std::string_view asset_id) {
  app.show_balloons = false;
  if (app.project.protected_from_changes) {
    app.set_status(tr(lang, PROTECTED_BOOK_EN, PROTECTED_BOOK_ZH));
    return;
  }
  // Taken before the page and the selection change, so that undo brings back the state without the
  // balloon.
  app.push_undo();
  if (app.current_page >= app.project.pages.size()) return;
  ComicPage& page = app.project.pages[app.current_page];
  // The bounded size: a damaged stored size must not give the balloon a position of NaN.
  CanvasSize size = bounded_page_size(page);
  // A little above the middle: on an 800 x 1000 page the balloon is centred at (400, 450).
  ComicElement balloon = ComicElement::from_balloon_asset(asset_id, 0.5 * size.width, 0.45 * size.height);
  // The id is read before the move below, which may leave the balloon's strings empty.
  app.selected_element = balloon.id;
  page.elements.push_back(std::move(balloon));
  app.selected_panel.reset();
  app.inspector_tab = InspectorTab::Panels;
  app.mark_changed();
}

namespace {

constexpr size_t COLUMNS = 4;
constexpr float THUMB_W = 126, THUMB_H = 88;

// Draws the filters and the cards and returns the id clicked in this frame, if any. Nothing is
// inserted here; the caller does that once the window has ended.
std::optional<std::string_view> balloon_browser_contents(EditorApp& app) {
  // Filter row: wraps to a new line when the window is narrow.
  for (size_t i = 0; i < std::size(BALLOON_CATEGORIES); ++i) {
    const char* label = BALLOON_CATEGORIES[i].data();
    ImVec2 size = ImGui::CalcTextSize(label);
    // The previous label's right edge plus the gap and this label must fit: an edge at 300, a gap
    // of 8 and a label of 60 need the content to reach 368.
    if (i && ImGui::GetItemRectMax().x + ImGui::GetStyle().ItemSpacing.x + size.x <=
                 ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x)
      ImGui::SameLine();
    if (probed_selectable(label, app.balloon_category == BALLOON_CATEGORIES[i], 0, size))
      app.balloon_category = std::string(BALLOON_CATEGORIES[i]);
  }
  vertical_separator();
  ImGui::SetNextItemWidth(180);
  ImGui::InputText("##balloon_search", &app.balloon_search);
  probe_item("##balloon_search");
  spaced_separator();

  auto list = balloon_list(app.balloon_category, app.balloon_search);
  std::optional<std::string_view> chosen;
  const ImGuiStyle& style = ImGui::GetStyle();
  // Picture button, name button and gaps. With frame padding 3, spacing 4 and a frame height of 19
  // this is 88 + 6 + 19 + 8 + 4 = 125.
  const float row_h = THUMB_H + style.FramePadding.y * 2 + ImGui::GetFrameHeight() + style.ItemSpacing.y * 2 + 4;
  // Pictures out of view are not even decoded.
  clipped_grid("balloon_grid", list.size(), COLUMNS, row_h, 430.0f, [&](size_t i) {
    auto [id, name] = list[i];
    ImGui::PushID(id.data(), id.data() + id.size());
    // Without a texture the card still has its name button, so the balloon can be inserted all the
    // same.
    if (auto tex = app.bubble_texture(id)) {
      if (ImGui::ImageButton((*tex)->id, ImVec2(THUMB_W, THUMB_H))) chosen = id;
      probe_item(fmt::format("picture##{}", id));
    }
    std::string label = fmt::format("{}##name", name);
    if (probed_small_button(label.c_str())) chosen = id;
    ImGui::PopID();
  });
  return chosen;
}

}  // namespace

void balloon_browser_window(EditorApp& app, const ThemePalette&, UiLanguage lang) {
  bool open = true;
  // ImGui takes the window's identity from the part after ###, so changing the language keeps its
  // position and size.
  std::string title = fmt::format("{}###balloons", tr(lang, "300 Offline Speech Balloons", "300 款离线漫画气泡素材库"));
  std::optional<std::string_view> chosen;  // points into BALLOON_ASSETS, which lives forever
  if (begin_centred_window(title.c_str(), &open, ImVec2(720, 520))) chosen = balloon_browser_contents(app);
  ImGui::End();
  if (chosen) insert_balloon(app, lang, *chosen);
  if (!open) app.show_balloons = false;
}

}  // namespace vx
