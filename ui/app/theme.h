// ui/app/theme.h: the two colour themes and the widget visuals made from them.
#pragma once
#include <cstdint>

struct ImGuiStyle;

namespace vx {

struct UiColor {
  uint8_t r = 0, g = 0, b = 0, a = 255;  // straight
  uint32_t packed() const;               // ImGui's IM_COL32 layout
  UiColor with_alpha(uint8_t alpha) const { return {r, g, b, alpha}; }
  bool operator==(const UiColor&) const = default;
};

// The colours of one theme; every one is opaque.
struct ThemePalette {
  bool is_light = false;
  UiColor panel;        // top bar, tool rail, page strip, inspector, status line
  UiColor surface;      // recovery banner, script drawer, windows
  UiColor raised;       // resting widgets
  UiColor canvas;       // the canvas area, text fields
  UiColor border;
  UiColor text;
  UiColor muted_text;
  UiColor accent;
  UiColor accent_text;  // text on an accent fill
  UiColor coral;
  UiColor teal;
  UiColor success;
  UiColor error;

  static ThemePalette dark();
  static ThemePalette light();
  static ThemePalette for_theme(bool light) { return light ? ThemePalette::light() : dark(); }
  bool operator==(const ThemePalette&) const = default;
};

// Starts from the toolkit's standard dark or light style and lays the palette over it.
void apply_theme_visuals(const ThemePalette& palette, ImGuiStyle& style);

}  // namespace vx
