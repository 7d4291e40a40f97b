// The Brush tab: tip and dynamics, paint bucket boundary and quick shape, ink colour. These
// edit the brush and the tools, never the book; the brush goes to the preferences file.
#include <chrono>
#include <string>

#include "imgui.h"
#include "ui/app/editor_app.h"
#include "ui/app/widget_probe.h"
#include "ui/inspector/ink_color.h"
#include "ui/inspector/inspector.h"
#include "ui/inspector/inspector_sections.h"

namespace vx {

namespace {

// A tip also names the tool that draws with it. Several tips share InkPen, so the tip cannot be
// worked out from the tool.
struct TipRow {
  BrushTip tip;
  const char *en, *zh;
  Tool tool;
};
constexpr TipRow BRUSH_TIPS[] = {
    {BrushTip::Pen, "Ink Pen", "钢笔墨线", Tool::InkPen},
    {BrushTip::Fountain, "Fountain Pen", "秀丽毛笔", Tool::InkPen},
    {BrushTip::Monoline, "Monoline", "等宽线条", Tool::InkPen},
    {BrushTip::Pencil, "Sketch Pencil", "铅笔草稿", Tool::Pencil},
    {BrushTip::Marker, "Marker", "马克笔", Tool::Marker},
    {BrushTip::Watercolor, "Watercolor", "水彩笔", Tool::InkPen},
    {BrushTip::Crayon, "Crayon", "蜡笔质感", Tool::InkPen},
    {BrushTip::Eraser, "Eraser", "橡皮擦", Tool::Eraser},
};

// The order must follow the values of FillSource, because bucket_shape_section casts between the
// value and the index here.
constexpr const char* FILL_SOURCE_LABELS[] = {"All Visible + Inks", "Inks Layer + Panels", "Current & Above",
                                              "Current Layer Only"};

constexpr const char* INK_SWATCHES[] = {"#17263C", "#000000", "#D8664F", "#F2A21B",
                                        "#67A39A", "#155BD0", "#F3ECD9", "#FFFFFF"};

// Only A to Z are folded; other bytes must match exactly. "#d8664f" equals "#D8664F", but "#fff"
// does not equal "#FFFFFF", since the lengths differ.
bool same_ascii_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto low = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    if (low(a[i]) != low(b[i])) return false;
  }
  return true;
}

// Needed after each change of the colour text from a swatch or the text field; otherwise the CMYK
// sliders would go on showing the previous ink.
void set_cmyk(EditorApp& app, std::string_view hex) {
  auto cmyk = hex_to_cmyk(hex);
  std::copy(cmyk.begin(), cmyk.end(), app.ink_cmyk);
}

// Sets brush_changed but never clears it, so one flag can be passed through several sections.
void brush_tip_grid(SectionContext& ctx, bool& brush_changed) {
  EditorApp& app = ctx.app;
  bool chinese = ctx.lang == 1 || ctx.lang == 2;  // both Chinese scripts use the Chinese names
  float w = column_width(2);
  TextSize size(app.ui_fonts, 11.5f);
  for (size_t i = 0; i < std::size(BRUSH_TIPS); ++i) {
    const TipRow& t = BRUSH_TIPS[i];
    // Odd entries stay on the row of the one before, so the eight tips make four rows.
    if (i % 2) ImGui::SameLine();
    std::string label = std::string(chinese ? t.zh : t.en) + "##tip" + std::to_string(i);
    if (fill_button(label.c_str(), app.brush.tip == t.tip, ImVec2(w, 24), ctx.pal, ctx.pal.panel, 5, 0)) {
      app.brush.tip = t.tip;
      app.current_tool = t.tool;
      brush_changed = true;
    }
  }
}

}  // namespace

void brush_section(SectionContext& ctx, bool& brush_changed) {
  brush_tip_grid(ctx, brush_changed);
  ImGui::Dummy(ImVec2(0, 4));
  struct SliderRow {
    const char *en, *zh, *id;
    double* field;
    float lo, hi;
  };
  BrushProfile& b = ctx.app.brush;
  // Built on each call because the rows point into the live brush.
  const SliderRow rows[] = {
      {"Size", "粗细", "##brush_size", &b.size, 1, 120},
      {"Opacity", "不透明度", "##brush_opacity", &b.opacity, 0.08f, 1},
      {"Smoothing", "抖动平滑", "##brush_smoothing", &b.smoothing, 0, 1},
      {"Endpoint Taper", "笔锋收尖", "##brush_taper", &b.taper, 0, 1},
      {"Pressure", "压感灵敏度", "##brush_pressure", &b.pressure, 0, 2},
  };
  for (const SliderRow& r : rows) {
    std::string label = std::string(tr(ctx.lang, r.en, r.zh)) + r.id;
    // The slider writes through the pointer. A stored value outside the range, such as a size of
    // 500, stays as it is until the slider is moved.
    if (value_slider(label.c_str(), *r.field, r.lo, r.hi)) brush_changed = true;
  }
}

