// The page strip: a thumbnail row per page, with add, duplicate and delete.
#include <fmt/format.h>

#include "imgui.h"
#include "ui/app/chrome.h"
#include "ui/app/chrome_widgets.h"
#include "ui/app/editor_app.h"
#include "ui/app/widget_probe.h"

namespace vx {

namespace {

// The pictures are drawn stretched to this size, so each row has the same height and the list can
// work out which rows are in view without measuring any.
const ImVec2 THUMB_SIZE(112, 148);  // points, whatever the page's proportions
constexpr float ROW_MARGIN = 6, ROW_GAP = 6, PART_GAP = 4, LABEL_SIZE = 11.5f;

// Inserts the copy right after its source and makes it current: with two pages, Dup on index 0
// puts the copy at 1 and moves the old second page to 2. The undo step is taken before the insert,
// so undo brings back the book without the copy.
void duplicate_page_at(EditorApp& app, size_t i) {
  if (!app.can_edit()) return;
  if (i >= app.project.pages.size()) return;
  ComicPage copy = app.project.pages[i].duplicate();
  app.push_undo();
  auto& pages = app.project.pages;
  pages.insert(pages.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(copy));
  app.current_page = i + 1;
  // Comes after the index is moved, because the page that counts as changed is the current one.
  app.mark_changed();
}

// Refuses to remove the last page, so the book keeps at least one and the index below always has a
// page to land on.
void delete_page_at(EditorApp& app, size_t i) {
  if (!app.can_edit()) return;
  if (app.project.pages.size() < 2 || i >= app.project.pages.size()) return;
  app.push_undo();
  auto& pages = app.project.pages;
  pages.erase(pages.begin() + static_cast<std::ptrdiff_t>(i));
  // Only an index past the new end moves: of three pages with index 2 current, deleting index 1
  // leaves two and index 1 current. Otherwise the number stays, so deleting a page before the
  // current one shows the page that followed it.
  if (app.current_page >= pages.size()) app.current_page = pages.size() - 1;
  app.selected_element.reset();
  app.selected_panel.reset();
  app.mark_changed();
}

// Must add up the same parts that page_row lays out, since the clipper places rows by this figure.
// The button line counts as one font size because small buttons have no vertical padding.
float row_height(const EditorApp& app) {
  float label_h = sized_text_size(app.ui_fonts, "1.", LABEL_SIZE).y;
  return ROW_MARGIN + THUMB_SIZE.y + PART_GAP + label_h + PART_GAP + ImGui::GetFontSize() + ROW_MARGIN;
}

// One framed row; the cursor ends exactly one row pitch below where it started.
void page_row(EditorApp& app, const ThemePalette& pal, UiLanguage lang, size_t i, size_t count) {
  // Read once, before the click below can change the page, so frame and label agree; the new
  // highlight shows from the next frame.
  bool selected = i == app.current_page;
  std::string name = app.project.pages[i].name;
  ImDrawList* dl = ImGui::GetWindowDrawList();
  ImVec2 top = ImGui::GetCursorScreenPos();
  float width = ImGui::GetContentRegionAvail().x, height = row_height(app);
  ImVec2 bottom_right(top.x + width, top.y + height);
  dl->AddRectFilled(top, bottom_right, (selected ? pal.raised : pal.surface).packed(), 6);
  dl->AddRect(top, bottom_right, (selected ? pal.accent : pal.border).packed(), 6, 0, selected ? 2.0f : 1.0f);

  ImGui::PushID(static_cast<int>(i));
  float x = top.x + ROW_MARGIN;
  ImGui::SetCursorScreenPos(ImVec2(x, top.y + ROW_MARGIN));
  Texture thumb = app.page_thumbnail(i);
  // Laid out even when there is no picture yet, so the row keeps its shape and can be clicked.
  // Picking a page is no edit: it takes no undo step.
  if (ImGui::InvisibleButton("##thumb", THUMB_SIZE)) {
    app.current_page = i;
    app.selected_element.reset();
    app.selected_panel.reset();
  }
  probe_item(fmt::format("thumb##{}", i));
  if (thumb) dl->AddImage(thumb->id, ImGui::GetItemRectMin(), ImGui::GetItemRectMax());

  ImGui::SetCursorScreenPos(ImVec2(x, ImGui::GetItemRectMax().y + PART_GAP));
  sized_text(app.ui_fonts, fmt::format("{}. {}", i + 1, name), LABEL_SIZE, selected ? pal.accent : pal.text);

  ImGui::SetCursorScreenPos(ImVec2(x, ImGui::GetItemRectMax().y + PART_GAP));
  if (probed_small_button(fmt::format("{}##dup{}", tr(lang, "Dup", "复制"), i).c_str())) duplicate_page_at(app, i);
  if (count >= 2) {
    ImGui::SameLine(0, ImGui::GetStyle().ItemSpacing.x);
    if (probed_small_button(fmt::format("{}##del{}", tr(lang, "Del", "删"), i).c_str())) delete_page_at(app, i);
  }
  ImGui::PopID();

  // Goes back to the top and claims the whole pitch as one item, whatever the widgets above took
  // up. This relies on the caller having set vertical item spacing to zero.
  ImGui::SetCursorScreenPos(top);
  ImGui::Dummy(ImVec2(width, height + ROW_GAP));
}

void page_strip_list(EditorApp& app, const ThemePalette& pal, UiLanguage lang) {
  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 0));
  const size_t count = app.project.pages.size();
  // Rows off screen are neither drawn nor rendered: a long book costs what is in view.
  ImGuiListClipper clipper;
  clipper.Begin(static_cast<int>(count), row_height(app) + ROW_GAP);
  bool stopped = false;
  while (!stopped && clipper.Step()) {
    for (int row = clipper.DisplayStart; row < clipper.DisplayEnd; ++row) {
      size_t i = static_cast<size_t>(row);
      // A Del above shortened the book: the rows left are drawn from the next frame on.
      if (i >= app.project.pages.size()) {
        // The break leaves only the inner loop, so the flag ends the outer one. With three pages
        // and Del on row 0, row 1 still draws the former third page and row 2 stops here.
        stopped = true;
        break;
      }
      page_row(app, pal, lang, i, count);
    }
  }
  clipper.End();
  ImGui::PopStyleVar();
}

}  // namespace

void page_strip_ui(EditorApp& app, const ThemePalette& pal, UiLanguage lang) {
  // Header: the heading, and "+" at the right end of the row.
  sized_text(app.ui_fonts, tr(lang, "Pages", "页面"), ImGui::GetFontSize(), pal.text, true);
  // Text plus padding on both sides is the button's width, needed before it is drawn to align its
  // right edge.
  float plus_w = ImGui::CalcTextSize("+").x + ImGui::GetStyle().FramePadding.x * 2;
  float right = ImGui::GetWindowPos().x + ImGui::GetWindowContentRegionMax().x;
  ImGui::SameLine();
  ImGui::SetCursorScreenPos(ImVec2(right - plus_w, ImGui::GetCursorScreenPos().y));
  if (probed_small_button("+##add_page")) app.add_page();
  hover_text(tr(lang, "Add Blank Page", "新建空白页"));

  ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(ImGui::GetStyle().ItemSpacing.x, 0));
  horizontal_separator(pal.border);
  ImGui::PopStyleVar();

  // The list scrolls in a child of its own, so the header stays put. EndChild is due whatever
  // BeginChild returns.
  ImGui::BeginChild("page_strip_scroll", ImGui::GetContentRegionAvail(), false, 0);
  page_strip_list(app, pal, lang);
  ImGui::EndChild();
}

}  // namespace vx
