/*
 * Draws the cards, buttons and controls of the inspector's sections and turns what the user does
 * in them into undo snapshots and change marks. A frame's record starts in SectionEdit::begin, the
 * edit controls fill it while they are drawn, and push_section_undo and mark_section_changes then
 * hand it to the app. Each edit control draws a copy of its value and, on a change, records first
 * and writes second, because the snapshot copies the book as it stands at that moment. The value
 * controls at the end write their field without any record.
 */
#include "ui/inspector/inspector_widgets.h"

#include <algorithm>
#include <cmath>

#include "imgui_internal.h"
#include "imgui_stdlib.h"
#include "core/model/color.h"
#include "ui/app/editor_app.h"
#include "ui/app/widget_probe.h"

namespace vx {

// ---- Edit record ----

SectionEdit SectionEdit::begin(const EditorApp& app) {
  // The record points at the app's book instead of copying it, so it must not outlive the app. The
  // press flag is read once, here.
  SectionEdit e;
  e.book = &app.project;
  e.snapshot_pushed_this_press = app.drag_undo_pushed;
  return e;
}

// Copies the whole book, so it has to run before the field is written. A second edit in the same
// frame finds the slot filled and keeps the earlier snapshot, which makes both edits one undo
// step.
void SectionEdit::record_change() {
  if (!undo_slot && !snapshot_pushed_this_press) undo_slot = *book;
  changed = true;
}

void push_section_undo(EditorApp& app, SectionEdit& edit) {
  if (!edit.undo_slot) return;
  app.push_undo_once(std::move(*edit.undo_slot));
  // A moved-from optional still holds a value; without the reset a second call would push an
  // emptied book.
  edit.undo_slot.reset();
}

// A page change outranks a book-only change, while the other pages are marked in either case. The
// current page is skipped in that list.
void mark_section_changes(EditorApp& app, const SectionEdit& edit) {
  if (edit.changed) app.mark_changed();
  else if (edit.book_changed) app.mark_book_changed();
  for (size_t i : edit.other_pages)
    if (i != app.current_page) app.mark_page_changed(i);
}

// ---- Look ----

ImU32 im_color(UiColor c) { return IM_COL32(c.r, c.g, c.b, c.a); }

// Without a font nothing is pushed, and the destructor then pops nothing.
TextSize::TextSize(const UiFonts& fonts, float size) {
  auto [font, scale] = fonts.for_size(size);
  if (!font) return;
  // The scale is read when the font is pushed; restored at once so other users of the same
  // baked font keep their size.
  float old = font->Scale;
  font->Scale = scale;
  ImGui::PushFont(font);
  font->Scale = old;
  pushed_ = true;
}

TextSize::~TextSize() {
  if (pushed_) ImGui::PopFont();
}

// With a width of 300 the body gets 284 points and its items 0.62 of that, about 176.
void section_card(const EditorApp& app, const ThemePalette& pal, std::string_view heading,
                  const std::function<void()>& body) {
  {
    TextSize small(app.ui_fonts, 11);
    ImGui::PushStyleColor(ImGuiCol_Text, im_color(pal.muted_text));
    ImGui::TextUnformatted(heading.data(), heading.data() + heading.size());
    probe_item(heading);
    ImGui::PopStyleColor();
  }
  // The frame is drawn behind the body once its height is known.
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const float margin = 8;
  ImVec2 top = ImGui::GetCursorScreenPos();
  float width = ImGui::GetContentRegionAvail().x;
  ImDrawListSplitter splitter;  // its own: cards hold rows that split too
  splitter.Split(dl, 2);
  splitter.SetCurrentChannel(dl, 1);
  ImGui::SetCursorScreenPos(ImVec2(top.x + margin, top.y + margin));
  // Keeps the ids of equally labelled controls in different cards apart.
  ImGui::PushID(heading.data(), heading.data() + heading.size());
  ImGui::BeginGroup();
  ImGui::PushItemWidth((width - 2 * margin) * 0.62f);  // room for the label on the right
  // The card's height is still unknown, hence the huge bottom; intersecting with the current clip
  // keeps the window's own limits.
  ImGui::PushClipRect(ImVec2(top.x + margin - 1, top.y), ImVec2(top.x + width - margin + 1, 1e9f), true);
  // Columns and right-aligned widgets measure against the card's inner width.
  float old_work_max = ImGui::GetCurrentWindow()->WorkRect.Max.x;
  // These two edges belong to the window, not to the group, so they are put back after the body or
  // later cards would shrink.
  ImGui::GetCurrentWindow()->WorkRect.Max.x = top.x + width - margin;
  float old_content_max = ImGui::GetCurrentWindow()->ContentRegionRect.Max.x;
  ImGui::GetCurrentWindow()->ContentRegionRect.Max.x = top.x + width - margin;
  body();
  ImGui::GetCurrentWindow()->WorkRect.Max.x = old_work_max;
  ImGui::GetCurrentWindow()->ContentRegionRect.Max.x = old_content_max;
  ImGui::PopClipRect();
  ImGui::PopItemWidth();
  ImGui::EndGroup();
  ImGui::PopID();
  // The last item is the group here, so this must be read before another item is submitted.
  float bottom = ImGui::GetItemRectMax().y + margin;
  // Channel 0 is merged beneath channel 1, so the fill lands under the body drawn earlier.
  splitter.SetCurrentChannel(dl, 0);
  dl->AddRectFilled(top, ImVec2(top.x + width, bottom), im_color(pal.surface), 8);
  dl->AddRect(top, ImVec2(top.x + width, bottom), im_color(pal.border), 8, 0, 1);
  splitter.Merge(dl);
  ImGui::SetCursorScreenPos(ImVec2(top.x, bottom));
  // Reports the card's full width to the layout and leaves the gap below it.
  ImGui::Dummy(ImVec2(width, 8));
}

// A selected button keeps the accent under the pointer; only an unselected one changes on hover.
// The pop counts must match the five colours and two variables pushed.
bool fill_button(const char* label, bool selected, ImVec2 size, const ThemePalette& pal, UiColor rest,
                 float rounding, float border) {
  UiColor fill = selected ? pal.accent : rest;
  ImGui::PushStyleColor(ImGuiCol_Button, im_color(fill));
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, im_color(selected ? pal.accent : pal.raised));
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, im_color(pal.accent));
  ImGui::PushStyleColor(ImGuiCol_Text, im_color(selected ? pal.accent_text : pal.text));
  ImGui::PushStyleColor(ImGuiCol_Border, im_color(selected ? pal.accent : pal.border));
  ImGui::PushStyleVar(ImGuiStyleVar_FrameRounding, rounding);
  ImGui::PushStyleVar(ImGuiStyleVar_FrameBorderSize, border);
  bool pressed = probed_button(label, size);
  ImGui::PopStyleVar(2);
  ImGui::PopStyleColor(5);
  return pressed;
}