// Takes no brush_changed: the fill boundary saves itself when picked, and the quick shape is not
// saved.
void bucket_shape_section(SectionContext& ctx) {
  EditorApp& app = ctx.app;
  same_line_label(tr(ctx.lang, "Fill Boundary:", "填色参考:"));
  size_t current = static_cast<size_t>(app.fill_source);
  ImGui::SetNextItemWidth(-1);
  // A value beyond the four labels shows an empty box instead of reading past the table.
  bool open = ImGui::BeginCombo("##fill_src_cb", current < 4 ? FILL_SOURCE_LABELS[current] : "");
  probe_item("fill_src_cb");
  // The toolkit wants EndCombo only when BeginCombo returned true, that is, while the list is
  // open.
  if (open) {
    for (size_t i = 0; i < std::size(FILL_SOURCE_LABELS); ++i)
      if (probed_selectable(FILL_SOURCE_LABELS[i], i == current)) {
        app.fill_source = static_cast<FillSource>(i);
        app.prefs.fill_source = app.fill_source;
        save_prefs(app.prefs);  // saved at the click, not at the frame's end
      }
    ImGui::EndCombo();
  }
  same_line_label(tr(ctx.lang, "Shape (U):", "快捷图形:"));
  struct Shape {
    const char *en, *zh;
    QuickShape shape;
  };
  const Shape shapes[] = {{"Line", "直线", QuickShape::Line},
                          {"Rect", "矩形", QuickShape::Rect},
                          {"Oval", "椭圆", QuickShape::Oval}};
  for (size_t i = 0; i < std::size(shapes); ++i) {
    if (i) ImGui::SameLine();
    std::string label = std::string(tr(ctx.lang, shapes[i].en, shapes[i].zh)) + "##quick_shape" + std::to_string(i);
    std::string_view text = tr(ctx.lang, shapes[i].en, shapes[i].zh);
    // Without a width of its own a selectable fills the rest of the row, leaving no room for the
    // next shape. The visible text is measured, without the ## part.
    ImVec2 size(ImGui::CalcTextSize(text.data(), text.data() + text.size()).x, 0);
    if (probed_selectable(label.c_str(), app.quick_shape == shapes[i].shape, 0, size)) app.quick_shape = shapes[i].shape;
  }
}

// The ink is held twice, as colour text and as four CMYK values. Swatches and the text field set
// the text and derive CMYK from it; the sliders set CMYK and derive the text.
void ink_color_section(SectionContext& ctx, bool& brush_changed) {
  EditorApp& app = ctx.app;
  const float side = 22;
  for (size_t i = 0; i < std::size(INK_SWATCHES); ++i) {
    // Wraps onto a new line when the card is too narrow.
    if (i && ImGui::GetItemRectMax().x + ImGui::GetStyle().ItemSpacing.x + side <=
                 ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x)
      ImGui::SameLine();
    // Case is ignored, so a colour typed in lower case still marks its swatch.
    bool selected = same_ascii_ignoring_case(INK_SWATCHES[i], app.brush.color_hex);
    std::string id = "##ink_swatch" + std::to_string(i);
    if (swatch_button(id.c_str(), std::string("ink ") + INK_SWATCHES[i], INK_SWATCHES[i], ImVec2(side, side),
                      side / 2, selected ? ctx.pal.accent : ctx.pal.border, selected ? 2.5f : 1.0f)) {
      app.brush.color_hex = INK_SWATCHES[i];
      set_cmyk(app, app.brush.color_hex);
      brush_changed = true;
    }
  }
  same_line_label("HEX:");
  ImGui::SetNextItemWidth(-1);
  // Half-typed text is converted as well: at "#12" it is unreadable and the sliders drop to 0
  // until the text can be read.
  if (text_field("##ink_hex", app.brush.color_hex)) {
    set_cmyk(app, app.brush.color_hex);
    brush_changed = true;
  }
  bool cmyk_moved = false;
  const char* names[] = {"C##ink_c", "M##ink_m", "Y##ink_y", "K##ink_k"};
  // With || instead of |= the sliders after a moved one would be skipped and not drawn in that
  // frame.
  for (int i = 0; i < 4; ++i) cmyk_moved |= value_slider(names[i], app.ink_cmyk[i], 0, 1);
  // Converting the text back here would lose ink values: with K at 1 the text is "#000000", which
  // reads as C, M and Y of 0.
  if (cmyk_moved) {
    // The CMYK values stay as the sliders put them; only the colour text is rounded.
    app.brush.color_hex = cmyk_to_rgb(app.ink_cmyk[0], app.ink_cmyk[1], app.ink_cmyk[2], app.ink_cmyk[3]);
    brush_changed = true;
  }
}

// Writes at once when no widget is held. While one is held, a change 1.9 seconds old waits and one
// 2 seconds old is written. Any held widget counts, not just those of the brush.
void write_brush_prefs_when_due(EditorApp& app, bool at_once) {
  if (!app.brush_prefs_unwritten_since) return;
  // The context is tested first because the toolkit cannot be asked about active items without
  // one.
  bool held = ImGui::GetCurrentContext() && ImGui::IsAnyItemActive();
  double waited = std::chrono::duration<double>(app.now() - *app.brush_prefs_unwritten_since).count();
  if (!at_once && held && waited < BRUSH_PREFS_WRITE_SECONDS) return;
  // Cleared so that the file is written once; if the drag goes on, its next change starts a new
  // wait in brush_tab.
  app.brush_prefs_unwritten_since.reset();
  save_prefs(app.prefs);
}

}  // namespace vx
