#include "ui/app/panels.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

namespace vx {

namespace {

constexpr ImGuiWindowFlags PANEL_FLAGS =
    ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
    ImGuiWindowFlags_NoCollapse | ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoScrollbar |
    ImGuiWindowFlags_NoScrollWithMouse | ImGuiWindowFlags_NoBringToFrontOnFocus |
    ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoNav;

// The content height each contents-sized panel needed last frame, by panel id. ImGui knows
// a window's size before its contents are laid out, so such a panel follows its contents
// one frame late.
std::unordered_map<std::string, float>& measured_sizes() {
  static std::unordered_map<std::string, float> sizes;
  return sizes;
}

ImVec4 vec(UiColor c) { return {c.r / 255.f, c.g / 255.f, c.b / 255.f, c.a / 255.f}; }

void open_window(const char* id, PanelRect r, ImVec2 padding, UiColor fill) {
  ImGui::SetNextWindowPos(r.min);
  ImGui::SetNextWindowSize(ImVec2(std::max(r.width(), 0.0f), std::max(r.height(), 0.0f)));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, padding);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowMinSize, ImVec2(1, 1));
  ImGui::PushStyleColor(ImGuiCol_WindowBg, vec(fill));
  ImGui::Begin(id, nullptr, PANEL_FLAGS);
  ImGui::PopStyleColor();
  ImGui::PopStyleVar(4);
}

}  // namespace

void PanelLayout::begin_panel(const PanelOptions& options) {
  float size = 0;
  if (options.size) {
    size = *options.size;
  } else {
    auto it = measured_sizes().find(std::string(options.id));
    float content = it == measured_sizes().end() ? 0.0f : it->second;
    size = std::max(options.min_size, content + 2 * options.margin_y);
  }
  PanelRect r = left_;
  switch (options.side) {
    case PanelSide::Top:
      r.max.y = std::min(left_.max.y, left_.min.y + size);
      left_.min.y = r.max.y;
      break;
    case PanelSide::Bottom:
      r.min.y = std::max(left_.min.y, left_.max.y - size);
      left_.max.y = r.min.y;
      break;
    case PanelSide::Left:
      r.max.x = std::min(left_.max.x, left_.min.x + size);
      left_.min.x = r.max.x;
      break;
    case PanelSide::Right:
      r.min.x = std::max(left_.min.x, left_.max.x - size);
      left_.max.x = r.min.x;
      break;
  }
  open_ = options;
  open_rect_ = r;
  open_is_central_ = false;
  open_window(options.id, r, ImVec2(options.margin_x, options.margin_y), options.fill);
  ImGui::BeginGroup();
}

void PanelLayout::end_panel() {
  if (!open_is_central_) {
    ImGui::EndGroup();
    if (!open_.size) measured_sizes()[std::string(open_.id)] = ImGui::GetItemRectSize().y;
    // The separator on the inner edge, over the margin: one whole pixel row or column as a
    // filled rectangle, which keeps its full colour (a one-point line on a pixel boundary is
    // spread over two pixels at half strength).
    ImDrawList* dl = ImGui::GetWindowDrawList();
    dl->PushClipRect(open_rect_.min, open_rect_.max, false);
    const PanelRect& r = open_rect_;
    float x0 = std::floor(r.min.x), y0 = std::floor(r.min.y), x1 = std::floor(r.max.x), y1 = std::floor(r.max.y);
    uint32_t col = open_.separator.packed();
    switch (open_.side) {
      case PanelSide::Top: dl->AddRectFilled({x0, y1 - 1}, {x1, y1}, col); break;
      case PanelSide::Bottom: dl->AddRectFilled({x0, y0}, {x1, y0 + 1}, col); break;
      case PanelSide::Left: dl->AddRectFilled({x1 - 1, y0}, {x1, y1}, col); break;
      case PanelSide::Right: dl->AddRectFilled({x0, y0}, {x0 + 1, y1}, col); break;
    }
    dl->PopClipRect();
  }
  ImGui::End();
}

PanelRect PanelLayout::begin_central(const char* id, UiColor fill) {
  open_is_central_ = true;
  open_rect_ = left_;
  open_window(id, left_, ImVec2(0, 0), fill);
  return left_;
}

}  // namespace vx