bool swatch_button(const char* id, const std::string& probe_label, std::string_view hex, ImVec2 size,
                   float rounding, UiColor border, float border_width) {
  bool pressed = ImGui::InvisibleButton(id, size);
  probe_item(probe_label);
  Rgba8 c = parse_hex_color(hex);
  ImDrawList* dl = ImGui::GetWindowDrawList();
  ImVec2 a = ImGui::GetItemRectMin(), b = ImGui::GetItemRectMax();
  // Always opaque, whatever alpha the parsed colour has.
  dl->AddRectFilled(a, b, IM_COL32(c.r, c.g, c.b, 255), rounding);
  dl->AddRect(a, b, im_color(border), rounding, 0, border_width);
  return pressed;
}

void label(std::string_view text) { ImGui::TextUnformatted(text.data(), text.data() + text.size()); }

void same_line_label(std::string_view text) {
  ImGui::AlignTextToFramePadding();
  label(text);
  ImGui::SameLine();
}

// Three columns in 300 points with a spacing of 8 give (300 - 16) / 3, about 94.7. The floor of 1
// matters because ImGui reads a negative width as an offset from the right edge. `n` must be at
// least 1.
float column_width(int n) {
  float spacing = ImGui::GetStyle().ItemSpacing.x;
  return std::max(1.0f, (ImGui::GetContentRegionAvail().x - spacing * static_cast<float>(n - 1)) / n);
}

