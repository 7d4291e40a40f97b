/*
 * Draws text at any size, buttons in given colours and pixel-aligned lines into the current ImGui
 * window. The functions that take part in the layout submit an item first, a Dummy or a button,
 * and then paint over the place it was given, so they must run while a window is open. Measuring
 * and drawing choose their font through one helper, which keeps centring and button widths in step
 * with the glyphs. Buttons also report an id or label to the widget probe, through which tests
 * find what was drawn.
 */
#include "ui/app/chrome_widgets.h"

#include <algorithm>
#include <cmath>

#include "imgui_internal.h"
#include "ui/app/ui_fonts.h"
#include "ui/app/widget_probe.h"

namespace vx {

namespace {

// Falls back to ImGui's current font when the set has none for this size. The pixel size handed
// back is the requested one, so the font is drawn at that size whatever size it was built for.
std::pair<ImFont*, float> font_for(const UiFonts& fonts, float size) {
  auto [font, scale] = fonts.for_size(size);
  (void)scale;
  return {font ? font : ImGui::GetFont(), size};
}

// Moves each channel the fraction |t| of the way to its target and keeps alpha. A channel of 200
// becomes 170 at t = -0.15 and 204 (from 204.4) at t = 0.08. |t| must not exceed 1, or the result
// leaves the byte range.
UiColor shade(UiColor c, float t) {  // t > 0 toward white, t < 0 toward black
  auto ch = [t](uint8_t v) {
    float target = t > 0 ? 255.0f : 0.0f;
    return static_cast<uint8_t>(std::lround(v + (target - v) * std::fabs(t)));
  };
  return {ch(c.r), ch(c.g), ch(c.b), c.a};
}

}  // namespace

ImVec4 to_imvec4(UiColor c) { return {c.r / 255.f, c.g / 255.f, c.b / 255.f, c.a / 255.f}; }

// ---- Text of a given size ----

ImVec2 sized_text_size(const UiFonts& fonts, std::string_view text, float size) {
  auto [font, px] = font_for(fonts, size);
  return font->CalcTextSizeA(px, FLT_MAX, 0.0f, text.data(), text.data() + text.size());
}

void draw_sized_text(const UiFonts& fonts, ImVec2 pos, std::string_view text, float size, UiColor colour,
                     bool strong) {
  auto [font, px] = font_for(fonts, size);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const char* b = text.data();
  const char* e = b + text.size();
  dl->AddText(font, px, pos, colour.packed(), b, e);
  // Emphasis without a bold face: the glyphs once more, one pixel to the right.
  if (strong) dl->AddText(font, px, ImVec2(pos.x + 1.0f, pos.y), colour.packed(), b, e);
}

void sized_text(const UiFonts& fonts, std::string_view text, float size, UiColor colour, bool strong) {
  ImVec2 extent = sized_text_size(fonts, text, size);
  // The second pass of strong text reaches one pixel further right, so the item grows with it.
  if (strong) extent.x += 1.0f;
  // Read before Dummy, which moves the layout cursor on.
  ImVec2 pos = ImGui::GetCursorScreenPos();
  ImGui::Dummy(extent);
  draw_sized_text(fonts, pos, text, size, colour, strong);
}

// ---- Buttons ----

bool framed_button(const UiFonts& fonts, const FramedButton& b) {
  // The invisible button only takes the input. The hover and active tests below refer to the last
  // item, so no other item may come in between.
  bool clicked = ImGui::InvisibleButton(b.id, b.size);
  probe_item(b.id);
  ImVec2 min = ImGui::GetItemRectMin(), max = ImGui::GetItemRectMax();
  UiColor fill = b.fill;
  if (ImGui::IsItemActive()) fill = shade(fill, -0.15f);
  else if (ImGui::IsItemHovered()) fill = shade(fill, 0.08f);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  dl->AddRectFilled(min, max, fill.packed(), b.rounding);
  dl->AddRect(min, max, b.border.packed(), b.rounding, 0, b.border_width);
  if (!b.label.empty()) {
    ImVec2 t = sized_text_size(fonts, b.label, b.label_size);
    // The 1 is the strong pass's extra pixel, and flooring starts the text on a whole pixel. A
    // label 40 wide in a button 100 wide at x = 10 starts at floor(10 + 59 / 2) = 39.
    ImVec2 pos(IM_FLOOR(min.x + (b.size.x - t.x - 1) / 2), IM_FLOOR(min.y + (b.size.y - t.y) / 2));
    draw_sized_text(fonts, pos, b.label, b.label_size, b.label_colour, true);
  }
  return clicked;
}

float filled_button_width(const UiFonts& fonts, std::string_view label) {
  return sized_text_size(fonts, label, ImGui::GetFontSize()).x + 1 + ImGui::GetStyle().FramePadding.x * 2;
}

bool filled_button(const UiFonts& fonts, const char* id, std::string_view label, UiColor text, UiColor fill) {
  ImGui::PushStyleColor(ImGuiCol_Button, to_imvec4(fill));
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, to_imvec4(shade(fill, 0.1f)));
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, to_imvec4(shade(fill, -0.15f)));
  // The ImGui label is the same for every button drawn here, so the pushed id is what tells two of
  // them apart.
  ImGui::PushID(id);
  bool clicked = ImGui::Button("##filled", ImVec2(filled_button_width(fonts, label), ImGui::GetFrameHeight()));
  ImGui::PopID();
  ImGui::PopStyleColor(3);
  probe_item(id);
  ImVec2 min = ImGui::GetItemRectMin();
  ImVec2 pos(min.x + ImGui::GetStyle().FramePadding.x, min.y + ImGui::GetStyle().FramePadding.y);
  draw_sized_text(fonts, pos, label, ImGui::GetFontSize(), text, true);
  return clicked;
}

