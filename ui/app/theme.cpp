/*
 * Defines the dark and light palettes and turns one into a complete ImGui style. Palette colours
 * are 8 bits a channel and become ImGui's 0..1 floats on the way, either directly or blended
 * toward the accent for hovered and some active states.
 */
#include "ui/app/theme.h"

#include "imgui.h"

namespace vx {

uint32_t UiColor::packed() const { return IM_COL32(r, g, b, a); }

// Each cast keeps the low byte: 0xF2A21B gives r 0xF2, g 0xA2, b 0x1B, and alpha is always 255.
static constexpr UiColor hex(uint32_t rgb) {
  return {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), 255};
}

// The values are matched to ThemePalette's fields by position, so reordering those fields means
// reordering both lists; the compiler would not notice a swap of two colours.
ThemePalette ThemePalette::dark() {
  return {false,          hex(0x292D32), hex(0x343940), hex(0x3D434B), hex(0x242A31),
          hex(0x555C64),  hex(0xF5F0E5), hex(0xC2BCB0), hex(0xF2A21B), hex(0x1E2022),
          hex(0xD8664F),  hex(0x67A39A), hex(0x8EAF86), hex(0xE0705C)};
}

ThemePalette ThemePalette::light() {
  return {true,           hex(0xF3ECD9), hex(0xFFFAF0), hex(0xE4D9C1), hex(0xDED6C4),
          hex(0xBDB199),  hex(0x292720), hex(0x60594B), hex(0xE08C0A), hex(0x181612),
          hex(0xD8664F),  hex(0x3B857A), hex(0x3D7E4E), hex(0xC93B2B)};
}

// `alpha` scales the colour's own alpha: 0.45 on an opaque colour gives 0.45.
static ImVec4 vec(UiColor c, float alpha = 1.0f) {
  return {c.r / 255.f, c.g / 255.f, c.b / 255.f, alpha * c.a / 255.f};
}

// ImGui has one border colour and width for every widget state, where the theme gives each
// state a stroke of its own. The resting stroke becomes the border; the hovered state shows
// its accent through the hovered fill, which is tinted toward the accent.
void apply_theme_visuals(const ThemePalette& p, ImGuiStyle& style) {
  // Resets every setting, so nothing of the previous theme remains; changes made to the style
  // beforehand are lost and belong after this call.
  style = ImGuiStyle();
  if (p.is_light) ImGui::StyleColorsLight(&style);
  else ImGui::StyleColorsDark(&style);
  ImVec4* c = style.Colors;
  // Channels are promoted to int, so a negative difference is fine. Dark `raised` to `accent` at
  // 0.18 gives red 61 + 181 × 0.18 = 93.58, about 0.37.
  auto mix = [](UiColor a, UiColor b, float t) {
    return ImVec4((a.r + (b.r - a.r) * t) / 255.f, (a.g + (b.g - a.g) * t) / 255.f,
                  (a.b + (b.b - a.b) * t) / 255.f, 1.0f);
  };
  c[ImGuiCol_Text] = vec(p.text);
  c[ImGuiCol_TextDisabled] = vec(p.muted_text);
  c[ImGuiCol_WindowBg] = vec(p.surface);
  // Fully transparent, so a child region shows the background of the window around it.
  c[ImGuiCol_ChildBg] = ImVec4(0, 0, 0, 0);
  c[ImGuiCol_PopupBg] = vec(p.surface);
  c[ImGuiCol_MenuBarBg] = vec(p.panel);
  c[ImGuiCol_Border] = vec(p.border);
  c[ImGuiCol_Separator] = vec(p.border);
  c[ImGuiCol_SeparatorHovered] = vec(p.accent);
  c[ImGuiCol_SeparatorActive] = vec(p.accent);
  c[ImGuiCol_FrameBg] = vec(p.canvas);  // text fields, sliders, check boxes
  c[ImGuiCol_FrameBgHovered] = mix(p.raised, p.accent, 0.18f);
  c[ImGuiCol_FrameBgActive] = mix(p.raised, p.accent, 0.35f);
  c[ImGuiCol_Button] = vec(p.raised);
  c[ImGuiCol_ButtonHovered] = mix(p.raised, p.accent, 0.18f);
  c[ImGuiCol_ButtonActive] = vec(p.accent);
  c[ImGuiCol_Header] = vec(p.accent);  // selected entries
  c[ImGuiCol_HeaderHovered] = mix(p.raised, p.accent, 0.35f);
  c[ImGuiCol_HeaderActive] = vec(p.accent);
  c[ImGuiCol_CheckMark] = vec(p.accent);
  c[ImGuiCol_SliderGrab] = vec(p.accent);
  c[ImGuiCol_SliderGrabActive] = vec(p.accent);
  c[ImGuiCol_TextSelectedBg] = vec(p.accent, 0.45f);
  c[ImGuiCol_TableRowBgAlt] = vec(p.raised);
  c[ImGuiCol_Tab] = vec(p.raised);
  c[ImGuiCol_TabHovered] = mix(p.raised, p.accent, 0.35f);
  c[ImGuiCol_TabActive] = vec(p.accent);
  c[ImGuiCol_TitleBg] = vec(p.panel);
  c[ImGuiCol_TitleBgActive] = vec(p.raised);
  c[ImGuiCol_TitleBgCollapsed] = vec(p.panel);
  c[ImGuiCol_ScrollbarBg] = ImVec4(0, 0, 0, 0);
  c[ImGuiCol_NavHighlight] = vec(p.accent);
  style.WindowRounding = 10.0f;
  style.FrameBorderSize = 1.0f;
  style.WindowBorderSize = 1.0f;
  style.PopupBorderSize = 1.0f;
}

}  // namespace vx
