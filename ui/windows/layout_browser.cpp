// The layout browser: the 333 layouts searched, previewed and applied.
#include "ui/windows/layout_browser.h"

#include <algorithm>

#include <fmt/format.h>

#include "core/model/unicode_text.h"
#include "imgui.h"
#include "imgui_stdlib.h"
#include "ui/app/editor_app.h"
#include "ui/app/widget_probe.h"
#include "ui/windows/library_windows.h"
#include "ui/windows/window_widgets.h"

namespace vx {

// Names and the typed text both go through here, so case and outer blanks do not count: " MANGA "
// finds what "manga" finds.
std::string search_key(std::string_view text) { return unicode_lower(trim_unicode(text)); }

// Both conditions must hold; an unset category or an empty key lets everything through. The key
// has to come from search_key already, because just the entry's name is converted here.
bool layout_filter(std::optional<uint8_t> category, std::string_view key, const LayoutEntry& entry) {
  if (category && *category != entry.category) return false;
  return key.empty() || search_key(entry.name).find(key) != std::string::npos;
}

// Replaces the current page's panels with those of the layout. The window closes first, so it is
// gone also when a protected book refuses the change and the status line says why.
void apply_layout(EditorApp& app, UiLanguage lang, const LayoutEntry& entry) {
  app.show_layouts = false;
  if (app.project.protected_from_changes) {
    app.set_status(tr(lang, PROTECTED_BOOK_EN, PROTECTED_BOOK_ZH));
    return;
  }
  // Has to come before the panels change, so that undo brings back the old ones.
  app.push_undo();
  if (app.current_page >= app.project.pages.size()) return;
  ComicPage& page = app.project.pages[app.current_page];
  // Built for this page's own size, not for the 768 x 1152 page that the preview cards use.
  auto panels = layout_by_number(entry, page.width, page.height);
  page.panels.clear();
  for (auto& p : panels) page.panels.push_back(std::move(p));
  // The selected id belonged to a panel that has just been cleared.
  app.selected_panel.reset();
  app.mark_changed();
  app.set_status_string(uses_chinese_template(lang) ? fmt::format("已应用分镜模板：{}", entry.name)
                                                     : fmt::format("Applied layout: {}", entry.name));
}

namespace {

constexpr float PREVIEW_W = 112, PREVIEW_H = 152;
constexpr size_t COLUMNS = 4;

// One card: the preview (clickable), the name, Apply. True when chosen.
bool layout_card(const LayoutEntry& entry, const ThemePalette& pal, UiLanguage lang, const UiFonts& fonts) {
  // The button comes before the drawing because the card's corners are read from it as the last
  // item. The entry's id in the label keeps the cards apart.
  bool chosen = ImGui::InvisibleButton(fmt::format("preview##{}", entry.id).c_str(), ImVec2(PREVIEW_W, PREVIEW_H));
  probe_item(fmt::format("preview##{}", entry.id));
  ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  ImDrawList* draw = ImGui::GetWindowDrawList();
  draw->AddRectFilled(a, b, IM_COL32(0xF3, 0xEC, 0xD9, 255), 4);
  if (ImGui::IsItemHovered()) draw->AddRect(a, b, pal.accent.packed(), 4, 0, 2.0f);
  else draw->AddRect(a, b, pal.border.packed(), 4, 0, 1.0f);
  // Generated again every frame: at most eight panels, cheaper than keeping them.
  const float sx = PREVIEW_W / 768.0f, sy = PREVIEW_H / 1152.0f;
  // Frames are scaled from a 768 x 1152 page to the 112 x 152 card, each axis by its own factor: a
  // point at (384, 576) lands at (56, 76) from the card's corner.
  for (const auto& panel : layout_by_number(entry, 768, 1152)) {
    const CanvasRect& f = panel.frame;
    ImVec2 p0(a.x + float(f.origin.x) * sx, a.y + float(f.origin.y) * sy);
    ImVec2 p1(p0.x + float(f.size.width) * sx, p0.y + float(f.size.height) * sy);
    draw->AddRectFilled(p0, p1, IM_COL32_WHITE, 1);
    draw->AddRect(p0, p1, IM_COL32(0x17, 0x26, 0x3C, 255), 1, 0, 1.2f);
  }
  sized_text(fonts, 11, entry.name, pal.text);
  if (probed_small_button(fmt::format("{}##{}", tr(lang, "Apply", "应用"), entry.id).c_str())) chosen = true;
  return chosen;
}

std::optional<LayoutEntry> layout_browser_contents(EditorApp& app, const ThemePalette& pal, UiLanguage lang) {
  ImGui::AlignTextToFramePadding();
  ImGui::TextUnformatted(trc(lang, "Search:", "搜索:"));
  ImGui::SameLine();
  ImGui::SetNextItemWidth(200);
  ImGui::InputText("##layout_search", &app.layout_search);
  probe_item("##layout_search");
  vertical_separator();
  struct Filter {
    const char* label;
    std::optional<uint8_t> category;
  };
  const Filter filters[] = {{trc(lang, "All (333)", "全部 (333)"), std::nullopt},
                            {"Featured", 0}, {"Dynamic", 1}, {"Irregular", 2}, {"Manga 321", 3}};
  for (size_t i = 0; i < std::size(filters); ++i) {
    if (i) ImGui::SameLine();
    const char* label = filters[i].label;
    // Two unset categories compare equal, so "All" is the marked one while no category is chosen.
    if (probed_selectable(label, app.layout_category == filters[i].category, 0, ImGui::CalcTextSize(label)))
      app.layout_category = filters[i].category;
  }
  spaced_separator();

  const std::string key = search_key(app.layout_search);
  // Holds pointers into the catalog, which must not change while the grid is drawn. The chosen
  // entry is copied out and so does not depend on them.
  std::vector<const LayoutEntry*> shown;
  for (const auto& entry : app.layout_catalog)
    if (layout_filter(app.layout_category, key, entry)) shown.push_back(&entry);

  std::optional<LayoutEntry> chosen;
  const ImGuiStyle& style = ImGui::GetStyle();
  // Adds up what layout_card stacks: preview, name, button and the gaps. A change to the card's
  // rows needs a change here, since the grid relies on this height to tell which rows are in view.
  const float row_h = PREVIEW_H + ImGui::GetTextLineHeight() + ImGui::GetFrameHeight() + style.ItemSpacing.y * 3 + 6;
  // Only the rows in view are generated and drawn.
  clipped_grid("layout_grid", shown.size(), COLUMNS, row_h, 460.0f, [&](size_t i) {
    if (layout_card(*shown[i], pal, lang, app.ui_fonts)) chosen = *shown[i];
  });
  return chosen;
}

}  // namespace

void layout_browser_window(EditorApp& app, const ThemePalette& pal, UiLanguage lang) {
  bool open = true;
  std::string title =
      fmt::format("{}###layouts", tr(lang, "333 Procedural Panel Layouts (Offline)", "333 款漫画分镜模板库（100%离线）"));
  std::optional<LayoutEntry> chosen;
  if (begin_centred_window(title.c_str(), &open, ImVec2(760, 560))) chosen = layout_browser_contents(app, pal, lang);
  ImGui::End();
  // Applied after End, when the window's drawing is finished. The copy in chosen is still valid
  // here.
  if (chosen) apply_layout(app, lang, *chosen);
  if (!open) app.show_layouts = false;
}

}  // namespace vx
