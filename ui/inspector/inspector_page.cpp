// PAGE SIZE (3-DECIMAL INCH / WEBTOON): the layout browser, reading order, page size and
// bleed in inches, size presets, paper colour and gradient of the current page.
#include <algorithm>
#include <cmath>
#include <string>

#include "imgui.h"
#include "ui/app/editor_app.h"
#include "ui/app/widget_probe.h"
#include "ui/inspector/inspector_sections.h"
#include "ui/inspector/page_units.h"

namespace vx {

namespace {

// Each text is both the colour stored in the page and part of the swatch's probe name, as in
// "paper #161920", so changing an entry also changes the name a test clicks.
constexpr const char* PAPER_SWATCHES[] = {"#F3ECD9", "#FFFFFF", "#FFF7CC", "#161920"};
const PaperGradient SKY_PAPER_GRADIENT{"#A0CBFF", "#FFD4AA"};

// A drag value in inches of a stored length in page units; none unless the user moved it.
std::optional<float> inch_drag(const char* id, double stored_units, float speed, float lo, float hi) {
  // ImGui writes into this local copy. The stored length changes only if the caller gets a value
  // back, so a book with a length outside lo..hi is not altered by being shown.
  float v = shown_inches(stored_units, lo, hi);
  ImGui::SetNextItemWidth(72);
  bool moved = ImGui::DragFloat(id, &v, speed, lo, hi, "%.3f", ImGuiSliderFlags_AlwaysClamp);
  probe_item(id);
  if (!moved) return std::nullopt;
  return v;
}

// record_change comes before the write here and in the rows below. Keep that order: an undo step
// has to bring back the value from before the edit.
void page_size_fields(ComicPage& page, SectionEdit& edit) {
  same_line_label("W\":");
  if (auto v = inch_drag("##page_w", page.width, 0.01f, PAGE_WIDTH_INCHES[0], PAGE_WIDTH_INCHES[1])) {
    edit.record_change();
    // At 72 units an inch, 6.625 inches are stored as 477.
    page.width = whole_units(*v);
  }
  ImGui::SameLine();
  same_line_label("H\":");
  if (auto v = inch_drag("##page_h", page.height, 0.01f, PAGE_HEIGHT_INCHES[0], PAGE_HEIGHT_INCHES[1])) {
    edit.record_change();
    page.height = whole_units(*v);
  }
}

void bleed_row(ComicPage& page, SectionEdit& edit) {
  same_line_label("Bleed\":");
  if (auto v = inch_drag("##page_bleed", page.bleed, 0.005f, 0, 1)) {
    edit.record_change();
    // Not rounded to whole units, unlike width and height: a drag step of 0.005 inch is 0.36
    // units, which rounding could swallow.
    page.bleed = static_cast<double>(*v) * 72.0;
  }
  ImGui::SameLine();
  if (probed_small_button("US 6.625×10.25")) {
    edit.record_change();
    // The label's inches times 72: 6.625 gives 477, 10.25 gives 738, and the bleed of 9 is 0.125
    // inch.
    page.width = 477;
    page.height = 738;
    page.bleed = 9;
  }
}

void webtoon_size_buttons(SectionContext& ctx, ComicPage& page, SectionEdit& edit) {
  if (probed_small_button("Webtoon 800×2400")) {
    edit.record_change();
    // Units here, not inches, and the bleed is left as it is.
    page.width = 800;
    page.height = 2400;
  }
  ImGui::SameLine();
  // ImGui draws only the text before "##"; the suffix still counts towards the widget's ID.
  std::string extend = std::string(tr(ctx.lang, "Extend +400px", "加长画布 +400px")) + "##extend";
  if (probed_small_button(extend.c_str())) {
    edit.record_change();
    // The last step may be shorter than 400: from 8000 the sum is 8400, and the page ends up at
    // the limit of 8192.
    page.height = std::min(page.height + 400, MAX_EXTENDED_PAGE_UNITS);
  }
}

void paper_swatch_row(SectionContext& ctx, ComicPage& page, SectionEdit& edit) {
  same_line_label(tr(ctx.lang, "Paper:", "纸色:"));
  for (size_t i = 0; i < std::size(PAPER_SWATCHES); ++i) {
    if (i) ImGui::SameLine();
    std::string id = "##paper" + std::to_string(i);
    if (swatch_button(id.c_str(), std::string("paper ") + PAPER_SWATCHES[i], PAPER_SWATCHES[i], ImVec2(22, 22), 0,
                      ctx.pal.border, 1)) {
      edit.record_change();
      page.background_hex = PAPER_SWATCHES[i];
    }
  }
  // Ticked for whatever gradient the page has, not just the sky one. Unticking drops a custom
  // gradient, and ticking again sets the sky colours, not the former ones.
  bool sky = page.paper_gradient.has_value();
  std::string label = std::string(tr(ctx.lang, "Sky Paper Gradient", "纸张天空渐变")) + "##sky";
  if (probed_checkbox(label.c_str(), &sky)) {
    edit.record_change();
    if (sky) page.paper_gradient = SKY_PAPER_GRADIENT;
    else page.paper_gradient.reset();
  }
}

}  // namespace

// The layout button and the reading order belong to the whole book and are drawn even without a
// current page; the rows after the index check need one. The layout browser is only requested here
// and opened after the cards.
void page_size_section(SectionContext& ctx, SectionEdit& edit, PanelsTabRequests& req) {
  EditorApp& app = ctx.app;
  std::string layouts = std::string(tr(ctx.lang, "Browse 333 Panel Layouts...", "打开 333 款漫画分镜库...")) + "##layouts";
  if (probed_button(layouts.c_str())) req.open_layouts = true;
  bool rtl = app.project.rtl_manga;
  std::string rtl_label =
      std::string(tr(ctx.lang, "Manga Right-to-Left Page Order", "日漫右向左 (RTL) 翻页顺序")) + "##rtl";
  if (probed_checkbox(rtl_label.c_str(), &rtl)) {
    edit.mark_book_only();  // a change mark, no undo step
    app.project.rtl_manga = rtl;
  }
  if (app.current_page >= app.project.pages.size()) return;
  ComicPage& page = app.project.pages[app.current_page];
  page_size_fields(page, edit);
  bleed_row(page, edit);
  webtoon_size_buttons(ctx, page, edit);
  paper_swatch_row(ctx, page, edit);
}

}  // namespace vx
