// The top bar: book commands, the title, the windows and the reader on the left; export,
// help, language, theme and the view settings on the right.
#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>
#include <utility>

#include <fmt/format.h>

#include "imgui.h"
#include "imgui_stdlib.h"
#include "ui/app/chrome.h"
#include "ui/app/chrome_widgets.h"
#include "ui/app/editor_app.h"
#include "ui/app/widget_probe.h"

namespace vx {

namespace {

std::string labelled(std::string_view text, std::string_view id) { return fmt::format("{}##{}", text, id); }

float text_width(std::string_view text) { return ImGui::CalcTextSize(text.data(), text.data() + text.size()).x; }

constexpr float TITLE_WIDTH = 115;  // the title field's width where the row has room

// The widths of the row that do not depend on spacing: the left group with its title field
// left out, and the right group, from the same texts the groups draw.
struct RowWidths {
  float left = 0, right = 0;
};
constexpr int LEFT_GAPS = 9, RIGHT_GAPS = 6;  // standard spacings inside each group

void left_group(EditorApp& app, const ThemePalette& pal, UiLanguage lang, float title_width) {
  const UiFonts& fonts = app.ui_fonts;
  float frame_h = ImGui::GetFrameHeight();

  // 1. The heading, centred on the row's frame height.
  constexpr std::string_view HEADING = "VEXLEN";
  ImVec2 extent = sized_text_size(fonts, HEADING, 15.0f);
  ImVec2 at = ImGui::GetCursorScreenPos();
  ImGui::Dummy(ImVec2(extent.x + 1, frame_h));
  draw_sized_text(fonts, ImVec2(at.x, std::floor(at.y + (frame_h - extent.y) / 2)), HEADING, 15.0f, pal.accent,
                  true);

  // 2.
  ImGui::SameLine(0, 0);
  vertical_separator(pal.border);
  ImGui::SameLine(0, 0);

  // 3-8.
  if (probed_button(labelled(tr(lang, "Library", "书架"), "library").c_str())) {
    app.refresh_bookshelf();
    app.show_bookshelf = true;
  }
  ImGui::SameLine();
  if (probed_button(labelled(tr(lang, "New", "新建"), "new").c_str()) &&
      app.may_replace_book(PendingAction::NewBlankComic))
    app.new_blank_comic();
  ImGui::SameLine();
  if (probed_button(labelled(tr(lang, "Open", "打开"), "open").c_str()) && app.may_replace_book(PendingAction::Open))
    app.open_dialog();
  ImGui::SameLine();
  if (probed_button(labelled(tr(lang, "Save", "保存"), "save").c_str())) app.save();
  ImGui::SameLine();
  ImGui::BeginDisabled(app.undo_stack.empty());
  if (probed_button(labelled(tr(lang, "Undo", "撤销"), "undo").c_str())) app.undo();
  ImGui::EndDisabled();
  ImGui::SameLine();
  ImGui::BeginDisabled(app.redo_stack.empty());
  if (probed_button(labelled(tr(lang, "Redo", "重做"), "redo").c_str())) app.redo();
  ImGui::EndDisabled();

  // 9.
  ImGui::SameLine(0, 0);
  vertical_separator(pal.border);
  ImGui::SameLine(0, 0);

  // 10. The title, edited in place. Retitling is an unsaved change (autosave and the close
  // prompt must know of it) but no undo step; a protected book keeps its title.
  ImGui::SetNextItemWidth(title_width);
  ImGuiInputTextFlags flags = app.project.protected_from_changes ? ImGuiInputTextFlags_ReadOnly : 0;
  if (ImGui::InputText("##book_title", &app.project.title, flags)) app.mark_book_changed();
  probe_item("##book_title");

  // 11-14.
  ImGui::SameLine();
  if (probed_button(labelled(tr(lang, "333 Layouts", "333 分镜"), "layouts").c_str())) app.show_layouts = true;
  ImGui::SameLine();
  if (probed_button(labelled(tr(lang, "300 Balloons", "300 气泡"), "balloons").c_str())) app.show_balloons = true;
  ImGui::SameLine();
  std::string_view script = tr(lang, "Script", "剧本");
  if (probed_selectable(labelled(script, "script").c_str(), app.show_script_drawer, 0,
                        ImVec2(text_width(script), 0)))
    app.show_script_drawer = !app.show_script_drawer;
  ImGui::SameLine();
  if (probed_button(labelled(tr(lang, "Reader", "阅读"), "reader").c_str())) app.reader_mode = true;
}

void language_combo(EditorApp& app, UiLanguage lang) {
  ImVec2 min = ImGui::GetCursorScreenPos();
  ImGui::SetNextItemWidth(48);
  bool open = ImGui::BeginCombo("##ui_lang_cb", LANGUAGE_SHORT_LABELS[lang].data());
  probe_rect(labelled(LANGUAGE_SHORT_LABELS[lang], "ui_lang_cb"), min,
             ImVec2(min.x + 48, min.y + ImGui::GetFrameHeight()));
  if (!open) return;
  for (UiLanguage i = 0; i < 9; ++i) {
    if (probed_selectable(labelled(LANGUAGE_DISPLAY_NAMES[i], fmt::format("lang{}", i)).c_str(),
                          i == app.ui_lang)) {
      app.ui_lang = i;
      app.prefs.lang = std::string(LANGUAGE_CODES[i]);
      save_prefs(app.prefs);
    }
  }
  ImGui::EndCombo();
}

void switch_theme(EditorApp& app, const ThemePalette& pal) {
  bool light = !pal.is_light;
  app.palette = ThemePalette::for_theme(light);
  apply_theme_visuals(app.palette, ImGui::GetStyle());
  app.prefs.set_theme(light);
  save_prefs(app.prefs);
}

// ImGui 1.86 lays out left to right only: the group is measured first and placed so that its
// first control stands at the right edge and each further one to the left of it.
void right_group(EditorApp& app, const ThemePalette& pal, UiLanguage lang, float right_x, float row_y) {
  const ImGuiStyle& style = ImGui::GetStyle();
  float pad = style.FramePadding.x * 2, frame_h = ImGui::GetFrameHeight();

  std::string_view export_text = tr(lang, "Export", "导出");
  std::string_view theme_text = pal.is_light ? tr(lang, "Dark", "炭黑") : tr(lang, "Light", "浅色");
  std::string_view tools_text = tr(lang, "Tools R", "工具居右");
  std::string_view fit_text = tr(lang, "Fit", "全页");
  std::string_view grid_text = tr(lang, "Grid", "网格");
  const std::array<float, 7> widths = {
      filled_button_width(app.ui_fonts, export_text),
      text_width("?") + pad,
      48,
      text_width(theme_text) + pad,
      text_width(tools_text),
      text_width(fit_text) + pad,
      frame_h + style.ItemInnerSpacing.x + text_width(grid_text),
  };
  std::array<float, 7> x{};
  float edge = right_x;
  for (size_t i = 0; i < widths.size(); ++i) {
    edge -= widths[i];
    x[i] = edge;
    edge -= style.ItemSpacing.x;
  }
  auto place = [&](size_t i) { ImGui::SetCursorScreenPos(ImVec2(x[i], row_y)); };

  place(0);
  if (filled_button(app.ui_fonts, labelled(export_text, "export").c_str(), export_text, pal.text, pal.coral))
    app.show_export = true;

  place(1);
  if (probed_button("?##guide")) app.show_guide = true;
  hover_text(tr(lang, "Ostrane Help & Shortcuts", "Ostrane指南与快捷键"));

  place(2);
  language_combo(app, lang);

  place(3);
  if (probed_button(labelled(theme_text, "theme").c_str())) switch_theme(app, pal);

  place(4);
  ImGui::AlignTextToFramePadding();  // a label among buttons: its text on their text line
  if (probed_selectable(labelled(tools_text, "tools_right").c_str(), app.tools_on_right, 0,
                        ImVec2(widths[4], 0))) {
    app.tools_on_right = !app.tools_on_right;
    app.prefs.tools_on_right = app.tools_on_right;
    save_prefs(app.prefs);
  }
  hover_text(tr(lang, "Flip Tool Rail Left/Right for Left-Handed Artists", "左撇子模式：一键将画笔工具栏移到右侧"));

  place(5);
  if (probed_button(labelled(fit_text, "fit").c_str())) app.fit_requested = true;

  place(6);
  if (probed_checkbox(labelled(grid_text, "grid").c_str(), &app.show_grid)) {
    app.prefs.show_grid = app.show_grid;
    save_prefs(app.prefs);
  }
}

RowWidths row_widths(const EditorApp& app, const ThemePalette& pal, UiLanguage lang) {
  const ImGuiStyle& style = ImGui::GetStyle();
  float pad = style.FramePadding.x * 2, frame_h = ImGui::GetFrameHeight();
  auto button = [&](std::string_view text) { return text_width(text) + pad; };
  RowWidths w;
  w.left = sized_text_size(app.ui_fonts, "VEXLEN", 15.0f).x + 1 + 2 * (6 * 2 + 1);
  static constexpr std::pair<std::string_view, std::string_view> BUTTONS[] = {
      {"Library", "书架"}, {"New", "新建"},          {"Open", "打开"},           {"Save", "保存"},  {"Undo", "撤销"},
      {"Redo", "重做"},    {"333 Layouts", "333 分镜"}, {"300 Balloons", "300 气泡"}, {"Reader", "阅读"}};
  for (auto [en, zh] : BUTTONS) w.left += button(tr(lang, en, zh));
  w.left += text_width(tr(lang, "Script", "剧本"));
  std::string_view theme_text = pal.is_light ? tr(lang, "Dark", "炭黑") : tr(lang, "Light", "浅色");
  w.right = filled_button_width(app.ui_fonts, tr(lang, "Export", "导出")) + text_width("?") + pad + 48 +
            button(theme_text) + text_width(tr(lang, "Tools R", "工具居右")) + button(tr(lang, "Fit", "全页")) +
            frame_h + style.ItemInnerSpacing.x + text_width(tr(lang, "Grid", "网格"));
  return w;
}

// Where the row is too narrow for its texts (long labels at the smallest window), the title
// field narrows first, then the spacing between controls, and the title again last: every
// control stays whole, on its own place.
struct RowFit {
  float spacing, title_width;
};
RowFit fit_row(RowWidths w, float available, float spacing) {
  constexpr int GAPS = LEFT_GAPS + RIGHT_GAPS + 1;  // and one between the groups
  constexpr float ROOMY_TITLE = 64, LEAST_TITLE = 32, LEAST_SPACING = 3;
  float fixed = w.left + w.right;
  RowFit fit{spacing, std::clamp(available - fixed - GAPS * spacing, ROOMY_TITLE, TITLE_WIDTH)};
  if (fixed + fit.title_width + GAPS * spacing <= available) return fit;
  fit.spacing = std::clamp((available - fixed - ROOMY_TITLE) / GAPS, LEAST_SPACING, spacing);
  fit.title_width = std::clamp(available - fixed - GAPS * fit.spacing, LEAST_TITLE, ROOMY_TITLE);
  return fit;
}

}  // namespace

void top_bar_ui(EditorApp& app, const ThemePalette& pal, UiLanguage lang) {
  // One row, centred in the bar's height.
  ImVec2 avail = ImGui::GetContentRegionAvail();
  ImVec2 start = ImGui::GetCursorScreenPos();
  float row_y = std::floor(start.y + std::max(0.0f, (avail.y - ImGui::GetFrameHeight()) / 2));
  ImGui::SetCursorScreenPos(ImVec2(start.x, row_y));
  const ImVec2 spacing = ImGui::GetStyle().ItemSpacing;
  RowFit fit = fit_row(row_widths(app, pal, lang), avail.x, spacing.x);
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(std::floor(fit.spacing * 4) / 4, spacing.y));
  left_group(app, pal, lang, std::floor(fit.title_width));
  right_group(app, pal, lang, start.x + avail.x, row_y);
  ImGui::PopStyleVar();
}

}  // namespace vx
