/*
 * Small layout helpers over the toolkit, shared by the windows: coloured and sized text,
 * separators, cards, centred windows and a grid that lays out only its visible rows. Style changes
 * are undone before a helper returns. begin_card and begin_centred_window leave a window open,
 * which the caller must end.
 */
#include "ui/windows/window_widgets.h"

#include <algorithm>

#include "imgui_internal.h"

namespace vx {

void colored_text(std::string_view text, UiColor color) {
  ImGui::PushStyleColor(ImGuiCol_Text, to_imvec4(color));
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::PopStyleColor();
}

// Without a font for the size, the text is drawn in the current one. The scale belongs to the
// whole window, so it is set back to 1.0 or later text would keep it.
void sized_text(const UiFonts& fonts, float size, std::string_view text, UiColor color) {
  auto [font, scale] = fonts.for_size(size);
  if (font) {
    ImGui::PushFont(font);
    ImGui::SetWindowFontScale(scale);
  }
  colored_text(text, color);
  if (font) {
    ImGui::SetWindowFontScale(1.0f);
    ImGui::PopFont();
  }
}

void spaced_separator(float spacing) {
  // The toolkit adds ItemSpacing.y after the dummy: for a spacing of 10 and 4 between items, 6 + 4
  // = 10.
  ImGui::Dummy(ImVec2(0, spacing - ImGui::GetStyle().ItemSpacing.y));
  ImGui::Separator();
  ImGui::Dummy(ImVec2(0, spacing - ImGui::GetStyle().ItemSpacing.y));
}

void vertical_separator(float spacing) {
  ImGui::SameLine(0, spacing);
  ImGui::SeparatorEx(ImGuiSeparatorFlags_Vertical);
  ImGui::SameLine(0, spacing);
}

float button_width(const char* label) {
  return ImGui::CalcTextSize(label, nullptr, true).x + ImGui::GetStyle().FramePadding.x * 2;
}

void begin_card(const char* id, ImVec2 size, UiColor fill, UiColor border, float rounding, float margin) {
  ImGui::PushStyleColor(ImGuiCol_ChildBg, to_imvec4(fill));
  ImGui::PushStyleColor(ImGuiCol_Border, to_imvec4(border));
  ImGui::PushStyleVar(ImGuiStyleVar_ChildRounding, rounding);
  ImGui::PushStyleVar(ImGuiStyleVar_ChildBorderSize, 1.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(margin, margin));
  ImGui::BeginChild(id, size, true, ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoScrollWithMouse);
  // The frame is drawn by BeginChild; what is inside keeps the ordinary style.
  ImGui::PopStyleVar(3);
  // The counts must match the pushes above: three variables, two colours.
  ImGui::PopStyleColor(2);
}

void end_card() { ImGui::EndChild(); }

}  // namespace vx

namespace vx {
// Position and size apply only the first time, so a window the user moved stays there. ImGui::End
// must follow even when this returns false.
bool begin_centred_window(const char* title_and_id, bool* open, ImVec2 default_size) {
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(ImVec2(vp->WorkPos.x + vp->WorkSize.x / 2, vp->WorkPos.y + vp->WorkSize.y / 2),
                          ImGuiCond_FirstUseEver, ImVec2(0.5f, 0.5f));
  ImGui::SetNextWindowSize(default_size, ImGuiCond_FirstUseEver);
  return ImGui::Begin(title_and_id, open);
}
void clipped_grid(const char* id, size_t count, size_t columns, float row_h, float max_height,
                  const std::function<void(size_t)>& cell) {
  const ImGuiStyle& style = ImGui::GetStyle();
  // Rounds up: 7 cells in 3 columns take 9 / 3 = 3 rows, the last with one cell. Columns must not
  // be 0.
  const size_t rows = (count + columns - 1) / columns;
  if (ImGui::BeginChild(id, ImVec2(0, std::clamp(row_h * float(rows), 1.0f, max_height)))) {
    const float column_w = ImGui::GetContentRegionAvail().x / float(columns);
    ImGuiListClipper clipper;
    clipper.Begin(static_cast<int>(rows), row_h);
    while (clipper.Step())
      for (int r = clipper.DisplayStart; r < clipper.DisplayEnd; ++r) {
        const ImVec2 row_top = ImGui::GetCursorPos();
        for (size_t c = 0; c < columns; ++c) {
          size_t i = size_t(r) * columns + c;
          if (i >= count) break;
          ImGui::SetCursorPos(ImVec2(row_top.x + column_w * float(c), row_top.y));
          ImGui::BeginGroup();
          cell(i);
          ImGui::EndGroup();
        }
        // Each row takes exactly row_h, as the clipper counts.
        ImGui::SetCursorPos(row_top);
        ImGui::Dummy(ImVec2(1, row_h - style.ItemSpacing.y));
      }
  }
  ImGui::EndChild();
}

}  // namespace vx
