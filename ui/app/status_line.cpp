// The status line with its zoom menu, and the recovery banner.
#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "core/model/project_file.h"
#include "imgui.h"
#include "ui/app/book_files.h"
#include "ui/app/chrome.h"
#include "ui/app/chrome_widgets.h"
#include "ui/app/editor_app.h"
#include "ui/app/widget_probe.h"

namespace vx {

// ---- Texts ----

namespace {

// As a 32-bit integer, toward zero, saturating; not-a-number gives 0.
int32_t saturating_int(double v) {
  // NaN compares false with both limits below, so without this test it would reach the cast, which
  // is undefined for it.
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  // The two limits above have already caught whatever cannot fit, so the cast only drops the
  // fraction: 768.9 becomes 768.
  return static_cast<int32_t>(v);
}

}  // namespace

// A zoom of 0.375 gives 37.5, which rounds to "38%"; 1e12 saturates to "2147483647%" and NaN reads
// "0%".
std::string zoom_label(float zoom) {
  return fmt::format("{}%", saturating_int(std::round(zoom * 100.0f)));  // half away from zero
}

// Gives nothing when the current page index is past the end, so the caller draws no line. A layer
// index past the end still gives a line, with "-" as the layer's name.
std::optional<std::string> page_line(const EditorApp& app) {
  if (app.current_page >= app.project.pages.size()) return std::nullopt;
  const ComicPage& page = app.project.pages[app.current_page];
  std::string_view layer = "-";
  if (app.current_layer < page.layers.size()) layer = page.layers[app.current_layer].name;
  return fmt::format("{} · Layer: {} · {}×{} px{}", page.name, layer, saturating_int(page.width),
                     saturating_int(page.height), app.project.rtl_manga ? " · Manga RTL" : "");
}

namespace {

// Seconds since the message was set, in single precision.
float status_age(const EditorApp& app) {
  // Reads the status without testing it, so the caller must have checked that one is set.
  auto elapsed = app.now() - app.status->at;
  // Whole seconds and the rest are converted apart, so 4.4 s becomes 4 + 400000000 / 1e9.
  auto secs = std::chrono::duration_cast<std::chrono::seconds>(elapsed);
  auto nanos = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed - secs);
  return static_cast<float>(secs.count()) + static_cast<float>(nanos.count()) / 1e9f;
}

}  // namespace

// ---- Zoom menu ----

void zoom_menu_items(EditorApp& app, UiLanguage lang) {
  constexpr int PERCENTS[] = {50, 75, 100, 150, 200};
  for (int p : PERCENTS)
    if (probed_menu_item(fmt::format("{}%##zoom_to", p).c_str())) app.zoom = static_cast<float>(p) / 100.0f;
  // Only raises a flag; the zoom is not computed here.
  if (probed_menu_item(fmt::format("{}##zoom_fit", tr(lang, "Fit Page", "适应整页")).c_str()))
    app.fit_requested = true;
}

// ---- Status line ----

namespace {

constexpr float STATUS_SHOWN_SECONDS = 4.5f;

// Lays its items out from the right edge inward: the button first, then the message to its left,
// with `x` as the left edge reached so far.
void right_part(EditorApp& app, ViewportCommands& commands, const ThemePalette& pal, UiLanguage lang,
                float right_x, float row_y) {
  std::string whats_new = fmt::format("{}##whats_new", tr(lang, "What's New (v1.3)", "v1.3 新功能"));
  // The `true` leaves the "##whats_new" suffix out of the measurement, since ImGui does not draw
  // it; the padding counts once for each side.
  float button_w = ImGui::CalcTextSize(whats_new.c_str(), nullptr, true).x + ImGui::GetStyle().FramePadding.x * 2;
  float x = right_x - button_w;
  ImGui::SetCursorScreenPos(ImVec2(x, row_y));
  if (probed_small_button(whats_new.c_str())) app.show_whats_new = true;

  if (!app.status) return;
  float age = status_age(app);
  // An expired message stays in `app.status` and is merely not drawn; at exactly 4.5 s it is
  // already hidden.
  if (!(age < STATUS_SHOWN_SECONDS)) return;
  // Gone in the first frame after its time, also when nothing else happens: the idle loop is
  // asked for a frame then (a hair late, so that frame finds the time passed).
  double left = STATUS_SHOWN_SECONDS - age + 0.002;
  // An earlier wake-up that is already asked for wins. At an age of 4.4 s this asks for 4.5 - 4.4
  // + 0.002 = 0.102 s.
  commands.repaint_after = std::min(commands.repaint_after.value_or(left), left);
  const std::string& text = app.status->text;
  ImVec2 extent = sized_text_size(app.ui_fonts, text, 11.5f);
  x -= ImGui::GetStyle().ItemSpacing.x + extent.x;
  ImGui::SetCursorScreenPos(ImVec2(x, row_y + std::floor((ImGui::GetFontSize() - extent.y) / 2)));
  sized_text(app.ui_fonts, text, 11.5f, pal.accent);
  probe_item("##status_message");
}

}  // namespace

