/*
 * Draws ImGui widgets, notes what was drawn where, and finds it again by label. The wrappers draw
 * first and call probe_item() straight after, because ImGui holds data for the last item only. The
 * records go to the active probe's list, which the lookups search; with no probe set, the wrappers
 * act as the plain ImGui calls.
 */
#include "ui/app/widget_probe.h"

#include "imgui_internal.h"

namespace vx {

namespace {

bool label_matches(std::string_view full, std::string_view wanted) {
  if (full == wanted) return true;
  // The first "##" is also the start of a "###", so both "Save##a" and "Save###a" match "Save".
  size_t hash = full.find("##");
  if (hash != std::string_view::npos && full.substr(0, hash) == wanted) return true;
  return false;
}

}  // namespace

const ProbedWidget* WidgetProbe::find(std::string_view label) const {
  // Searched from the back so that of two widgets with one label the later drawn is returned.
  for (auto it = widgets.rbegin(); it != widgets.rend(); ++it)
    if (label_matches(it->label, label)) return &*it;
  return nullptr;
}

size_t WidgetProbe::count(std::string_view label) const {
  size_t n = 0;
  for (const auto& w : widgets) n += label_matches(w.label, label);
  return n;
}

WidgetProbe*& active_widget_probe() {
  static WidgetProbe* probe = nullptr;
  return probe;
}

void probe_item(std::string_view label) {
  WidgetProbe* probe = active_widget_probe();
  // Without a context GImGui is null, and the next line reads through it.
  if (!probe || !ImGui::GetCurrentContext()) return;
  const ImGuiLastItemData& item = GImGui->LastItemData;
  probe->widgets.push_back(ProbedWidget{std::string(label), item.Rect.Min, item.Rect.Max,
                                        (item.InFlags & ImGuiItemFlags_Disabled) != 0});
}

bool probed_button(const char* label, ImVec2 size) {
  bool pressed = ImGui::Button(label, size);
  probe_item(label);
  return pressed;
}

bool probed_small_button(const char* label) {
  bool pressed = ImGui::SmallButton(label);
  probe_item(label);
  return pressed;
}

bool probed_checkbox(const char* label, bool* value) {
  bool changed = ImGui::Checkbox(label, value);
  probe_item(label);
  return changed;
}

bool probed_selectable(const char* label, bool selected, int flags, ImVec2 size) {
  bool pressed = ImGui::Selectable(label, selected, flags, size);
  probe_item(label);
  return pressed;
}

bool probed_menu_item(const char* label, const char* shortcut, bool selected, bool enabled) {
  bool pressed = ImGui::MenuItem(label, shortcut, selected, enabled);
  probe_item(label);
  return pressed;
}

}  // namespace vx
