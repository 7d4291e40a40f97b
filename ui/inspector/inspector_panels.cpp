// The Panels tab: which cards it shows, PANEL GEOMETRY & ART for the selected panel, and the
// tab's requests, carried out after the cards.
#include <algorithm>
#include <string>

#include "core/export/decode_image.h"
#include "core/model/base64.h"
#include "core/model/file_read.h"
#include "core/model/joins.h"
#include "core/model/unicode_text.h"
#include "imgui.h"
#include "ui/app/content_actions.h"
#include "ui/app/editor_app.h"
#include "ui/app/widget_probe.h"
#include "ui/inspector/inspector_sections.h"

namespace vx {

namespace {

// The position is the PanelPattern value: the combo casts the enum to an index and the chosen
// index back to the enum. Reordering one without the other would store the wrong pattern, for
// example for "Speed Lines" at index 2.
constexpr const char* PANEL_PATTERN_LABELS[] = {"Solid", "Halftone", "Speed Lines", "Gradient"};

// `make` is a plain function pointer, so a preset's lambda cannot capture anything.
struct ShapePreset {
  const char *en, *zh;
  ComicPanelShape (*make)();
};
// Polygon corners run from 0 to 1 on both axes, while the 20 of the rounded shape is not on that
// scale.
const ShapePreset PANEL_SHAPE_PRESETS[] = {
    {"Rect", "方", [] { return ComicPanelShape::rectangle(); }},
    {"Round", "圆", [] { return ComicPanelShape::rounded(20); }},
    {"Skew", "斜", [] { return ComicPanelShape::polygon({{0.08, 0}, {1, 0}, {0.92, 1}, {0, 1}}); }},
    {"Jagged", "锯齿",
     [] {
       return ComicPanelShape::polygon({{0.02, 0.04}, {0.45, 0}, {0.98, 0.06}, {0.94, 0.55}, {1, 0.96},
                                        {0.48, 0.92}, {0, 1}, {0.05, 0.48}});
     }},
};

// Null when the index is past the end, which includes a book with no pages, so callers test the
// result before use.
ComicPage* current_page(EditorApp& app) {
  return app.current_page < app.project.pages.size() ? &app.project.pages[app.current_page] : nullptr;
}

}  // namespace

// Counts the bytes that start a character; UTF-8 continuation bytes have the form 10xxxxxx and are
// skipped. The loop stops on the start of character n + 1, so the cut never splits a character.
// With n = 2 and three characters of three bytes, starts lie at 0, 3 and 6; at 6 the count is
// already 2, and bytes 0 to 5 are kept. A shorter text is returned whole.
std::string first_characters(std::string_view text, size_t n) {
  size_t count = 0, i = 0;
  for (; i < text.size(); ++i) {
    bool starts_character = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
    if (starts_character && count++ == n) break;
  }
  return std::string(text.substr(0, i));
}

// Returns copies of ids and labels, so the list does not point into the page. The kind of
// `selected` is not looked at: a selected caption gets a list too.
std::vector<LinkTarget> link_targets(const EditorApp& app, const Uuid& selected) {
  std::vector<LinkTarget> out;
  if (app.current_page >= app.project.pages.size()) return out;
  for (const auto& e : app.project.pages[app.current_page].elements)
    if (e.id != selected && e.kind == ElementKind::Balloon && !e.bubble_asset_id && !e.is_locked)
      out.push_back({e.id, first_characters(e.text, 18)});
  return out;
}

// Edits the selected panel in place through a reference into the page's vector. Anything that
// would add or remove panels has to go through `req`, or that reference would dangle for the rest
// of the function. If the selected id is not on the current page, the card stays empty.
void panel_section(SectionContext& ctx, SectionEdit& edit, PanelsTabRequests& req) {
  ComicPage* page = current_page(ctx.app);
  if (!page || !ctx.app.selected_panel) return;
  auto& panels = page->panels;
  auto it = std::find_if(panels.begin(), panels.end(), [&](const ComicPanel& p) { return p.id == *ctx.app.selected_panel; });
  if (it == panels.end()) return;
  ComicPanel& panel = *it;  // a locked panel is edited like any other
  std::string import = std::string(tr(ctx.lang, "Import Art / Photo into Panel...", "导入原画/照片到此分镜...")) + "##panel_art";
  if (probed_button(import.c_str())) req.import_art_into_panel = panel.id;
  // A stored width outside 0 to 12 is kept as long as the slider is not moved; merely showing the
  // card must not change the book.
  edit_slider((std::string(tr(ctx.lang, "Border", "描边")) + "##panel_border").c_str(), panel.stroke_width, 0, 12, edit,
              "%.1f");
  edit_checkbox((std::string(tr(ctx.lang, "Double Comic Frame", "双线漫画框（外黑内白）")) + "##double").c_str(),
                panel.double_border, edit);

  same_line_label(tr(ctx.lang, "Fill:", "底纹:"));
  // A stored value of 4 or more gives an empty preview instead of an index past the labels.
  size_t pattern = static_cast<size_t>(panel.pattern_fill);
  ImGui::SetNextItemWidth(-1);
  bool open = ImGui::BeginCombo("##panel_pat_cb", pattern < 4 ? PANEL_PATTERN_LABELS[pattern] : "");
  probe_item("panel_pat_cb");
  if (open) {
    for (size_t i = 0; i < std::size(PANEL_PATTERN_LABELS); ++i)
      if (probed_selectable(PANEL_PATTERN_LABELS[i], i == pattern)) {
        edit.record_change();
        panel.pattern_fill = static_cast<PanelPattern>(i);
      }
    // ImGui allows EndCombo only after a BeginCombo that returned true.
    ImGui::EndCombo();
  }

  // The 4 is the number of presets and has to follow the table. Button i starts i column widths
  // plus i gaps after x0: with w = 50 and a gap of 8, the third button is 116 to the right.
  float w = column_width(4);
  float x0 = ImGui::GetCursorPosX();
  for (size_t i = 0; i < std::size(PANEL_SHAPE_PRESETS); ++i) {
    if (i) ImGui::SameLine(x0 + static_cast<float>(i) * (w + ImGui::GetStyle().ItemSpacing.x));
    std::string label =
        std::string(tr(ctx.lang, PANEL_SHAPE_PRESETS[i].en, PANEL_SHAPE_PRESETS[i].zh)) + "##panel_shape" + std::to_string(i);
    if (probed_small_button(label.c_str())) {
      // Called even when the preset equals the present shape; choosing Skew twice still leaves a
      // single undo step.
      edit.record_change();
      panel.shape = PANEL_SHAPE_PRESETS[i].make();
    }
  }
  std::string del = std::string(tr(ctx.lang, "Delete Panel", "删除此格")) + "##delete_panel";
  if (probed_button(del.c_str())) req.delete_panel = panel.id;
}

// A selected element takes precedence: with both an element and a panel selected, only the
// lettering card is shown above the page size. The page size and reference cards follow whatever
// is selected.
void panels_tab_sections(SectionContext& ctx, SectionEdit& edit, PanelsTabRequests& req) {
  EditorApp& app = ctx.app;
  if (app.selected_element) {
    std::vector<LinkTarget> targets = link_targets(app, *app.selected_element);
    section_card(app, ctx.pal, tr(ctx.lang, "LETTERING & BALLOON", "气泡与台词属性"),
                 [&] { lettering_section(ctx, edit, req, targets); });
  } else if (app.selected_panel) {
    section_card(app, ctx.pal, tr(ctx.lang, "PANEL GEOMETRY & ART", "分镜面板框与插图"),
                 [&] { panel_section(ctx, edit, req); });
  }
  section_card(app, ctx.pal, tr(ctx.lang, "PAGE SIZE (3-DECIMAL INCH / WEBTOON)", "画布尺寸（印刷英寸/出血/Webtoon）"),
               [&] { page_size_section(ctx, edit, req); });
  section_card(app, ctx.pal, tr(ctx.lang, "REFERENCE TRACING GUIDE", "描摹参考浮窗（不参与导出）"),
               [&] { reference_section(ctx, edit, req); });
}

// ---- Requests ----

namespace {

// Gives the reason to refuse the file, or nothing if it may be read. `status` follows symbolic
// links, so a link to a FIFO is refused as well. The type is checked before the size because
// file_size is only dependable for regular files.
std::optional<std::string> font_file_refusal(const std::filesystem::path& path) {
  std::error_code ec;
  auto st = std::filesystem::status(path, ec);
  if (ec) return ec.message();
  if (!std::filesystem::is_regular_file(st)) return std::string(NOT_A_REGULAR_FILE);
  auto size = std::filesystem::file_size(path, ec);
  if (ec) return ec.message();
  if (size > MAX_INSPECTOR_FILE_BYTES)
    return "the file is larger than " + std::to_string(MAX_INSPECTOR_FILE_BYTES) + " bytes";
  return std::nullopt;
}

// A cancelled dialog ends without a message, while a refused or unreadable file leaves its reason
// in the status. Both return before the preferences or the element are touched.
void import_font(EditorApp& app) {
  auto path = app.ask_open_file({{{"Fonts", {"ttf", "otf", "ttc"}}}, ""});
  if (!path) return;
  // A FIFO or device would block the font reader, and a huge file would fill memory: both are
  // refused from the file's status, before it is opened.
  if (auto refused = font_file_refusal(*path)) {
    app.set_status_string("Failed to read font: " + *refused);
    return;
  }
  auto name = app.font_set.import_font_file(*path);
  if (!name) {
    app.set_status_string(name.error());
    return;
  }
  // A path that is not UTF-8 cannot be written into prefs.json: used for this session only.
  bool storable = is_valid_utf8(path->string());
  // Importing a known path again still loads the font and applies it, but neither lengthens the
  // list nor saves the preferences.
  bool known = std::any_of(app.prefs.custom_font_paths.begin(), app.prefs.custom_font_paths.end(),
                           [&](const auto& p) { return same_path(p, *path); });
  if (storable && !known) {
    app.prefs.custom_font_paths.push_back(*path);
    save_prefs(app.prefs);
  }
  if (ComicPage* page = current_page(app); page && app.selected_element) {
    auto& elements = page->elements;
    auto it = std::find_if(elements.begin(), elements.end(), [&](const ComicElement& e) { return e.id == *app.selected_element; });
    // With a locked element, or none selected, the font is still imported; it is just not applied.
    if (it != elements.end() && !it->is_locked) {
      // Starts from the element's own options so that only the font name changes. An element
      // without options gets the defaults, such as a padding of 12.
      LetterOptions t = it->typography.value_or(LetterOptions::create_default());
      t.font_name = *name;
      it->typography = t;
      app.mark_changed();
    }
  }
  app.set_status_string("Imported font: " + *name);
}

void load_reference_image(EditorApp& app) {
  // Checked before the dialog, so nobody picks a file that could not be used.
  if (!app.can_edit()) return;
  auto path = app.ask_open_file({{{"Reference Image", {"png", "jpg", "jpeg", "webp", "bmp"}}}, ""});
  if (!path) return;
  auto bytes = read_regular_file(*path, MAX_INSPECTOR_FILE_BYTES);
  if (!bytes) return;  // silently, as a picture that does not decode
  // Decoded on a worker; the guide gets it (one undo step) once it decodes, silently not when
  // it does not.
  start_reference_load(app, std::move(*bytes));
}

}  // namespace

// Runs once the cards are drawn, when no section still holds a reference into the vectors that are
// changed here. The requests are independent `if`s, taken in this order. Deleting, linking and
// styling push the undo step before they touch the project, so that it holds the former state, and
// set edit.changed afterwards.
void carry_out_panels_requests(EditorApp& app, const PanelsTabRequests& req, SectionEdit& edit) {
  if (req.delete_element) {
    app.push_undo();
    if (ComicPage* page = current_page(app))
      std::erase_if(page->elements, [&](const ComicElement& e) { return e.id == *req.delete_element; });
    // The id no longer names an element, so the selection must not keep it.
    app.selected_element.reset();
    edit.changed = true;
  }
  if (req.delete_panel) {
    app.push_undo();
    if (ComicPage* page = current_page(app)) remove_panel_by_id(page->panels, *req.delete_panel);
    app.selected_panel.reset();
    edit.changed = true;
  }
  if (req.link_balloon) {
    app.push_undo();
    // Serves both ways: a request without a target unlinks the balloon.
    if (ComicPage* page = current_page(app)) link_balloon(*page, req.link_balloon->element, req.link_balloon->target);
    edit.changed = true;
  }
  if (req.apply_style) {
    app.push_undo();
    // A reference to the snapshot just pushed. Nothing may push to or pop from the undo stack
    // until the comparison below is done, or it could dangle.
    const ComicProject& before = app.undo_stack.back();
    // The comparison below does not skip the current page, so that page is listed in other_pages
    // too if one of its elements changed.
    size_t n = app.project.apply_style_to_matching(*req.apply_style, std::nullopt);
    // Every page whose lettering changed is drawn again, not only the current one.
    for (size_t i = 0; i < app.project.pages.size() && i < before.pages.size(); ++i)
      if (!(app.project.pages[i].elements == before.pages[i].elements)) edit.other_pages.push_back(i);
    edit.changed = true;
    app.set_status_string("Updated " + std::to_string(n) + " matching elements");
  }
  // The remaining requests push no undo step here and leave `edit` alone; import_font marks its
  // own change.
  if (req.open_layouts) app.show_layouts = true;
  if (req.import_font) import_font(app);
  if (req.import_art_into_panel) app.import_art_dialog(*req.import_art_into_panel);
  if (req.load_reference_image) load_reference_image(app);
}

}  // namespace vx