bool press_button(const char* label) {
  bool pressed = ImGui::ButtonEx(label, ImVec2(0, 0), ImGuiButtonFlags_PressedOnClick);
  probe_item(label);
  return pressed;
}

void hover_text(std::string_view text) {
  if (!ImGui::IsItemHovered()) return;
  ImGui::BeginTooltip();
  ImGui::TextUnformatted(text.data(), text.data() + text.size());
  ImGui::EndTooltip();
}

// ---- Lines ----

void crisp_rect(ImDrawList* dl, ImVec2 min, ImVec2 max, UiColor colour) {
  // Whole pixels, and no anti-aliased fringe: an unrounded filled rectangle is two triangles.
  min = ImVec2(IM_FLOOR(min.x), IM_FLOOR(min.y));
  // Keeps at least one pixel each way: a line from x = 10.2 to 10.9 would floor to nothing and
  // becomes 10 to 11.
  max = ImVec2(std::max(IM_FLOOR(max.x), min.x + 1), std::max(IM_FLOOR(max.y), min.y + 1));
  dl->AddRectFilled(min, max, colour.packed());
}

void vertical_separator(UiColor colour, float spacing) {
  float h = ImGui::GetFrameHeight();
  ImVec2 pos = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(spacing * 2 + 1, h));
  float x = pos.x + spacing;
  crisp_rect(ImGui::GetWindowDrawList(), ImVec2(x, pos.y), ImVec2(x + 1, pos.y + h), colour);
}

void horizontal_separator(UiColor colour, float spacing) {
  float w = ImGui::GetContentRegionAvail().x;
  ImVec2 pos = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(w, spacing * 2 + 1));
  float y = pos.y + spacing;
  crisp_rect(ImGui::GetWindowDrawList(), ImVec2(pos.x, y), ImVec2(pos.x + w, y + 1), colour);
}

// ---- The widget probe ----

void probe_rect(std::string_view label, ImVec2 min, ImVec2 max, bool disabled) {
  WidgetProbe* probe = active_widget_probe();
  if (!probe) return;
  probe->widgets.push_back(ProbedWidget{std::string(label), min, max, disabled});
}

}  // namespace vx
