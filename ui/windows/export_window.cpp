// The export window: format, pages, resolution and options, and the last export's outcome.
#include "ui/windows/export_window.h"

#include <fmt/format.h>

#include <algorithm>

#include "core/model/project_file.h"
#include "core/model/unicode_text.h"
#include "imgui.h"
#include "ui/app/book_files.h"
#include "ui/app/editor_app.h"
#include "ui/app/widget_probe.h"
#include "ui/windows/work_windows.h"

namespace vx {

// ---- What the settings give ----

std::vector<uint64_t> parse_page_list(std::string_view text, uint64_t page_count) {
  // Works through the text one comma at a time. Empty text still gives one round with one empty
  // piece, which is skipped, so the result is an empty list. Traced with five pages: "3,1," gives
  // the pieces "3", "1" and "", and the result is {2, 0}.
  std::vector<uint64_t> pages;
  size_t start = 0;
  while (true) {
    size_t comma = text.find(',', start);
    std::string_view piece = trim_unicode(text.substr(start, comma == std::string_view::npos ? text.npos : comma - start));
    // One plus is taken off before the emptiness test below. A lone "+" thus becomes empty and is
    // skipped, and "++1" leaves "+1", whose plus then fails the digit test.
    if (!piece.empty() && piece.front() == '+') piece.remove_prefix(1);
    bool number = !piece.empty();
    uint64_t n = 0;
    for (char c : piece) {
      if (c < '0' || c > '9') {
        number = false;
        break;
      }
      uint64_t digit = static_cast<uint64_t>(c - '0');
      // Tested before the multiplication, because unsigned arithmetic would wrap without a sign.
      // For 18446744073709551615 the last digit is 5 and n equals the limit 1844674407370955161,
      // so it passes; with a last digit of 6 the limit is one lower and the piece is rejected.
      if (n > (UINT64_MAX - digit) / 10) {  // beyond 64 bits
        number = false;
        break;
      }
      n = n * 10 + digit;
    }
    // The test for n >= 1 comes first, so the step to a 0-based index cannot wrap below zero.
    if (number && n >= 1 && n <= page_count) pages.push_back(n - 1);
    // The last piece has been handled by now. Without this exit, npos + 1 would wrap to 0 and the
    // loop would start again at the front of the text.
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  return pages;
}

std::string_view export_extension(ExportFormat format) {
  switch (format) {
    case ExportFormat::Pdf: return "pdf";
    case ExportFormat::Png: return "png";
    case ExportFormat::Jpeg: return "jpg";
    case ExportFormat::Cbz: return "cbz";
    case ExportFormat::Epub: return "epub";
    case ExportFormat::LayeredPsd: return "psd";
    case ExportFormat::VectorSvg: return "svg";
    case ExportFormat::WebtoonSlices: return "zip";
    case ExportFormat::ScriptTxt: return "txt";
  }
  // Reached when the value is none of the enumerators above. A new format needs its own case, or
  // it would be named "pdf".
  return "pdf";
}

FileDialogRequest export_dialog_request(const EditorApp& app) {
  std::string ext(export_extension(app.export_format));
  std::string upper = ext;
  // This arithmetic holds for the letters a to z alone, which is what export_extension returns. A
  // digit in a new extension would come out as a control character: '4' is 52 and would become 20.
  for (char& c : upper) c = static_cast<char>(c - 'a' + 'A');
  return FileDialogRequest{{FileFilter{upper, {ext}}}, safe_file_stem(app.project.title) + "." + ext};
}

ExportRequest build_export_request(const EditorApp& app, const std::filesystem::path& output) {
  ExportRequest r;
  r.output_path = output;
  // The current page wins over the typed list, which is then not read. With current_page 1 and the
  // text "3", the request holds {1}, since current_page is already 0-based while the text counts
  // from 1.
  if (app.export_current_page_only) {
    r.page_indices = std::vector<uint64_t>{app.current_page};
  } else {
    auto pages = parse_page_list(app.export_pages_text, app.project.pages.size());
    // When no piece names a page of the book, page_indices stays unset, as it does for an empty
    // field. In a book of three pages both ",," and "9" end here.
    if (!pages.empty()) r.page_indices = std::move(pages);
  }
  r.dpi = app.export_dpi;
  r.slice_height = app.slice_height;
  r.transparent_background = app.export_transparent;
  r.reverse_order = app.export_reverse;
  // selected_panel is itself optional, so a ticked crop with no panel selected leaves the request
  // without a crop.
  if (app.export_panel_crop) r.crop_panel_id = app.selected_panel;
  r.format = app.export_format;
  return r;
}

std::string export_success_line(const ExportResult& result) {
  // An empty file list needs its own line, since front() below must not be called on an empty
  // vector.
  if (result.files.empty()) return fmt::format("✓ Exported {} page(s) at {} DPI", result.page_count, result.dpi);
  return fmt::format("✓ Exported {} page(s) at {} DPI → {}", result.page_count, result.dpi,
                     display_path(result.files.front()));
}

// ---- Drawing ----

namespace {

ImVec4 color(UiColor c) { return ImGui::ColorConvertU32ToFloat4(c.packed()); }

// A selectable as wide as its text, so that others can follow it on the row.
bool fitted_selectable(const char* label, bool selected) {
  // ImGui shows a label up to "##" and uses the rest for the id, so just the visible part is
  // measured: "PNG##format" is as wide as "PNG". A single "#" does not stop the scan, which keeps
  // "#1##pages_current" whole up to its suffix.
  const char* end = label;
  while (*end && !(end[0] == '#' && end[1] == '#')) ++end;
  // A width of 0 would stretch the selectable over the rest of the row and leave no room for a
  // neighbour. A height of 0 takes the text's own height.
  ImVec2 size(ImGui::CalcTextSize(label, end).x, 0);
  return probed_selectable(label, selected, 0, size);
}

// On the same row when the next item of `width` still fits, else on a new one.
void same_line_if_fits(float width) {
  // The content edge is relative to the window, so the window position is added to compare it with
  // the item's screen position. Call this straight after the previous item, whose right end it
  // reads. With that end at 400, a spacing of 8 and the edge at 510, a width of 100 ends at 508
  // and stays on the row; 110 would start a new one.
  float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
  float x = ImGui::GetItemRectMax().x + ImGui::GetStyle().ItemSpacing.x;
  if (x + width <= right) ImGui::SameLine();
}

// ImGui calls this when the length of the edited text changes. The resize may move the string's
// storage, so Buf has to be set again, or ImGui would go on writing through the old pointer.
int resize_string(ImGuiInputTextCallbackData* data) {
  if (data->EventFlag == ImGuiInputTextFlags_CallbackResize) {
    auto* text = static_cast<std::string*>(data->UserData);
    text->resize(static_cast<size_t>(data->BufTextLen));
    data->Buf = text->data();
  }
  return 0;
}

void format_row(EditorApp& app, UiLanguage lang) {
  ImGui::TextUnformatted(tr(lang, "Format:", "格式:").data());
  for (auto [format, name] : EXPORT_FORMAT_LABELS) {
    std::string label = std::string(name) + "##format";
    same_line_if_fits(ImGui::CalcTextSize(name.data(), name.data() + name.size()).x);
    if (fitted_selectable(label.c_str(), app.export_format == format)) app.export_format = format;
  }
}

void pages_rows(EditorApp& app, UiLanguage lang) {
  ImGui::TextUnformatted(tr(lang, "Pages:", "范围:").data());
  ImGui::SameLine();
  std::string all = std::string(tr(lang, "All / Custom", "全部或指定页")) + "##pages_all";
  if (fitted_selectable(all.c_str(), !app.export_current_page_only)) app.export_current_page_only = false;
  ImGui::SameLine();
  // The index is 0-based and the label counts from 1, so the first page reads "#1".
  std::string current = fmt::format("#{}##pages_current", app.current_page + 1);
  if (fitted_selectable(current.c_str(), app.export_current_page_only)) app.export_current_page_only = true;
  ImGui::SameLine();
  std::string reverse = std::string(tr(lang, "Reverse", "逆序")) + "##reverse";
  probed_checkbox(reverse.c_str(), &app.export_reverse);

  // The list field is left out here because build_export_request does not read it in this mode.
  // The typed text stays in app and is back when the other choice is taken.
  if (app.export_current_page_only) return;
  ImGui::TextUnformatted(tr(lang, "Specific pages (e.g. 1,3):", "选页列表 (如 1,3):").data());
  ImGui::SameLine();
  ImGui::SetNextItemWidth(140);
  std::string& text = app.export_pages_text;
  // The field edits the string's own storage; the extra byte is the terminator's. The flag,
  // resize_string and the pointer to the string belong together: without them the string would not
  // learn its new length.
  ImGui::InputText("##export_pages", text.data(), text.capacity() + 1, ImGuiInputTextFlags_CallbackResize,
                   resize_string, &text);
  probe_item("##export_pages");
}

void resolution_row(EditorApp& app, UiLanguage lang) {
  ImGui::TextUnformatted(tr(lang, "Resolution:", "清晰度:").data());
  for (uint32_t dpi : {96u, 150u, 300u, 600u}) {
    ImGui::SameLine();
    std::string label = fmt::format("{} DPI##dpi", dpi);
    if (fitted_selectable(label.c_str(), app.export_dpi == dpi)) app.export_dpi = dpi;
  }
}

void option_rows(EditorApp& app, UiLanguage lang) {
  ExportFormat f = app.export_format;
  // The row needs a selected panel, but the tick is kept in app while the row is hidden, so it
  // comes back as it was.
  if ((f == ExportFormat::Png || f == ExportFormat::Jpeg) && app.selected_panel) {
    std::string label = std::string(tr(lang, "Export Selected Panel Crop Only", "仅裁剪导出当前选中的单个分镜格")) + "##crop";
    probed_checkbox(label.c_str(), &app.export_panel_crop);
  }
  if (f == ExportFormat::Png) {
    std::string label = std::string(tr(lang, "Transparent Background PNG", "导出透明背景 PNG")) + "##transparent";
    probed_checkbox(label.c_str(), &app.export_transparent);
  }
  if (f == ExportFormat::WebtoonSlices) {
    std::string label = std::string(tr(lang, "Slice Height (px)", "长条自动切片高度")) + "##slice";
    // SliderScalar reads the value and both bounds through untyped pointers, so all three must be
    // of the 32-bit type named in the call. AlwaysClamp holds typed values to the range too: 5000
    // becomes 2400.
    const uint32_t lo = 400, hi = 2400;
    ImGui::SliderScalar(label.c_str(), ImGuiDataType_U32, &app.slice_height, &lo, &hi, "%u",
                        ImGuiSliderFlags_AlwaysClamp);
    probe_item(label);
  }
}

void outcome_line(const EditorApp& app, const ThemePalette& pal) {
  // There are three states: no outcome yet, which draws nothing; a result; or an error text.
  if (!app.last_export) return;
  const ExportOutcome& outcome = *app.last_export;
  std::string text = outcome ? export_success_line(*outcome) : outcome.error();
  ImGui::PushStyleColor(ImGuiCol_Text, color(outcome ? pal.success : pal.error));
  ImGui::PushTextWrapPos(0.0f);
  ImGui::TextUnformatted(text.c_str());  // user paths and engine texts: never a format
  probe_item(text);
  ImGui::PopStyleColor();
  // An export can succeed and still have left pictures out, so this note follows the success line,
  // in the error colour.
  if (outcome && app.last_export_left_out) {
    const PictureCheckResult& left = *app.last_export_left_out;
    // The template is picked by language at run time, which rules out fmt's compile-time check.
    // Both texts must take the same three arguments in this order: count, page, reason.
    std::string note = fmt::format(
        fmt::runtime(tr(app.ui_lang, "{} picture(s) could not be drawn and were left out; the first, on page {}: {}",
                        "有 {} 张图片无法绘制，已从导出中略去；第一张在第 {} 页：{}")),
        left.failed, left.first_page, left.first_reason);
    ImGui::PushStyleColor(ImGuiCol_Text, color(pal.error));
    ImGui::TextUnformatted(note.c_str());
    probe_item(note);
    ImGui::PopStyleColor();
  }
  ImGui::PopTextWrapPos();
}

void start_export_from_dialog(EditorApp& app) {
  // A click does nothing while an export runs or when the desktop offers no save dialog.
  if (app.export_running || !app.desktop.save_file) return;
  auto path = app.ask_save_file(export_dialog_request(app));
  if (!path) return;  // cancelled: nothing at all
  start_export(app, build_export_request(app, *path));
}

void buttons_row(EditorApp& app, const ThemePalette& pal, UiLanguage lang) {
  std::string go = std::string(tr(lang, "Choose Output & Export", "选择保存路径并导出")) + "##export_go";
  ImGui::PushStyleColor(ImGuiCol_Button, color(pal.accent));
  ImGui::PushStyleColor(ImGuiCol_ButtonHovered, color(pal.accent));
  ImGui::PushStyleColor(ImGuiCol_ButtonActive, color(pal.accent));
  ImGui::PushStyleColor(ImGuiCol_Text, color(pal.accent_text));
  // Begin and End stand as a pair whatever the flag is. The export starts after EndDisabled and
  // after the four colours are popped, so a dialog opened by the click does not meet a half-open
  // style stack.
  ImGui::BeginDisabled(app.export_running);
  bool clicked = probed_button(go.c_str());
  ImGui::EndDisabled();
  ImGui::PopStyleColor(4);
  if (clicked) start_export_from_dialog(app);
  ImGui::SameLine();
  std::string close = std::string(tr(lang, "Close", "关闭")) + "##export_close";
  if (probed_button(close.c_str())) app.show_export = false;
}

void export_window_contents(EditorApp& app, UiLanguage lang, const ThemePalette& pal) {
  ImGui::Dummy(ImVec2(510, 0));  // the body's least width
  format_row(app, lang);
  // Read after format_row, so a click on another format already decides the rows below in the same
  // frame.
  ExportFormat f = app.export_format;
  // A book of one page offers nothing to choose from.
  if (app.project.pages.size() >= 2 && f != ExportFormat::ScriptTxt) pages_rows(app, lang);
  if (f != ExportFormat::VectorSvg && f != ExportFormat::ScriptTxt) resolution_row(app, lang);
  option_rows(app, lang);
  ImGui::Dummy(ImVec2(0, 6));
  outcome_line(app, pal);
  ImGui::Dummy(ImVec2(0, 8));
  buttons_row(app, pal, lang);
}

}  // namespace

void export_window(EditorApp& app, const ThemePalette& pal, UiLanguage lang) {
  bool open = true;
  // Centred when it appears, so that a real-window test can find it.
  ImGui::SetNextWindowPos(ImGui::GetMainViewport()->GetCenter(), ImGuiCond_Appearing, ImVec2(0.5f, 0.5f));
  // The part from "###" on is the window's id, so the window keeps its place and state when the
  // language changes the title.
  std::string title = std::string(tr(lang, "Export Comic / Publication", "导出漫画与出版工程")) + "###export";
  // Fitted to its rows, which come and go with the format: the buttons stay in view.
  if (ImGui::Begin(title.c_str(), &open, ImGuiWindowFlags_AlwaysAutoResize)) export_window_contents(app, lang, pal);
  // ImGui wants End for each Begin, also when Begin returned false and no contents were drawn.
  ImGui::End();
  if (!open) app.show_export = false;
}

}  // namespace vx
