// LETTERING & BALLOON: the selected element's text, lettering, shape, bridge links, size,
// leading, rotation, tail and colours, with style copying, locking and deleting.
#include <algorithm>
#include <string>

#include "core/export/lettering.h"
#include "imgui.h"
#include "ui/app/editor_app.h"
#include "ui/app/ui_fonts.h"
#include "ui/app/widget_probe.h"
#include "ui/inspector/inspector_sections.h"

namespace vx {

namespace {

// The first entry is also the name shown for an element whose font name is empty.
constexpr const char* FONT_CHOICES[] = {"RedHatText", "Bangers", "BebasNeue"};
// Indexed by the value of BalloonShape, so the order must follow the enum.
constexpr const char* BALLOON_SHAPE_LABELS[] = {"Oval",        "Rounded",      "Spiky Burst",
                                                "Curvy Shout", "Wavy Whisper", "Arrow Callout"};

// Joins the translated text and an id part starting with "##", which ImGui does not show but uses
// to tell apart widgets with the same text.
std::string t(UiLanguage lang, const char* en, const char* zh, const char* id) {
  return std::string(tr(lang, en, zh)) + id;
}

void locked_element_row(SectionContext& ctx, ComicElement& e, SectionEdit& edit) {
  ImGui::PushStyleColor(ImGuiCol_Text, im_color(ctx.pal.accent));
  same_line_label(tr(ctx.lang, "Element locked", "当前元素已锁定"));
  ImGui::PopStyleColor();
  if (probed_button(t(ctx.lang, "Unlock", "解锁", "##unlock_element").c_str())) {
    edit.record_change();
    e.is_locked = false;
  }
}

// type is the caller's working copy of the element's lettering. A pick changes the copy and stores
// it whole, so an element that had no lettering of its own gets a complete set.
void lettering_font_row(SectionContext& ctx, ComicElement& e, LetterOptions& type, SectionEdit& edit,
                        PanelsTabRequests& req) {
  same_line_label(tr(ctx.lang, "Font:", "字体:"));
  std::string shown = type.font_name.empty() ? FONT_CHOICES[0] : type.font_name;
  ImGui::SetNextItemWidth(std::max(60.0f, ImGui::GetContentRegionAvail().x - 90));
  // The closed text is user data (an imported font's name): passed as the preview, never a format.
  bool open = ImGui::BeginCombo("##el_font_cb", shown.c_str());
  probe_item("el_font_cb");
  if (open) {
    // Built only while the list is open: the built-in fonts first, then the imported ones in their
    // stored order.
    std::vector<std::string> names(std::begin(FONT_CHOICES), std::end(FONT_CHOICES));
    for (const auto& f : ctx.app.font_set.custom_fonts) names.push_back(f.name);
    for (size_t i = 0; i < names.size(); ++i) {
      // The entries share the label "##font", so the index is what gives each its own id, even
      // when two fonts have the same name.
      ImGui::PushID(static_cast<int>(i));
      bool picked = ImGui::Selectable("##font", names[i] == type.font_name);
      probe_item("font " + names[i]);
      ImGui::SameLine(ImGui::GetStyle().ItemInnerSpacing.x);
      label(names[i]);
      ImGui::PopID();
      if (picked) {
        edit.record_change();
        type.font_name = names[i];
        e.typography = type;
      }
    }
    ImGui::EndCombo();
  }
  ImGui::SameLine();
  if (probed_small_button(t(ctx.lang, "+ TTF", "+ 导入字体", "##import_font").c_str())) req.import_font = true;
}

void balloon_shape_row(SectionContext& ctx, ComicElement& e, SectionEdit& edit) {
  same_line_label(tr(ctx.lang, "Shape:", "形状:"));
  size_t shape = static_cast<size_t>(e.balloon_shape);
  ImGui::SetNextItemWidth(-1);
  // A shape value beyond the table is shown as an empty text.
  bool open = ImGui::BeginCombo("##el_shape_cb", shape < std::size(BALLOON_SHAPE_LABELS) ? BALLOON_SHAPE_LABELS[shape] : "");
  probe_item("el_shape_cb");
  if (open) {
    for (size_t i = 0; i < std::size(BALLOON_SHAPE_LABELS); ++i)
      if (probed_selectable(BALLOON_SHAPE_LABELS[i], i == shape)) {
        edit.record_change();
        e.balloon_shape = static_cast<BalloonShape>(i);
      }
    ImGui::EndCombo();
  }
}

// Only notes the link in req, because joining concerns a second balloon too, while e is const
// here. The row appears just for balloons drawn without a bubble asset, and only if there is
// another to link to.
void balloon_link_row(SectionContext& ctx, const ComicElement& e, PanelsTabRequests& req,
                      const std::vector<LinkTarget>& targets) {
  if (e.kind != ElementKind::Balloon || e.bubble_asset_id || targets.empty()) return;
  same_line_label(tr(ctx.lang, "Bridge:", "连体气泡:"));
  if (e.join_id) {
    if (probed_small_button(t(ctx.lang, "Unlink", "断开连体", "##unlink").c_str())) {
      // No second id means that the link is to be undone. Returning at once leaves the request as
      // it is, since the list below writes to the same field.
      req.link_balloon = LinkRequest{e.id, std::nullopt};
      return;
    }
    ImGui::SameLine();
  }
  ImGui::SetNextItemWidth(-1);
  // The closed box shows this prompt even when the balloon is linked; the link is told by the
  // Unlink button beside it.
  std::string closed(tr(ctx.lang, "Link to...", "连接到气泡..."));
  bool open = ImGui::BeginCombo("##link_bub_cb", closed.c_str());
  probe_item("link_bub_cb");
  if (open) {
    for (size_t i = 0; i < targets.size(); ++i) {
      // Two balloons may carry the same label, so ids come from the position in the list.
      ImGui::PushID(static_cast<int>(i));
      // Target labels are user text: an id-only selectable with the text drawn beside it.
      bool picked = ImGui::Selectable("##target", false);
      probe_item("link " + std::to_string(i));
      ImGui::SameLine(ImGui::GetStyle().ItemInnerSpacing.x);
      label(targets[i].label);
      ImGui::PopID();
      if (picked) req.link_balloon = LinkRequest{e.id, targets[i].id};
    }
    ImGui::EndCombo();
  }
}

// Locking changes this element alone and is written here. Styling others and deleting go through
// req with the element's id, so the element list does not change while the section still holds a
// reference into it.
void element_action_row(SectionContext& ctx, ComicElement& e, SectionEdit& edit, PanelsTabRequests& req) {
  if (probed_small_button(t(ctx.lang, "Apply Style to All Matching", "样式应用至同类元素", "##apply_style").c_str()))
    req.apply_style = e.id;
  ImGui::SameLine();
  if (probed_small_button(t(ctx.lang, "Lock", "锁", "##lock_element").c_str())) {
    edit.record_change();
    e.is_locked = true;
  }
  ImGui::SameLine();
  if (probed_small_button(t(ctx.lang, "Delete", "删除", "##delete_element").c_str())) req.delete_element = e.id;
}

}  // namespace

// Finds the selected element, then draws its controls from top to bottom. Simple fields are edited
// in place through edit, lettering goes through a working copy, and whatever reaches beyond this
// element is left to the caller in req.
void lettering_section(SectionContext& ctx, SectionEdit& edit, PanelsTabRequests& req,
                       const std::vector<LinkTarget>& targets) {
  EditorApp& app = ctx.app;
  if (!app.selected_element || app.current_page >= app.project.pages.size()) return;
  auto& elements = app.project.pages[app.current_page].elements;
  auto it = std::find_if(elements.begin(), elements.end(), [&](const ComicElement& x) { return x.id == *app.selected_element; });
  // The selection is an id and can outlive its element or belong to another page; the card then
  // stays empty.
  if (it == elements.end()) return;
  ComicElement& e = *it;
  // A locked element offers nothing but its unlock button, so none of the controls below can
  // change it.
  if (e.is_locked) {
    locked_element_row(ctx, e, edit);
    return;
  }
  // Measured before this frame's edits, so the warning answers a changed text or size one frame
  // later.
  if (text_overflows(e, app.font_set)) {
    TextSize small(app.ui_fonts, 11);
    ImGui::PushStyleColor(ImGuiCol_Text, im_color(ctx.pal.error));
    label(tr(ctx.lang, "⚠ Text overflows balloon — resize or shrink font", "⚠ 文字超出边界：请放大气泡或调小字号"));
    probe_item("overflow warning");
    ImGui::PopStyleColor();
  }
  // Fills the width and is three text lines tall, plus the frame's padding above and below.
  edit_text("##element_text", e.text, edit, true,
            ImVec2(-1, ImGui::GetTextLineHeight() * 3 + ImGui::GetStyle().FramePadding.y * 2));

  // A copy, with defaults where the element has none. Showing the card therefore does not give the
  // element lettering of its own; only a change stores it.
  LetterOptions type = e.typography.value_or(LetterOptions::create_default());
  bool vertical = type.vertical;
  if (probed_checkbox(t(ctx.lang, VERTICAL_LETTERING_LABEL, "日/中文竖排文字 (Vertical)", "##vertical").c_str(),
                      &vertical)) {
    edit.record_change();
    // The copy is changed as well as the element, so that a font picked further down stores the
    // new direction with it.
    type.vertical = vertical;
    e.typography = type;
  }
  lettering_font_row(ctx, e, type, edit, req);
  balloon_shape_row(ctx, e, edit);
  balloon_link_row(ctx, e, req, targets);
  edit_slider(t(ctx.lang, "Size", "字号", "##el_size").c_str(), e.font_size, 10, 96, edit, "%.0f");
  edit_slider(t(ctx.lang, "Leading", "行距", "##el_leading").c_str(), e.line_height_multiplier, 0.85f, 2.0f, edit);
  edit_slider(t(ctx.lang, "Rotate", "旋转", "##el_rotate").c_str(), e.rotation_degrees, -45, 45, edit, "%.0f");
  edit_checkbox(t(ctx.lang, "Hide Tail", "隐藏气泡尾标", "##hide_tail").c_str(), e.hides_tail, edit);
  same_line_label(tr(ctx.lang, "Fill:", "填充:"));
  ImGui::SetNextItemWidth(-1);
  edit_text("##el_fill", e.fill_hex, edit);
  same_line_label(tr(ctx.lang, "Text:", "文字:"));
  ImGui::SetNextItemWidth(-1);
  edit_text("##el_text_hex", e.text_hex, edit);
  element_action_row(ctx, e, edit, req);
}

}  // namespace vx
