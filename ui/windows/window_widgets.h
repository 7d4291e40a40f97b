// ui/windows/window_widgets.h: small drawing helpers the library windows share.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "imgui.h"
#include "ui/app/theme.h"
#include "ui/app/translation.h"
#include "ui/app/ui_fonts.h"

namespace vx {

// tr() for an ImGui label: every text tr() can return is a string literal, so it ends in NUL.
inline const char* trc(UiLanguage lang, std::string_view en, std::string_view zh) {
  return tr(lang, en, zh).data();
}

inline ImVec4 to_imvec4(UiColor c) { return ImVec4(c.r / 255.f, c.g / 255.f, c.b / 255.f, c.a / 255.f); }

// User or data text, never read as a format string.
void colored_text(std::string_view text, UiColor color);
// Text drawn at `size` points from the nearest baked font.
void sized_text(const UiFonts& fonts, float size, std::string_view text, UiColor color);
// A horizontal line with `spacing` points above and below.
void spaced_separator(float spacing = 6.0f);
// A vertical line between two items of a row, with `spacing` points each side.
void vertical_separator(float spacing = 6.0f);
// Width of a button showing `label` (text before "##").
float button_width(const char* label);

// A framed child region: fill, 1-point border, rounding and inner margin; end with end_card().
void begin_card(const char* id, ImVec2 size, UiColor fill, UiColor border, float rounding, float margin);
void end_card();

// A child region `id`, as tall as its rows up to `max_height`, holding `count` cells in rows of
// `columns`, each row exactly `row_h` high. Only the rows in view are drawn: `cell(i)` draws cell
// i inside a group at its place, so what a cell costs is paid only when it can be seen.
void clipped_grid(const char* id, size_t count, size_t columns, float row_h, float max_height,
                  const std::function<void(size_t)>& cell);

}  // namespace vx

namespace vx {
// A window of the given default size, first placed in the middle of the main window.
bool begin_centred_window(const char* title_and_id, bool* open, ImVec2 default_size);
}  // namespace vx
