// The tool rail: the ten tools, the add commands and the ink swatch.
#include <optional>

#include "core/model/color.h"
#include "imgui.h"
#include "ui/app/chrome.h"
#include "ui/app/chrome_widgets.h"
#include "ui/app/editor_app.h"

namespace vx {

namespace {

// The label is both the button's text and its id, so it has to be unique within the rail. It is
// shown untranslated; only the hover pair passes through tr().
struct RailTool {
  Tool tool;
  const char* label;
  const char* hover_en;
  const char* hover_zh;
  // Without a value the brush keeps its previous tip: going from Pencil to Select leaves
  // BrushTip::Pencil in place.
  std::optional<BrushTip> tip;  // set together with the tool
};

// Rail order: Shape stands before Eyedropper.
constexpr RailTool RAIL_TOOLS[] = {
    {Tool::Select, "Sel", "Select & Panels (V)", "选择与分镜 (V)", std::nullopt},
    {Tool::InkPen, "Pen", "Ink Pen (B)", "钢笔墨线 (B)", BrushTip::Pen},
    {Tool::Pencil, "Pcl", "Pencil (P)", "草稿铅笔 (P)", BrushTip::Pencil},
    {Tool::Marker, "Mrk", "Marker (M)", "马克笔 (M)", BrushTip::Marker},
    {Tool::FloodFill, "Fill", "Cross-Layer Flood Fill (G)", "跨层闭口填色 (G)", std::nullopt},
    {Tool::Eraser, "Ers", "Eraser (E)", "橡皮擦 (E)", BrushTip::Eraser},
    {Tool::Lasso, "Las", "Lasso Clear Selection (L)", "套索圈选擦除 (L)", std::nullopt},
    {Tool::Shape, "Shp", "Line / Rect / Oval Shape (U)", "直线与快捷图形 (U)", std::nullopt},
    {Tool::Eyedropper, "Eye", "Eyedropper Color Sampler (I)", "画布吸管取色 (I)", std::nullopt},
    {Tool::MaskBrush, "Msk", "Layer Mask Brush (K)", "图层蒙版画笔 (K)", std::nullopt},
};

// The switch in run() has no default, so a new enumerator does nothing until it gets a case there,
// and it shows no button until it gets a row in RAIL_ADDS.
enum class AddCommand { Panel, Balloon, Caption, SoundEffect, PlainText, Art };

struct RailAdd {
  AddCommand command;
  const char* label;
  const char* hover_en;
  const char* hover_zh;
};

constexpr RailAdd RAIL_ADDS[] = {
    {AddCommand::Panel, "+Pnl", "Add Panel", "新建分镜框"},
    {AddCommand::Balloon, "+Bub", "Speech Balloon", "添加对白气泡"},
    {AddCommand::Caption, "+Cap", "Caption Box", "添加旁白框"},
    {AddCommand::SoundEffect, "+SFX", "3D Sound Effect", "添加拟声字效"},
    {AddCommand::PlainText, "+Txt", "Plain Text", "添加纯文本"},
    {AddCommand::Art, "+Art", "Import Image/SVG/PSD into Page or Selected Panel",
     "导入图片/SVG/PSD（选中分镜则等比裁切进格）"},
};

// Balloon, Caption, SoundEffect and PlainText share add_element and differ only in the kind. Art
// alone passes the current panel selection on, because the import can go into a panel or onto the
// page.
void run(EditorApp& app, AddCommand command) {
  switch (command) {
    case AddCommand::Panel: app.add_panel(); break;
    case AddCommand::Balloon: app.add_element(ElementKind::Balloon); break;
    case AddCommand::Caption: app.add_element(ElementKind::Caption); break;
    case AddCommand::SoundEffect: app.add_element(ElementKind::SoundEffect); break;
    case AddCommand::PlainText: app.add_element(ElementKind::PlainText); break;
    case AddCommand::Art: app.import_art_dialog(app.selected_panel); break;
  }
}

// Every item stands centred in the rail's width.
void centre(float item_width) {
  // Moves only the cursor for the next item, so it is called before each one. With 58 points free,
  // a 46-point button shifts by (58 - 46) / 2 = 6. An item as wide as the space or wider stays at
  // the left edge instead of being pushed out of it.
  float avail = ImGui::GetContentRegionAvail().x;
  if (avail > item_width) ImGui::SetCursorPosX(ImGui::GetCursorPosX() + (avail - item_width) / 2);
}

// This is the exact distance between two items only because tool_rail_ui sets the vertical item
// spacing to 0.
void gap(float points) { ImGui::Dummy(ImVec2(0, points)); }

void rail_contents(EditorApp& app, const ThemePalette& pal, UiLanguage lang) {
  const UiFonts& fonts = app.ui_fonts;
  for (const RailTool& t : RAIL_TOOLS) {
    // Read before the button handles its click, so a newly picked tool gets its accent colours on
    // the next frame.
    bool selected = t.tool == app.current_tool;
    centre(46);
    FramedButton b{t.label, t.label, ImVec2(46, 30), 11.5f, selected ? pal.accent_text : pal.text,
                   selected ? pal.accent : pal.surface, selected ? pal.accent : pal.border};
    if (framed_button(fonts, b)) {
      app.current_tool = t.tool;
      if (t.tip) app.brush.tip = *t.tip;
    }
    hover_text(tr(lang, t.hover_en, t.hover_zh));
    gap(2);
  }

  horizontal_separator(pal.border);

  for (const RailAdd& a : RAIL_ADDS) {
    centre(46);
    FramedButton b{a.label, a.label, ImVec2(46, 28), 11.0f, pal.text, pal.surface, pal.border};
    if (framed_button(fonts, b)) run(app, a.command);
    hover_text(tr(lang, a.hover_en, a.hover_zh));
    // Art is the last row and leaves its gap out, so the 5 points after the loop alone separate it
    // from the swatch. If another row became the last one, this test would have to name that row.
    if (a.command != AddCommand::Art) gap(2);
  }
  gap(5);

  // The ink swatch is always opaque, whatever alpha the colour text carries.
  Rgba8 ink = parse_hex_color(app.brush.color_hex);
  centre(34);
  // The id is given apart from the text here, since the swatch shows no label.
  FramedButton swatch{"##ink_swatch", "", ImVec2(34, 34), 11.0f, pal.text, UiColor{ink.r, ink.g, ink.b, 255},
                      pal.text, 2.0f, 16.0f};
  // A click leaves the ink as it is and only brings the brush tab forward.
  if (framed_button(fonts, swatch)) app.inspector_tab = InspectorTab::Brush;
  hover_text(tr(lang, "Active Ink Color", "当前墨色"));
}

}  // namespace

void tool_rail_ui(EditorApp& app, const ThemePalette& pal, UiLanguage lang) {
  // The child takes all the space left, so a rail taller than the window scrolls inside it.
  // EndChild must be called whatever BeginChild returns.
  ImGui::BeginChild("tool_rail_scroll", ImGui::GetContentRegionAvail(), false, 0);
  // Only the vertical spacing becomes 0; the horizontal one keeps its value. The push comes after
  // BeginChild and its pop before EndChild, so the style stack is balanced within the child.
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 0));
  rail_contents(app, pal, lang);
  ImGui::PopStyleVar();
  ImGui::EndChild();
}

}  // namespace vx
