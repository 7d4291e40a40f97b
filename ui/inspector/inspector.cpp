// The inspector frame: the tab bar, then the current tab's cards inside one scroll area, with
// the edit protocol around them (one snapshot, the requests, one change mark per frame).
#include "ui/inspector/inspector.h"

#include "imgui.h"
#include "ui/app/editor_app.h"
#include "ui/app/widget_probe.h"
#include "ui/inspector/inspector_sections.h"

namespace vx {

namespace {

struct TabLabel {
  InspectorTab tab;
  const char* en;
  const char* zh;
};
// Rows run in bar order. inspector_tabs sizes its buttons for four columns, so a row added here
// needs that number changed too.
constexpr TabLabel TABS[] = {{InspectorTab::Layers, "Layers", "图层"},
                             {InspectorTab::Brush, "Brush", "画笔"},
                             {InspectorTab::Panels, "Panels", "分镜"},
                             {InspectorTab::Guide, "Guide", "透视"}};

// Values other than the four tabs show Layers.
InspectorTab shown_tab(InspectorTab t) {
  switch (t) {
    case InspectorTab::Brush:
    case InspectorTab::Panels:
    case InspectorTab::Guide: return t;
    default: return InspectorTab::Layers;
  }
}

void inspector_tabs(EditorApp& app, const ThemePalette& pal, UiLanguage lang) {
  float w = column_width(4);
  TextSize size(app.ui_fonts, 12);
  for (size_t i = 0; i < std::size(TABS); ++i) {
    if (i) ImGui::SameLine();
    std::string_view text = tr(lang, TABS[i].en, TABS[i].zh);
    // The toolkit hides what follows ## but counts it in the widget's id, so the index keeps
    // buttons apart even if two labels read the same.
    std::string label = std::string(text) + "##tab" + std::to_string(i);
    bool selected = shown_tab(app.inspector_tab) == TABS[i].tab;
    if (fill_button(label.c_str(), selected, ImVec2(w, 28), pal, pal.surface, 6, 1)) app.inspector_tab = TABS[i].tab;
  }
}

// The edit begins before the card and the changes are marked last, so the widgets' edits and the
// requests both fall between. Requests are only gathered while the card is drawn; they run after
// the undo step is pushed and after drawing is done.
void layers_tab(SectionContext& ctx) {
  SectionEdit edit = SectionEdit::begin(ctx.app);
  LayerRequests req;
  // On a protected book the widgets are still drawn but take no input. The steps after EndDisabled
  // run either way.
  ImGui::BeginDisabled(!ctx.editable);
  section_card(ctx.app, ctx.pal, tr(ctx.lang, "DRAWING LAYERS", "绘画图层管理"),
               [&] { layers_section(ctx, edit, req); });
  ImGui::EndDisabled();
  push_section_undo(ctx.app, edit);
  carry_out_layer_requests(ctx.app, req, edit);
  mark_section_changes(ctx.app, edit);
}

// Has no SectionEdit and no disabled block, so the brush can be changed on a protected book too.
void brush_tab(SectionContext& ctx) {
  bool brush_changed = false;
  section_card(ctx.app, ctx.pal, tr(ctx.lang, "BRUSH TIP & DYNAMICS", "笔刷类型与手感"),
               [&] { brush_section(ctx, brush_changed); });
  section_card(ctx.app, ctx.pal, tr(ctx.lang, "PAINT BUCKET & QUICK SHAPE", "跨层油漆桶与快捷图形"),
               [&] { bucket_shape_section(ctx); });
  section_card(ctx.app, ctx.pal, tr(ctx.lang, "INK COLOR (HEX / CMYK → sRGB)", "墨水与配色（HEX / CMYK）"),
               [&] { ink_color_section(ctx, brush_changed); });
  if (brush_changed) {  // written by write_brush_prefs_when_due
    ctx.app.prefs.brush = ctx.app.brush;
    // Keeps the time of the first unwritten change. Were it renewed on each change, a long drag
    // would keep putting off the timed write.
    if (!ctx.app.brush_prefs_unwritten_since) ctx.app.brush_prefs_unwritten_since = ctx.app.now();
  }
}

void panels_tab(SectionContext& ctx) {
  SectionEdit edit = SectionEdit::begin(ctx.app);
  PanelsTabRequests req;
  ImGui::BeginDisabled(!ctx.editable);
  panels_tab_sections(ctx, edit, req);
  ImGui::EndDisabled();
  push_section_undo(ctx.app, edit);
  carry_out_panels_requests(ctx.app, req, edit);
  mark_section_changes(ctx.app, edit);
}

// The guides card makes no requests, so nothing stands between the undo step and the change mark.
void guide_tab(SectionContext& ctx) {
  SectionEdit edit = SectionEdit::begin(ctx.app);
  ImGui::BeginDisabled(!ctx.editable);
  section_card(ctx.app, ctx.pal,
               tr(ctx.lang, "PERSPECTIVE & SYMMETRY GUIDES", "透视辅助线（1/2/3点 / 等距 / 鱼眼）与对称"),
               [&] { guides_section(ctx, edit); });
  ImGui::EndDisabled();
  push_section_undo(ctx.app, edit);
  mark_section_changes(ctx.app, edit);
}

}  // namespace

void inspector_ui(EditorApp& app, const ThemePalette& pal, UiLanguage lang, bool book_editable) {
  // The tabs come before the body, so a click shows the new tab's cards in the same frame, and
  // outside the child window, so they do not scroll away.
  inspector_tabs(app, pal, lang);
  ImGui::Dummy(ImVec2(0, 8));
  ImGui::BeginChild("inspector_body", ImVec2(0, 0), false);
  SectionContext ctx{app, pal, lang, book_editable};
  switch (shown_tab(app.inspector_tab)) {
    case InspectorTab::Brush: brush_tab(ctx); break;
    case InspectorTab::Panels: panels_tab(ctx); break;
    case InspectorTab::Guide: guide_tab(ctx); break;
    default: layers_tab(ctx); break;
  }
  // Must be called whatever BeginChild returned.
  ImGui::EndChild();
}

}  // namespace vx
