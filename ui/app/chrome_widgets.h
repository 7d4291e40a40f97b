// ui/app/chrome_widgets.h: the drawing pieces the top bar, tool rail, page strip and status
// line share: text of a given size, framed buttons, hover texts and crisp separator lines.
//
// Texts here are fixed texts of the program or texts drawn with TextUnformatted-like calls:
// nothing passed in is ever used as a format string.
#pragma once
#include <string>
#include <string_view>

#include "imgui.h"
#include "ui/app/theme.h"

namespace vx {

struct UiFonts;

ImVec4 to_imvec4(UiColor c);

// ---- Text of a given size ----

ImVec2 sized_text_size(const UiFonts& fonts, std::string_view text, float size);
// Text of `size` points as an item of the layout; `strong` draws it emphasised.
void sized_text(const UiFonts& fonts, std::string_view text, float size, UiColor colour, bool strong = false);
// Draws the text at a screen position without adding an item.
void draw_sized_text(const UiFonts& fonts, ImVec2 pos, std::string_view text, float size, UiColor colour,
                     bool strong);

// ---- Buttons ----

struct FramedButton {
  const char* id;          // unique in the window; also what the widget probe records
  std::string_view label;  // shown centred, strong
  ImVec2 size;             // points
  float label_size = 11.5f;
  UiColor label_colour, fill, border;
  float border_width = 1.0f;
  float rounding = 6.0f;
};
// A button of fixed size painted with the given colours (lighter while hovered, darker while
// held). True on a click.
bool framed_button(const UiFonts& fonts, const FramedButton& b);

// An ordinary button whose label is strong text in `text` on a `fill` of its own; `id` is what
// the widget probe records.
bool filled_button(const UiFonts& fonts, const char* id, std::string_view label, UiColor text, UiColor fill);
float filled_button_width(const UiFonts& fonts, std::string_view label);

// The toolkit's button that reports a click at the press, so that a press on it while its
// drop-down is open closes the drop-down instead of opening it again.
bool press_button(const char* label);

// A hover text for the item just drawn.
void hover_text(std::string_view text);

// ---- Lines ----

// A vertical line one pixel wide over the row's frame height, with `spacing` points on both
// sides, as an item of the current row (the items beside it are placed with SameLine(0, 0)).
void vertical_separator(UiColor colour, float spacing = 6.0f);
// A horizontal line one pixel high across the available width with `spacing` points above
// and below (with the item spacing of the layout set to 0 around it).
void horizontal_separator(UiColor colour, float spacing = 6.0f);
// A filled rectangle on whole pixels: lines drawn this way keep their full colour.
void crisp_rect(ImDrawList* dl, ImVec2 min, ImVec2 max, UiColor colour);

// ---- The widget probe ----

// Records a rectangle under a label, for widgets whose last item is not their own (combo
// boxes whose list is open).
void probe_rect(std::string_view label, ImVec2 min, ImVec2 max, bool disabled = false);

}  // namespace vx