// ---- Controls bound to the book ----

bool edit_checkbox(const char* label, bool& field, SectionEdit& edit) {
  bool v = field;
  if (!probed_checkbox(label, &v)) return false;
  edit.record_change();
  field = v;
  return true;
}

// Not-a-number is caught first, since clamp would pass it through.
static float shown_in_range(double stored, float lo, float hi) {
  if (std::isnan(stored)) return lo;
  return static_cast<float>(std::clamp(stored, static_cast<double>(lo), static_cast<double>(hi)));
}

// A stored 150 in a 0 to 100 slider shows as 100 and stays 150 until the slider is moved.
bool edit_slider(const char* label, double& field, float lo, float hi, SectionEdit& edit, const char* format) {
  float v = shown_in_range(field, lo, hi);
  // Continuous: the value follows the pointer, not the digits shown beside it.
  bool moved =
      ImGui::SliderFloat(label, &v, lo, hi, format, ImGuiSliderFlags_AlwaysClamp | ImGuiSliderFlags_NoRoundToFormat);
  probe_item(label);
  if (!moved) return false;
  edit.record_change();
  field = v;
  return true;
}

// The field's id while the undo step of its current activation is taken.
static bool typing_step_taken(ImGuiID id) { return ImGui::GetStateStorage()->GetBool(id, false); }

// Typing "ab" over two frames records an undo step for "a" and only a change mark for "b". The
// flag that tells them apart sits in the window's state storage under the field's id, so it lasts
// between frames.
bool edit_text(const char* label, std::string& field, SectionEdit& edit, bool multiline, ImVec2 size) {
  std::string text = field;
  bool typed = multiline ? ImGui::InputTextMultiline(label, &text, size) : ImGui::InputText(label, &text);
  probe_item(label);
  ImGuiID id = ImGui::GetItemID();
  // A new activation takes a new step, also after one that ended with the field not drawn.
  if (ImGui::IsItemActivated()) ImGui::GetStateStorage()->SetBool(id, false);
  bool changed = typed && text != field;
  if (changed) {
    if (!typing_step_taken(id)) {
      edit.record_change();
      ImGui::GetStateStorage()->SetBool(id, true);
    } else {
      edit.mark_only();
    }
    field = std::move(text);
  }
  // Cleared last, so a change reported in the very frame the field goes inactive still joins the
  // running step.
  if (!ImGui::IsItemActive()) ImGui::GetStateStorage()->SetBool(id, false);
  return changed;
}

// ---- Controls on application state ----

bool value_slider(const char* label, double& field, float lo, float hi, const char* format) {
  float v = shown_in_range(field, lo, hi);
  // Unlike edit_slider this rounds to the format: with "%.2f" a drag to 0.337 stores 0.34.
  bool moved = ImGui::SliderFloat(label, &v, lo, hi, format, ImGuiSliderFlags_AlwaysClamp);
  probe_item(label);
  if (moved) field = v;
  return moved;
}

// Goes through a double copy and writes back only on a move, so an out-of-range value survives
// being shown.
bool value_slider(const char* label, float& field, float lo, float hi, const char* format) {
  double v = field;
  bool moved = value_slider(label, v, lo, hi, format);
  if (moved) field = static_cast<float>(v);
  return moved;
}

// Edits the field in place, so it holds each keystroke at once.
bool text_field(const char* label, std::string& field) {
  bool typed = ImGui::InputText(label, &field);
  probe_item(label);
  return typed;
}

}  // namespace vx
