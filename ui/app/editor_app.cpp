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

  // 10. A recovery draft is looked for only when nothing else was asked for.
  if (!start.screenshot_dir && !opened) {
    std::error_code ec;
    app.recovery_found = std::filesystem::is_regular_file(recovery_file_path(), ec);
  } else if (!start.screenshot_dir) {
    // No banner offers the draft: it goes where no autosave or save reaches it, or, when it
    // cannot be moved, the banner offers it after all.
    std::error_code ec;
    if (std::filesystem::is_regular_file(recovery_file_path(), ec) && !keep_unoffered_draft_apart())
      app.recovery_found = true;
  }

  // 1-3. Interface fonts: RedHatText first, the CJK fallbacks merged behind it; their CJK
  // glyphs only when something to show needs them (the frame update adds them later).
  if (ImGui::GetCurrentContext()) {
    UiGlyphs glyphs = app.shows_cjk_text({}) ? UiGlyphs::Cjk : UiGlyphs::Latin;
    app.cjk_font_candidates = cjk_candidates;
    const size_t group = interface_cjk_group(app.ui_lang);
    app.ui_fonts =
        add_interface_fonts(*ImGui::GetIO().Fonts, choose_interface_cjk_faces(cjk_candidates, group), glyphs);
    app.ui_fonts.first_group = group;
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);  // what the renderer uploads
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

void EditorApp::bake_interface_fonts(UiGlyphs glyphs) {
  ImFontAtlas& atlas = *ImGui::GetIO().Fonts;
  const size_t group = interface_cjk_group(ui_lang);
  const std::vector<FontFace> faces = choose_interface_cjk_faces(cjk_font_candidates, group);
  atlas.Clear();  // before the old fonts' mappings go
  ui_fonts = add_interface_fonts(atlas, faces, glyphs);
  ui_fonts.first_group = group;
  unsigned char* pixels = nullptr;
  int w = 0, h = 0;
  atlas.GetTexDataAsRGBA32(&pixels, &w, &h);
}

bool EditorApp::shows_cjk_text(const ShellFrame& frame) const {
  if (ui_lang >= 1 && ui_lang <= 4) return true;  // Chinese, Japanese, Korean
  if (ImGui::GetCurrentContext()) {
    ImGuiIO& io = ImGui::GetIO();
    std::string typed;
    for (ImWchar c : io.InputQueueCharacters) append_utf8(typed, c);
    if (text_needs_cjk_glyphs(typed)) return true;
    // A paste into a text field: the clipboard is only asked when one is pasted into.
    if (io.WantTextInput)
      for (const KeyPress& k : frame.key_presses)
        if (k.ctrl && k.key == SDL_SCANCODE_V)
          if (const char* text = ImGui::GetClipboardText(); text && text_needs_cjk_glyphs(text)) return true;
  }
  if (text_needs_cjk_glyphs(project.title)) return true;
  for (const auto& beat : project.script)
    if (text_needs_cjk_glyphs(beat.content) || (beat.speaker && text_needs_cjk_glyphs(*beat.speaker))) return true;
  for (const auto& page : project.pages)
    if (text_needs_cjk_glyphs(page.name)) return true;
  // Of the pages' contents, the panels show the current one's; another's is seen on its turn.
  if (current_page >= project.pages.size()) return false;
  const ComicPage& page = project.pages[current_page];
  for (const auto& layer : page.layers)
    if (text_needs_cjk_glyphs(layer.name)) return true;
  for (const auto& e : page.elements)
    if (text_needs_cjk_glyphs(e.text)) return true;
  return false;
}

}  // namespace vx
