// The reader: single pages or two-page spreads, right to left for manga.
#include "ui/windows/reader_view.h"

#include <algorithm>

#include <fmt/format.h>

#include "imgui.h"
#include "ui/app/editor_app.h"
#include "ui/app/widget_probe.h"
#include "ui/windows/library_windows.h"
#include "ui/windows/window_widgets.h"

namespace vx {

std::vector<size_t> reader_pages_shown(size_t current, bool two_up, size_t page_count, bool rtl) {
  std::vector<size_t> shown{current};
  if (two_up && current + 1 < page_count) shown.push_back(current + 1);
  if (shown.size() == 2 && rtl) std::swap(shown[0], shown[1]);
  return shown;
}

std::vector<ReaderPageRect> reader_page_rects(const ComicProject& book, size_t current, bool two_up,
                                              float x0, float y0, float x1, float y1) {
  std::vector<size_t> shown = reader_pages_shown(current, two_up, book.pages.size(), book.rtl_manga);
  const float n = static_cast<float>(shown.size());
  const float aw = (x1 - x0 - 48 - 16 * (n - 1)) / n;
  const float ah = y1 - y0 - 28;
  const float mid_x = (x0 + x1) / 2, cy = (y0 + y1) / 2;
  std::vector<ReaderPageRect> rects;
  for (size_t i = 0; i < shown.size(); ++i) {
    if (shown[i] >= book.pages.size()) continue;  // its place stays empty
    // The bounded size: a stored size of 0 or not-a-number would make the scale meaningless.
    CanvasSize size = bounded_page_size(book.pages[shown[i]]);
    float w = static_cast<float>(size.width), h = static_cast<float>(size.height);
    float s = std::clamp(std::min(aw / w, ah / h), 0.15f, 2.0f);
    if (!(s >= 0.15f)) s = 0.15f;  // an area of no size gives NaN
    float hw = s * w / 2, hh = s * h / 2;
    float cx = mid_x;
    if (shown.size() == 2) cx = i == 0 ? mid_x - hw - 8 : mid_x + hw + 8;
    rects.push_back({shown[i], cx - hw, cy - hh, cx + hw, cy + hh});
  }
  return rects;
}

void reader_top_bar_ui(EditorApp& app, const ThemePalette& pal, UiLanguage lang) {
  const size_t step = app.reader_two_up ? 2 : 1;
  const size_t count = app.project.pages.size();
  if (probed_button(trc(lang, "← Back to Ostrane", "← 返回Ostrane"))) app.reader_mode = false;
  vertical_separator();
  std::string title = fmt::format("{}  ({}/{}{})", app.project.title, app.current_page + 1, count,
                                  app.project.rtl_manga ? " · Manga RTL" : "");
  colored_text(title, pal.accent);
  probe_item(title);
  ImGui::SameLine();
  probed_checkbox(trc(lang, "2-UP Spread", "双页对开"), &app.reader_two_up);

  // Laid out from the right: Next at the far right, Prev to its left. Next is decided first,
  // so Prev's state follows a click on Next in the same frame.
  const char* next = trc(lang, "Next →", "下一页 →");
  const char* prev = trc(lang, "← Prev", "← 上一页");
  const float spacing = ImGui::GetStyle().ItemSpacing.x;
  // Screen positions: the panel draws inside a group, which SameLine(x) would add on.
  const float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
  const float next_x = right - button_width(next);
  const float prev_x = next_x - spacing - button_width(prev);
  auto same_line_at = [](float x) {
    ImGui::SameLine();
    ImGui::SetCursorScreenPos(ImVec2(x, ImGui::GetCursorScreenPos().y));
  };
  same_line_at(next_x);
  ImGui::BeginDisabled(!(app.current_page + step < count));
  if (probed_button(next)) app.current_page += step;
  ImGui::EndDisabled();
  same_line_at(prev_x);
  ImGui::BeginDisabled(app.current_page == 0);
  if (probed_button(prev)) app.current_page = app.current_page > step ? app.current_page - step : 0;
  ImGui::EndDisabled();
}

void reader_page_view_ui(EditorApp& app, const ThemePalette&, UiLanguage) {
  ImVec2 pos = ImGui::GetWindowPos(), size = ImGui::GetWindowSize();
  auto rects = reader_page_rects(app.project, app.current_page, app.reader_two_up, pos.x, pos.y,
                                 pos.x + size.x, pos.y + size.y);
  ImDrawList* draw = ImGui::GetWindowDrawList();
  for (const auto& r : rects) {
    auto tex = app.page_texture(r.page_index);
    if (!tex) continue;  // a page that cannot be rendered leaves its place empty
    draw->AddImage((*tex)->id, ImVec2(r.x0, r.y0), ImVec2(r.x1, r.y1), ImVec2(0, 0), ImVec2(1, 1));
  }
}

}  // namespace vx
