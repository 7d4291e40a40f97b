// ui/app/widget_probe.h: what the interface drew where, for tests that click by label.
//
// While a probe is active (tests only), probe_item() records the item just drawn: its
// label, screen rectangle and whether it was disabled. Call it after every widget a test
// may want to find, or draw through the probed_* wrappers, which do it for you. In the
// program no probe is active and recording costs one pointer test.
#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "imgui.h"

namespace vx {

struct ProbedWidget {
  std::string label;  // as passed to the widget, "##" suffix included
  ImVec2 min, max;    // screen points
  bool disabled = false;
  ImVec2 center() const { return {(min.x + max.x) / 2, (min.y + max.y) / 2}; }
};

struct WidgetProbe {
  std::vector<ProbedWidget> widgets;  // this frame's, in drawing order

  // The last widget drawn with this label: the whole label, or its visible part (the text
  // before "##"), or the text before "###".
  const ProbedWidget* find(std::string_view label) const;
  size_t count(std::string_view label) const;
};

// The active probe, or null (the program).
WidgetProbe*& active_widget_probe();

// Records the last item ImGui drew under `label`.
void probe_item(std::string_view label);

bool probed_button(const char* label, ImVec2 size = ImVec2(0, 0));
bool probed_small_button(const char* label);
bool probed_checkbox(const char* label, bool* value);
bool probed_selectable(const char* label, bool selected = false, int flags = 0, ImVec2 size = ImVec2(0, 0));
bool probed_menu_item(const char* label, const char* shortcut = nullptr, bool selected = false, bool enabled = true);

}  // namespace vx
