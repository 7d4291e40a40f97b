// DRAWING LAYERS: add, duplicate, clear and merge buttons, the layer list (top layer first)
// and the current layer's properties; list operations are carried out after the card.
#include <algorithm>
#include <string>

#include "core/drawing/layer_edits.h"
#include "imgui.h"
#include "ui/app/editor_app.h"
#include "ui/app/widget_probe.h"
#include "ui/inspector/inspector_sections.h"

namespace vx {

namespace {

// Indexed by the value of BlendMode, which layer_properties() casts both ways, so the order here
// must be that of the enum.
constexpr const char* BLEND_MODE_LABELS[] = {"Normal", "Multiply", "Screen", "Overlay", "Darken", "Lighten"};

// Draws two rows of three buttons that only note a wish in req. No layer is added, removed or
// merged while the card still holds references into the page's layer list.
void add_and_action_rows(SectionContext& ctx, LayerRequests& req) {
  struct Add {
    const char *en, *zh;
    LayerKind kind;
  };
  const Add adds[] = {{"+ Ink", "+ 墨线", LayerKind::Ink},
                      {"+ Color", "+ 上色", LayerKind::Color},
                      {"+ Sketch", "+ 草稿", LayerKind::Sketch}};
  float w = column_width(3);
  // Buttons are placed by column from this left edge, not after one another, so both rows line up
  // however wide the translated texts are.
  float x0 = ImGui::GetCursorPosX();
  for (int i = 0; i < 3; ++i) {
    if (i) ImGui::SameLine(x0 + i * (w + ImGui::GetStyle().ItemSpacing.x));
    std::string label = std::string(tr(ctx.lang, adds[i].en, adds[i].zh)) + "##add_layer";
    label += std::to_string(i);
    if (probed_button(label.c_str())) req.add_kind = adds[i].kind;
  }
  struct Action {
    const char *en, *zh;
    // Points into req, so one loop can set three different flags.
    bool* flag;
  };
  const Action actions[] = {{"Duplicate", "复制层", &req.duplicate},
                            {"Clear", "清空层", &req.clear},
                            {"Merge Dn", "向下合并", &req.merge_down}};
  for (int i = 0; i < 3; ++i) {
    if (i) ImGui::SameLine(x0 + i * (w + ImGui::GetStyle().ItemSpacing.x));
    std::string label = std::string(tr(ctx.lang, actions[i].en, actions[i].zh)) + "##layer_action";
    label += std::to_string(i);
    if (probed_small_button(label.c_str())) *actions[i].flag = true;
  }
}

// The delete and move buttons at the row's right end, right to left: "×", "↑", "↓".
void layer_row_buttons(size_t row, size_t count, float right_edge, LayerRequests& req) {
  const std::string n = std::to_string(row);
  struct B {
    std::string label;
    int what;  // 0 delete, 1 up, 2 down
  };
  std::vector<B> shown;
  // With three layers, the top row 2 gets delete and down, row 1 gets all three, and row 0 gets
  // delete and up. A single layer gets no button, as a page keeps at least one.
  if (count > 1) shown.push_back({"×##del" + n, 0});
  // The list draws the highest index first, so moving up means swapping with row + 1.
  if (row + 1 < count) shown.push_back({"↑##up" + n, 1});
  if (row > 0) shown.push_back({"↓##down" + n, 2});
  float x = right_edge;
  float spacing = ImGui::GetStyle().ItemSpacing.x;
  for (const B& b : shown) {
    // The last argument of CalcTextSize() leaves the part from "##" on out of the measure;
    // otherwise the hidden id would widen the button.
    float w = ImGui::CalcTextSize(b.label.c_str(), nullptr, true).x + ImGui::GetStyle().FramePadding.x * 2;
    // x walks leftwards. With a right edge of 200, a width of 20 and a spacing of 8, the first
    // button starts at 180 and the next one ends at 172.
    x -= w;
    ImGui::SameLine();
    ImGui::SetCursorScreenPos(ImVec2(x, ImGui::GetCursorScreenPos().y));
    x -= spacing;
    if (probed_small_button(b.label.c_str())) {
      if (b.what == 0) req.remove = row;
      else if (b.what == 1) req.swap = std::pair(row, row + 1);
      else req.swap = std::pair(row, row - 1);
    }
  }
}

// Draws one row as a small card. The contents come first, as the card's height is known only after
// them, and the background is then put behind through the lower draw channel. A click on the name
// writes current, the caller's copy, and not the app's own index.
void layer_row(SectionContext& ctx, ComicPage& page, size_t row, size_t& current, SectionEdit& edit,
               LayerRequests& req) {
  ComicLayer& layer = page.layers[row];
  const ThemePalette& pal = ctx.pal;
  bool is_current = row == current;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  const float pad = 6;
  ImVec2 top = ImGui::GetCursorScreenPos();
  float width = ImGui::GetContentRegionAvail().x;
  ImDrawListSplitter splitter;  // its own: cards hold rows that split too
  splitter.Split(dl, 2);
  splitter.SetCurrentChannel(dl, 1);
  ImGui::SetCursorScreenPos(ImVec2(top.x + pad, top.y + pad));
  // Widgets of different rows would share an id where their labels are equal; the row number keeps
  // them apart.
  ImGui::PushID(static_cast<int>(row));
  ImGui::BeginGroup();

  edit_checkbox(("##visible" + std::to_string(row)).c_str(), layer.is_visible, edit);
  ImGui::SameLine();
  std::string lock = std::string(layer.is_locked ? "L" : "U") + "##lock" + std::to_string(row);
  if (probed_small_button(lock.c_str())) {
    edit.record_change();
    layer.is_locked = !layer.is_locked;
  }
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", std::string(tr(ctx.lang, "Lock / Unlock Layer", "锁定 / 解锁图层")).c_str());
  ImGui::SameLine();
  // The name is user text: shown unformatted, the label only an id.
  ImVec2 name_pos = ImGui::GetCursorScreenPos();
  // What is left after both pads and the widgets already drawn, less 70 at the right end for the
  // row buttons. For a width of 260 with the name starting 60 from the left, 260 - 12 - 54 - 70 =
  // 124. In a narrow panel it stays at 20, since a width of zero or less has another meaning to
  // ImGui.
  float name_w = std::max(20.0f, width - 2 * pad - (name_pos.x - top.x - pad) - 70);
  std::string select_id = "##select" + std::to_string(row);
  ImGui::PushStyleColor(ImGuiCol_Text, im_color(is_current ? pal.accent_text : pal.text));
  if (probed_selectable(select_id.c_str(), is_current, 0, ImVec2(name_w, 0))) current = row;
  // Back to where the selectable began, so that the name is drawn on top of it; a long name is cut
  // at name_w and does not run under the buttons.
  ImGui::SetCursorScreenPos(name_pos);
  ImGui::PushClipRect(name_pos, ImVec2(name_pos.x + name_w, name_pos.y + ImGui::GetFrameHeight()), true);
  ImGui::TextUnformatted(layer.name.c_str());
  ImGui::PopClipRect();
  ImGui::PopStyleColor();
  layer_row_buttons(row, page.layers.size(), top.x + width - pad, req);

  ImGui::EndGroup();
  ImGui::PopID();
  // EndGroup() makes the whole group the last item, so this is the lower edge of its tallest
  // widget. An item drawn in between would change what is measured.
  float bottom = ImGui::GetItemRectMax().y + pad;
  // Drawn last but merged underneath: channel 0 comes before channel 1, which holds the widgets.
  splitter.SetCurrentChannel(dl, 0);
  ImVec2 br(top.x + width, bottom);
  dl->AddRectFilled(top, br, im_color(is_current ? pal.raised : pal.panel), 6);
  dl->AddRect(top, br, im_color(is_current ? pal.accent : pal.border), 6, 0, is_current ? 1.5f : 1.0f);
  splitter.Merge(dl);
  ImGui::SetCursorScreenPos(ImVec2(top.x, bottom));
  ImGui::Dummy(ImVec2(width, 3));
}

// The index must be valid; layers_section() clamps it before the call.
void layer_properties(SectionContext& ctx, ComicPage& page, size_t shown, SectionEdit& edit) {
  ComicLayer& layer = page.layers[shown];
  same_line_label(tr(ctx.lang, "Name:", "名称:"));
  ImGui::SetNextItemWidth(-1);
  edit_text("##layer_name", layer.name, edit);

  std::string opacity = std::string(tr(ctx.lang, "Opacity", "透明度")) + "##layer_opacity";
  edit_slider(opacity.c_str(), layer.opacity, 0.05f, 1.0f, edit);

  same_line_label(tr(ctx.lang, "Blend:", "混合:"));
  size_t mode = static_cast<size_t>(layer.blend_mode);
  // A stored mode beyond the table shows an empty box instead of reading past the end.
  const char* shown_mode = mode < std::size(BLEND_MODE_LABELS) ? BLEND_MODE_LABELS[mode] : "";
  ImGui::SetNextItemWidth(-1);
  bool open = ImGui::BeginCombo("##layer_blend_cb", shown_mode);
  probe_item("layer_blend_cb");
  if (open) {
    for (size_t i = 0; i < std::size(BLEND_MODE_LABELS); ++i)
      if (probed_selectable(BLEND_MODE_LABELS[i], i == mode)) {
        edit.record_change();
        layer.blend_mode = static_cast<BlendMode>(i);
      }
    ImGui::EndCombo();
  }

  edit_checkbox((std::string(tr(ctx.lang, "Clip inside panels", "将笔迹裁切限制在分镜框内")) + "##panel_clip").c_str(),
                layer.panel_clip, edit);
  // The bottom layer has nothing below to clip to.
  if (shown > 0)
    edit_checkbox(
        (std::string(tr(ctx.lang, "Clip to layer below", "向下剪贴蒙版 (Clip Below)")) + "##clip_below").c_str(),
        layer.clip_to_below, edit);
  // Without mask strokes there is nothing to hide, invert or clear, so Clear Mask also makes this
  // row vanish from the next frame on.
  if (!layer.mask_strokes.empty()) {
    edit_checkbox((std::string(tr(ctx.lang, "Hide Mask", "关闭蒙版")) + "##mask_off").c_str(), layer.mask_disabled,
                  edit);
    ImGui::SameLine();
    edit_checkbox((std::string(tr(ctx.lang, "Invert Mask", "反转蒙版")) + "##mask_inv").c_str(),
                  layer.mask_inverted, edit);
    ImGui::SameLine();
    if (probed_small_button((std::string(tr(ctx.lang, "Clear Mask", "删蒙版")) + "##mask_clear").c_str())) {
      edit.record_change();
      layer.mask_strokes.clear();
    }
  }
}

}  // namespace

// Draws the card from top to bottom: buttons, rows, properties. Edits to a single layer are
// written at once through edit, while changes to the list itself wait in req for
// carry_out_layer_requests().
void layers_section(SectionContext& ctx, SectionEdit& edit, LayerRequests& req) {
  EditorApp& app = ctx.app;
  add_and_action_rows(ctx, req);
  ImGui::Dummy(ImVec2(0, 4));
  if (app.current_page >= app.project.pages.size()) return;
  ComicPage& page = app.project.pages[app.current_page];
  if (page.layers.empty()) return;
  // Rows change this copy, and the app gets it only at the end. The properties below thus still
  // belong to the layer that was current when the frame began, and a field in use does not write
  // into the layer just clicked.
  size_t current = app.current_layer;
  // The test comes before the decrement, so three layers give rows 2, 1 and 0, and the unsigned
  // counter is never used after wrapping.
  for (size_t row = page.layers.size(); row-- > 0;) layer_row(ctx, page, row, current, edit, req);
  ImGui::Dummy(ImVec2(0, 3));
  ImGui::Separator();
  ImGui::Dummy(ImVec2(0, 3));
  // An index of 5 kept from another page shows layer 2 on a page with three.
  layer_properties(ctx, page, std::min(app.current_layer, page.layers.size() - 1), edit);
  app.current_layer = current;
}

// Runs after the card is drawn, when no reference into the layers is held any more. Requests are
// handled one after another in a fixed order, each working on the current layer its predecessor
// left.
void carry_out_layer_requests(EditorApp& app, const LayerRequests& req, SectionEdit& edit) {
  // Looked up anew for each request, and again after push_undo() in the merge, so no page pointer
  // is kept across a step that may replace the project's data.
  auto page = [&app]() -> ComicPage* {
    return app.current_page < app.project.pages.size() ? &app.project.pages[app.current_page] : nullptr;
  };
  // The layer the card shows: an index kept from a page with more layers means the top one.
  if (ComicPage* p = page(); p && !p->layers.empty() && (req.duplicate || req.clear || req.merge_down))
    app.current_layer = std::min(app.current_layer, p->layers.size() - 1);
  if (req.add_kind && app.can_edit()) {
    app.push_undo();
    if (ComicPage* p = page()) {
      app.current_layer = add_layer(*p, *req.add_kind);
      app.mark_changed();
    }
  }
  if (req.duplicate && app.can_edit()) {
    app.push_undo();
    if (ComicPage* p = page())
      if (auto copy = duplicate_layer(*p, app.current_layer)) {
        app.current_layer = *copy;
        app.mark_changed();
      }
  }
  if (req.clear && app.can_edit()) {
    app.push_undo();
    if (ComicPage* p = page(); p && app.current_layer < p->layers.size() && !p->layers[app.current_layer].is_locked) {
      // Only the content goes: strokes, patches, mask strokes and the stored picture. Name,
      // opacity, blend mode and clipping stay as set.
      ComicLayer& l = p->layers[app.current_layer];
      l.strokes.clear();
      l.patches.clear();
      l.mask_strokes.clear();
      l.drawing_png_b64.reset();
      app.mark_changed();
    }
  }
  if (req.merge_down && app.can_edit()) {
    // Merged into a copy: a refusal leaves the page and both histories as they were.
    if (ComicPage* p = page()) {
      ComicPage merged = *p;
      auto done = merge_layer_down(merged, app.current_layer);
      if (done) {
        // Comes after the merge has succeeded but before the page is replaced, so the step holds
        // the unmerged layers.
        app.push_undo();
        *page() = std::move(merged);
        // The merged layer takes the lower one's place: merging layer 2 of three leaves two, with
        // 1 as the current one.
        if (app.current_layer > 0) --app.current_layer;
        app.mark_changed();
        app.set_status(tr(app.ui_lang, "Merged layer down", "已向下合并图层"));
      } else {
        app.set_status_string(done.error());
      }
    }
  }
  if (req.swap) {
    app.push_undo();
    auto [a, b] = *req.swap;
    if (ComicPage* p = page(); p && a < p->layers.size() && b < p->layers.size()) {
      std::swap(p->layers[a], p->layers[b]);
      // The moved layer becomes the current one, even if another was current before the click.
      app.current_layer = b;
      edit.changed = true;
    }
  }
  if (req.remove) {
    app.push_undo();
    size_t i = *req.remove;
    if (ComicPage* p = page(); p && p->layers.size() > 1 && i < p->layers.size()) {
      p->layers.erase(p->layers.begin() + static_cast<std::ptrdiff_t>(i));
      // The same layer stays current when one below it goes.
      if (i < app.current_layer) --app.current_layer;
      // Needed when the top layer is current and is the one removed: with three layers and both
      // indexes at 2, two layers are left and the index becomes 1.
      app.current_layer = std::min(app.current_layer, p->layers.size() - 1);
      edit.changed = true;
    }
  }
}

}  // namespace vx