void status_line_ui(EditorApp& app, ViewportCommands& commands, const ThemePalette& pal, UiLanguage lang) {
  // Both values are read before anything is drawn, because each item moves the cursor and the
  // right part still needs the full row's right edge.
  ImVec2 avail = ImGui::GetContentRegionAvail();
  ImVec2 start = ImGui::GetCursorScreenPos();
  // The maximum keeps the row from starting above the region when that is lower than the font.
  // With 30 available and a font size of 14 the text starts 8 down.
  float row_y = std::floor(start.y + std::max(0.0f, (avail.y - ImGui::GetFontSize()) / 2));
  ImGui::SetCursorScreenPos(ImVec2(start.x, row_y));

  // The zoom button opens its menu at the press; a press while the menu is open only closes it.
  ImGui::PushStyleVar(ImGuiStyleVar_FramePadding, ImVec2(ImGui::GetStyle().FramePadding.x, 0));
  bool menu_open = ImGui::IsPopupOpen("zoom_menu");
  // What follows "###" alone makes the widget's ID, so the button stays the same widget while its
  // percentage changes.
  if (press_button(fmt::format("{}###zoom_button", zoom_label(app.zoom)).c_str()) && !menu_open)
    ImGui::OpenPopup("zoom_menu");
  // Popped before the popup begins, so that the menu entries keep their normal vertical padding.
  ImGui::PopStyleVar();
  if (ImGui::BeginPopup("zoom_menu")) {
    zoom_menu_items(app, lang);
    // ImGui wants this call only when BeginPopup returned true.
    ImGui::EndPopup();
  }

  if (auto line = page_line(app)) {
    ImGui::SameLine();
    ImVec2 extent = sized_text_size(app.ui_fonts, *line, 11.5f);
    // SameLine supplies the x position; y is set anew to centre the smaller text on the row.
    ImGui::SetCursorScreenPos(
        ImVec2(ImGui::GetCursorScreenPos().x, row_y + std::floor((ImGui::GetFontSize() - extent.y) / 2)));
    sized_text(app.ui_fonts, *line, 11.5f, pal.muted_text);
    probe_item("##page_line");
  }

  right_part(app, commands, pal, lang, start.x + avail.x, row_y);
}

// ---- Recovery banner ----

void restore_recovery_draft(EditorApp& app) { restore_offered_draft(app); }

void recovery_banner_ui(EditorApp& app, const ThemePalette&, UiLanguage lang) {
  ImGui::AlignTextToFramePadding();
  std::string_view label = tr(lang, "Unsaved drawing recovery draft found.", "发现上次未保存的自动恢复草稿：");
  // The end is passed because a string_view need not be null-terminated.
  ImGui::TextUnformatted(label.data(), label.data() + label.size());
  ImGui::SameLine();
  // The && order matters: may_replace_book runs only on a click, and when it returns false the
  // draft is not restored here. With unsaved changes it leaves RestoreDraft as the pending action,
  // to be carried out once the prompt is answered.
  if (probed_button(fmt::format("{}##restore_draft", tr(lang, "Restore Draft", "恢复草稿")).c_str()) &&
      app.may_replace_book(PendingAction::RestoreDraft))
    restore_recovery_draft(app);
  ImGui::SameLine();
  if (probed_button(fmt::format("{}##dismiss_draft", tr(lang, "Dismiss", "忽略")).c_str())) {
    dismiss_offered_draft(app);
  }
}

}  // namespace vx
