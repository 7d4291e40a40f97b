// REFERENCE TRACING GUIDE (Panels tab) and PERSPECTIVE & SYMMETRY GUIDES (Guide tab): the
// drawing aids of the current page.
#include <algorithm>
#include <cmath>
#include <string>

#include "imgui.h"
#include "ui/app/editor_app.h"
#include "ui/app/widget_probe.h"
#include "ui/inspector/inspector_sections.h"

namespace vx {

namespace {

constexpr const char* GUIDE_CORNER_LABELS[] = {"TL", "TR", "BL", "BR", "Full"};
constexpr const char* SYMMETRY_LABELS[] = {"Off", "Mir X", "Mir Y", "4-Way"};

struct ModeLabel {
  PerspectiveMode mode;
  const char *en, *zh;  // only "Off" has a Chinese form
};
constexpr ModeLabel PERSPECTIVE_MODE_LABELS[] = {
    {PerspectiveMode::Off, "Off", "关闭"},          {PerspectiveMode::OnePoint, "1-Pt", nullptr},
    {PerspectiveMode::TwoPoint, "2-Pt", nullptr},   {PerspectiveMode::ThreePoint, "3-Pt", nullptr},
    {PerspectiveMode::Isometric, "Iso 30°", nullptr}, {PerspectiveMode::Fisheye, "Fisheye", nullptr},
};

ComicPage* current_page(EditorApp& app) {
  return app.current_page < app.project.pages.size() ? &app.project.pages[app.current_page] : nullptr;
}

// A slider on a page value that records no undo step. The book still counts as changed: the
// value is saved with it, and the end-of-frame watch for unmarked changes marks it, so that a
// close or another book asks first.
void quiet_slider(const char* label, double& field, float lo, float hi) { value_slider(label, field, lo, hi); }

// No undo step; like the sliders below, a change still makes the book unsaved.
void guide_corner_row(SectionContext& ctx, ReferenceGuide& guide) {
  same_line_label(tr(ctx.lang, "Corner:", "位置:"));
  for (size_t i = 0; i < std::size(GUIDE_CORNER_LABELS); ++i) {
    if (i) ImGui::SameLine();
    std::string label = std::string(GUIDE_CORNER_LABELS[i]) + "##corner" + std::to_string(i);
    ImVec2 size(ImGui::CalcTextSize(GUIDE_CORNER_LABELS[i]).x, 0);
    if (probed_selectable(label.c_str(), static_cast<size_t>(guide.corner) == i, 0, size))
      guide.corner = static_cast<GuideCorner>(i);
  }
}

void perspective_mode_rows(SectionContext& ctx, PerspectiveConfig& p, SectionEdit& edit) {
  TextSize size(ctx.app.ui_fonts, 11.5f);
  for (int row = 0; row < 2; ++row) {
    float w = column_width(3);
    for (int col = 0; col < 3; ++col) {
      const ModeLabel& m = PERSPECTIVE_MODE_LABELS[row * 3 + col];
      if (col) ImGui::SameLine();
      std::string text(m.zh ? tr(ctx.lang, m.en, m.zh) : std::string_view(m.en));
      std::string label = text + "##mode" + std::to_string(row * 3 + col);
      if (fill_button(label.c_str(), p.mode == m.mode, ImVec2(w, 24), ctx.pal, ctx.pal.panel, 0, 0)) {
        edit.record_change();
        p.mode = m.mode;  // the vanishing points stay where they are
      }
    }
  }
}

// 12 plus a whole number of 2s up to 36; the nearest, a half step rounding up.
int shown_ray_count(uint64_t stored) {
  double v = std::clamp(static_cast<double>(stored), 12.0, 36.0);
  return 12 + 2 * static_cast<int>(std::floor((v - 12) / 2 + 0.5));
}

void ray_density_slider(SectionContext& ctx, PerspectiveConfig& p, SectionEdit& edit) {
  int v = shown_ray_count(p.ray_count);
  std::string label = std::string(tr(ctx.lang, "Ray Density", "射线密度")) + "##rays";
  bool moved = ImGui::SliderInt(label.c_str(), &v, 12, 36, "%d", ImGuiSliderFlags_AlwaysClamp);
  probe_item(label);
  if (!moved) return;
  int stepped = shown_ray_count(static_cast<uint64_t>(std::max(v, 0)));
  if (static_cast<uint64_t>(stepped) == p.ray_count) return;
  edit.record_change();
  p.ray_count = static_cast<uint64_t>(stepped);
}

void symmetry_row(SymmetryMode& symmetry) {
  float w = column_width(4);
  for (size_t i = 0; i < std::size(SYMMETRY_LABELS); ++i) {
    if (i) ImGui::SameLine();
    std::string label = std::string(SYMMETRY_LABELS[i]) + "##sym" + std::to_string(i);
    // No undo step; mirroring applies from the next stroke on. The mode is saved with the
    // page, so the end-of-frame watch marks the book changed.
    if (probed_selectable(label.c_str(), static_cast<size_t>(symmetry) == i, 0, ImVec2(w, 0)))
      symmetry = static_cast<SymmetryMode>(i);
  }
}

void spaced_separator() {
  ImGui::Dummy(ImVec2(0, 3));
  ImGui::Separator();
  ImGui::Dummy(ImVec2(0, 3));
}

}  // namespace

void reference_section(SectionContext& ctx, SectionEdit& edit, PanelsTabRequests& req) {
  std::string load = std::string(tr(ctx.lang, "Load Tracing Reference Image...", "导入半透明描摹参考图...")) + "##load_ref";
  if (probed_button(load.c_str())) req.load_reference_image = true;
  ComicPage* page = current_page(ctx.app);
  if (!page) return;
  ReferenceGuide& guide = page->reference_guide;
  bool enabled = guide.enabled;
  std::string show = std::string(tr(ctx.lang, "Show Reference Overlay", "显示参考图")) + "##ref_on";
  if (probed_checkbox(show.c_str(), &enabled)) {
    edit.mark_book_only();  // a change mark, no undo step
    guide.enabled = enabled;
  }
  guide_corner_row(ctx, guide);
  quiet_slider((std::string(tr(ctx.lang, "Opacity", "透明度")) + "##ref_opacity").c_str(), guide.opacity, 0.1f, 0.95f);
  quiet_slider((std::string(tr(ctx.lang, "Scale", "大小")) + "##ref_scale").c_str(), guide.scale, 0.2f, 0.85f);
}

void guides_section(SectionContext& ctx, SectionEdit& edit) {
  ComicPage* page = current_page(ctx.app);
  if (!page) return;
  PerspectiveConfig& p = page->perspective;
  perspective_mode_rows(ctx, p, edit);
  ImGui::Dummy(ImVec2(0, 4));
  edit_checkbox((std::string(tr(ctx.lang, "Snap Brush Strokes to Rays", "画笔自动吸附到透视射线")) + "##snap").c_str(),
                p.snap_enabled, edit);
  ray_density_slider(ctx, p, edit);
  spaced_separator();
  {
    TextSize size(ctx.app.ui_fonts, 11.5f);
    label(tr(ctx.lang, "Symmetry Guide", "镜像对称尺"));
  }
  symmetry_row(p.symmetry);
  spaced_separator();
  edit_checkbox((std::string(tr(ctx.lang, "Clip All Ink Inside Panels", "全页墨线自动裁切进分镜格")) + "##clip_ink").c_str(),
                page->clips_ink, edit);
  std::string reset = std::string(tr(ctx.lang, "Reset Vanishing Points", "重置默认灭点")) + "##reset_vp";
  if (probed_button(reset.c_str())) {
    edit.record_change();
    double w = page->width, h = page->height;
    p.vp1 = {0.68 * w, 0.48 * h};
    p.vp2 = {0.22 * w, 0.48 * h};
    p.vp3 = {0.5 * w, 0.12 * h};
  }
}

}  // namespace vx
