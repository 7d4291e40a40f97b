#include "ui/app/editor_app.h"

#include <algorithm>
#include <array>
#include <future>
#include <system_error>

#include "core/export/page_renderer.h"
#include "core/model/color.h"
#include "core/model/project_file.h"
#include "core/model/sample_books.h"
#include "imgui.h"
#include "ui/app/keys.h"

namespace vx {

EditorApp EditorApp::create(const AppStart& start) {
  EditorApp app;
  app.textures = start.textures;
  app.desktop = start.desktop;
  if (start.clock) app.clock = start.clock;
  app.book_loader = start.book_loader;
  app.page_renderer = render_page;

  auto cjk_candidates = start.cjk_candidates ? *start.cjk_candidates : system_cjk_font_candidates();
  // The lettering fonts (step 7) read and parse the CJK collections, tens of megabytes, and
  // the interface atlas (steps 1-3) bakes thousands of glyphs: neither needs the other, so the
  // lettering fonts load on a helper thread from here while the atlas is baked once the
  // language and the book are known, ahead of the first frame, which would otherwise bake it.
  // The helper touches no toolkit state.
  std::future<FontSet> lettering;
  try {
    lettering = std::async(std::launch::async, [cjk_candidates] { return FontSet::load(cjk_candidates); });
  } catch (const std::system_error&) {  // no thread to be had: loaded in step 7
  }

  // 4. Preferences; the screenshot tour works from the defaults.
  app.prefs = start.screenshot_dir ? AppPrefs::create_default() : load_prefs();

  // 5. Theme: exactly "light" is light, anything else dark.
  app.palette = ThemePalette::for_theme(app.prefs.theme == "light");
  if (ImGui::GetCurrentContext()) apply_theme_visuals(app.palette, ImGui::GetStyle());

  // 6. Interface language.
  app.ui_lang = parse_lang_code(app.prefs.lang);

  // 8. The sample book.
  app.project = build_aerolark_sample();

  // 9. The start-up project.
  // A heavy one is read on a worker while the window already answers (book_loading.h).
  bool opened = false;
  if (start.startup_file) opened = begin_startup_book(app, *start.startup_file, start.screenshot_dir.has_value());

  // 10. This copy's draft; the drafts left behind are offered only when nothing else was asked
  // for (they stay where they are for a later start otherwise).
  if (!start.screenshot_dir) find_recovery_drafts(app, !opened);

  // 1-3. Interface fonts: RedHatText first, the CJK fallbacks merged behind it; of them the
  // glyphs of the interface's texts and of the book's (the frame update adds more as needed).
  if (ImGui::GetCurrentContext()) {
    app.cjk_font_candidates = cjk_candidates;
    app.ui_glyph_wants.add_book(app.project);
    app.bake_interface_fonts();
  }

  // 7. Lettering fonts; a custom font that fails is skipped and stays in the preferences.
  app.font_set = lettering.valid() ? lettering.get() : FontSet::load(cjk_candidates);
  for (const auto& path : app.prefs.custom_font_paths) (void)app.font_set.import_font_file(path);

  // 11-12. Brush and ink.
  app.brush = app.prefs.brush;
  auto cmyk = hex_to_cmyk(app.brush.color_hex);
  std::copy(cmyk.begin(), cmyk.end(), app.ink_cmyk);
  app.fill_source = app.prefs.fill_source;
  app.show_grid = app.prefs.show_grid;
  app.tools_on_right = app.prefs.tools_on_right;

  // 13. The tour's folder; a failure shows later as screenshots that cannot be saved.
  if (start.screenshot_dir) {
    std::error_code ec;
    std::filesystem::create_directories(*start.screenshot_dir, ec);
    app.tour = ScreenshotTour{*start.screenshot_dir};
  }

  // 14-15. Layout catalogue, autosave clock.
  app.layout_catalog = vx::layout_catalog();
  app.last_autosave = app.now();
  app.book_watch = BookWatch::of(app.project);
  return app;
}

void EditorApp::bake_interface_fonts() {
  ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  const size_t group = interface_cjk_group(ui_lang);
  // The fonts are looked for once; a language switch only reorders them.
  std::vector<std::optional<FontFace>> group_faces = ui_fonts.body
                                                         ? ui_fonts.group_faces
                                                         : interface_cjk_group_faces(cjk_font_candidates);
  UiGlyphRequest request;
  request.ui_lang = ui_lang;
  request.wants = &ui_glyph_wants;
  request.group_faces = group_faces;
  atlas.Clear();  // before the old fonts' mappings go
  ui_fonts = add_interface_fonts(atlas, interface_cjk_chain(group_faces, group), request);
  ui_fonts.first_group = group;
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  atlas.GetTexDataAsRGBA32(&pixels, &w, &h);  // what the renderer uploads
}

bool EditorApp::gather_interface_glyphs(const ShellFrame& frame) {
  bool added = false;
  if (ImGui::GetCurrentContext()) {
    ImGuiIO& io = ImGui::GetIO();
    added = ui_glyph_wants.add(typed_this_frame, false);
    // A paste into a text field: the clipboard is only asked when one is pasted into.
    if (io.WantTextInput)
      for (const KeyPress& k : frame.key_presses)
        if (k.ctrl && k.key == SDL_SCANCODE_V)
          if (const char* text = ImGui::GetClipboardText()) added = ui_glyph_wants.add(text, false) || added;
  }
  added = ui_glyph_wants.add_book(project) || added;
  if (status) added = ui_glyph_wants.add(status->text, true) || added;
  // The Library's books, the recent files and the imported fonts are shown by name.
  for (const auto* entries : {&bookshelf_entries, &backup_entries})
    for (const BookshelfEntry& e : *entries) {
      added = ui_glyph_wants.add_label(e.project.title) || added;
      added = ui_glyph_wants.add_label(e.path.native()) || added;
    }
  for (const auto& path : prefs.recent_files) added = ui_glyph_wants.add_label(path.native()) || added;
  for (const CustomFont& f : font_set.custom_fonts) added = ui_glyph_wants.add_label(f.name) || added;
  return added || ui_fonts.lang_glyphs != interface_glyph_set(ui_lang) ||
         (!ui_fonts.cjk_faces.empty() && ui_fonts.first_group != interface_cjk_group(ui_lang));
}

}  // namespace vx
