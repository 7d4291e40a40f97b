// EditorApp::update: the application's bookkeeping of each frame, then the interface laid out
// anew: the reader, or the editor's panels, the canvas and the open windows.
#include <algorithm>
#include <cctype>

#include "core/model/unicode_text.h"
#include "imgui.h"
#include "ui/app/chrome.h"
#include "ui/app/content_actions.h"
#include "ui/app/editor_app.h"
#include "ui/app/end_signals.h"
#include "ui/app/panels.h"
#include "ui/app/screenshot_tour.h"
#include "ui/app/workers.h"
#include "ui/canvas/canvas_view.h"
#include "ui/inspector/inspector.h"
#include "ui/windows/dialogs.h"
#include "ui/windows/library_windows.h"
#include "ui/windows/work_windows.h"

namespace vx {

namespace {

// ---- Keyboard ----

void handle_shortcuts(EditorApp& app, KeyPresses& keys) {
  // Each runs once however many presses arrived; the presses are taken, so Ctrl+E does not
  // also pick the Eraser.
  // Ctrl+Shift+Z is redo on Linux desktops, beside Ctrl+Y.
  const bool redo_by_z = keys.take_with_ctrl(SDL_SCANCODE_Z, true);
  if (keys.take_with_ctrl(SDL_SCANCODE_Z, false)) app.undo();
  if (keys.take_with_ctrl(SDL_SCANCODE_Y) || redo_by_z) app.redo();
  if (keys.take_with_ctrl(SDL_SCANCODE_S)) app.save();
  if (keys.take_with_ctrl(SDL_SCANCODE_O) && app.may_replace_book(PendingAction::Open)) app.open_dialog();
  if (keys.take_with_ctrl(SDL_SCANCODE_V)) app.paste_clipboard();
  if (keys.take_with_ctrl(SDL_SCANCODE_E)) app.show_export = true;

  // Tool keys, whatever the modifiers; the last in this order wins.
  static constexpr std::pair<SDL_Scancode, Tool> TOOL_KEYS[] = {
      {SDL_SCANCODE_V, Tool::Select},    {SDL_SCANCODE_B, Tool::InkPen},    {SDL_SCANCODE_P, Tool::Pencil},
      {SDL_SCANCODE_M, Tool::Marker},    {SDL_SCANCODE_G, Tool::FloodFill}, {SDL_SCANCODE_E, Tool::Eraser},
      {SDL_SCANCODE_L, Tool::Lasso},     {SDL_SCANCODE_I, Tool::Eyedropper}, {SDL_SCANCODE_U, Tool::Shape},
      {SDL_SCANCODE_K, Tool::MaskBrush}};
  for (auto [key, tool] : TOOL_KEYS)
    if (keys.pressed(key)) app.current_tool = tool;
}

void handle_delete_key(EditorApp& app, const KeyPresses& keys) {
  if (!keys.pressed(SDL_SCANCODE_DELETE) && !keys.pressed(SDL_SCANCODE_BACKSPACE)) return;
  if (!app.selected_element) return;
  if (app.reader_mode) return;  // the reader shows no selection: nothing the user can see goes
  if (!app.can_edit()) return;
  app.push_undo();
  if (app.current_page < app.project.pages.size())
    remove_unlocked_element_by_id(app.project.pages[app.current_page].elements, *app.selected_element);
  app.selected_element.reset();
  app.mark_changed();
}

// ---- Dropped files, title, close ----

// The text after the last dot of the file name, in ASCII lower case; none without a dot or
// when it is not UTF-8.
std::optional<std::string> lower_extension(const std::filesystem::path& path) {
  std::string name = path.filename().string();
  size_t dot = name.rfind('.');
  if (dot == std::string::npos) return std::nullopt;
  std::string ext = name.substr(dot + 1);
  if (!is_valid_utf8(ext)) return std::nullopt;
  for (char& c : ext)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return ext;
}

void handle_dropped_files(EditorApp& app, const std::vector<std::filesystem::path>& files) {
  for (const auto& path : files) {
    if (path.empty()) continue;
    auto ext = lower_extension(path);
    if (ext == "orrincomic") {
      if (app.may_replace_book(PendingAction::Open, path)) app.open_project(path);
    } else if (ext == "pdf") {
      app.open_pdf_import(path);
    } else if (!app.reader_mode) {  // a picture would land on a page the reader does not show
      app.import_art(path, app.selected_panel);
    }
  }
}

void update_window_title(EditorApp& app, ViewportCommands& commands) {
  std::string title = "Vexlen — " + app.project.title + (app.dirty ? " *" : "");
  if (title == app.last_window_title) return;
  commands.set_title = title;
  app.last_window_title = std::move(title);
}

void handle_close_request(EditorApp& app, ShellFrame& frame) {
  if (!frame.close_requested || !app.dirty || app.close_confirmed) return;
  frame.commands.cancel_close = true;
  app.pending_action = PendingAction::Close;
  app.pending_open_path.reset();
  app.pending_book.reset();
}

bool any_pointer_button_down() {
  const ImGuiIO& io = ImGui::GetIO();
  return std::any_of(std::begin(io.MouseDown), std::end(io.MouseDown), [](bool b) { return b; });
}

// ---- Reader ----

// False when Escape left the reader: nothing at all is drawn this frame.
bool draw_reader_frame(EditorApp& app, const KeyPresses& keys, ViewportCommands& commands, const ThemePalette& pal) {
  if (keys.pressed(SDL_SCANCODE_ESCAPE)) {
    app.reader_mode = false;
    return false;
  }
  size_t step = app.reader_two_up ? 2 : 1;
  size_t count = app.project.pages.size();
  bool right = keys.pressed(SDL_SCANCODE_RIGHT), left = keys.pressed(SDL_SCANCODE_LEFT);
  bool forward = app.project.rtl_manga ? left : right;
  bool backward = app.project.rtl_manga ? right : left;
  if (forward && app.current_page + step < count) app.current_page += step;
  if (backward && app.current_page != 0) app.current_page = app.current_page > step ? app.current_page - step : 0;

  const ImGuiViewport* vp = ImGui::GetMainViewport();
  PanelLayout layout({vp->WorkPos, ImVec2(vp->WorkPos.x + vp->WorkSize.x, vp->WorkPos.y + vp->WorkSize.y)});
  layout.begin_panel({"reader_top_bar", PanelSide::Top, 46.0f, 0, 10, 10, pal.panel, pal.border});
  reader_top_bar_ui(app, pal, app.ui_lang);
  layout.end_panel();
  layout.begin_central("reader_page_area", UiColor{18, 20, 24, 255});
  reader_page_view_ui(app, pal, app.ui_lang);
  layout.end_panel();
  // The close request, Ctrl+O and drops run in the reader too: their prompt must show here.
  if (app.pending_action) unsaved_changes_prompt(app, commands, pal, app.ui_lang);
  return true;
}

// ---- Editor ----

// Each window is drawn while its condition holds, in this order, and what it hands back is
// applied before the next one is drawn.
void draw_windows(EditorApp& app, ViewportCommands& commands, const ThemePalette& pal, UiLanguage lang) {
  if (app.show_bookshelf) bookshelf_window(app, pal, lang);
  if (app.show_layouts) layout_browser_window(app, pal, lang);
  if (app.show_balloons) balloon_browser_window(app, pal, lang);
  if (app.pdf_import_path) pdf_import_window(app, pal, lang);
  if (app.show_export) export_window(app, pal, lang);
  if (app.show_guide) guide_window(app, pal, lang);
  if (app.show_whats_new) whats_new_window(app, pal, lang);
  if (app.pending_action) unsaved_changes_prompt(app, commands, pal, lang);
}

void draw_editor_frame(EditorApp& app, ShellFrame& frame, const ThemePalette& pal, UiLanguage lang) {
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  PanelLayout layout({vp->WorkPos, ImVec2(vp->WorkPos.x + vp->WorkSize.x, vp->WorkPos.y + vp->WorkSize.y)});

  layout.begin_panel({"top_bar", PanelSide::Top, 46.0f, 0, 10, 6, pal.panel, pal.border});
  top_bar_ui(app, pal, lang);
  layout.end_panel();

  if (app.recovery_found) {
    layout.begin_panel({"recovery_banner", PanelSide::Top, std::nullopt, 20, 12, 6, pal.surface, pal.border});
    recovery_banner_ui(app, pal, lang);
    layout.end_panel();
  }

  layout.begin_panel({app.tools_on_right ? "tool_rail_right" : "tool_rail_left",
                      app.tools_on_right ? PanelSide::Right : PanelSide::Left, 58.0f, 0, 5, 6, pal.panel,
                      pal.border});
  tool_rail_ui(app, pal, lang);
  layout.end_panel();

  layout.begin_panel({"page_strip", PanelSide::Left, 142.0f, 0, 8, 8, pal.panel, pal.border});
  page_strip_ui(app, pal, lang);
  layout.end_panel();

  bool book_editable = !app.project.protected_from_changes;
  layout.begin_panel({"charcoal_inspector", PanelSide::Right, 302.0f, 0, 10, 10, pal.panel, pal.border});
  inspector_ui(app, pal, lang, book_editable);
  layout.end_panel();

  // Between gestures: the next drag may push its one snapshot, and a snapshot whose edit
  // changed nothing gives the redo history back.
  if (!any_pointer_button_down()) {
    app.drag_undo_pushed = false;
    if (!app.inline_edit.active && !ImGui::GetIO().WantTextInput) app.settle_undo();
  }

  if (app.show_script_drawer) {
    layout.begin_panel({"script_drawer", PanelSide::Left, 310.0f, 0, 10, 10, pal.surface, pal.border});
    script_drawer_ui(app, pal, lang, book_editable);
    layout.end_panel();
  }

  layout.begin_panel({"status_line", PanelSide::Bottom, 28.0f, 0, 10, 4, pal.panel, pal.border});
  status_line_ui(app, frame.commands, pal, lang);
  layout.end_panel();

  layout.begin_central("canvas_area", pal.canvas);
  canvas_ui(app, frame.commands, CanvasColors{pal.accent, pal.coral, pal.teal, pal.error}, lang);
  layout.end_panel();

  draw_windows(app, frame.commands, pal, lang);
}

}  // namespace

void EditorApp::update(ShellFrame& frame) {
  // No reference into the book outlives a frame: snapshots may share its lists again.
  project.end_list_loans();
  // The frame's own copies: a theme or language switch shows from the next frame.
  const ThemePalette pal = palette;
  const UiLanguage lang = ui_lang;
  KeyPresses keys(frame.key_presses);
  latest_touch_force = frame.pen_pressure;
  // A focused text field takes the typed characters out of the queue while it draws.
  typed_this_frame.clear();
  if (ImGui::GetCurrentContext())
    for (ImWchar c : ImGui::GetIO().InputQueueCharacters) append_utf8(typed_this_frame, c);

  // 1-3.
  poll_export(*this);
  poll_autosave(*this);
  poll_book_jobs(*this);
  maybe_start_autosave(*this, frame.commands);
  if (take_end_signal()) end_by_signal(*this, frame.commands);  // SIGTERM and the like

  // The unsaved-changes prompt is modal: while it waits, keys and drops are its alone.
  const bool prompt_up = unsaved_prompt_takes_input(*this, keys, frame.dropped_files);
  poll_pdf_import(*this);
  poll_pdf_open(*this);
  poll_picture_jobs(*this);
  poll_picture_check(*this);

  // 4-5. Shortcuts, tool keys and Delete, unless text is being typed somewhere.
  if (!prompt_up && !inline_edit.active && !ImGui::GetIO().WantTextInput) {
    handle_shortcuts(*this, keys);
    handle_delete_key(*this, keys);
  }

  if (tour) tour_step(*this, frame);  // 6

  handle_dropped_files(*this, frame.dropped_files);  // 7
  update_window_title(*this, frame.commands);        // 8
  handle_close_request(*this, frame);                // 9
  if (!pending_action) pending_book.reset();  // a bookshelf book waits only while the prompt does

  // 10.
  if (reader_mode) draw_reader_frame(*this, keys, frame.commands, pal);
  else draw_editor_frame(*this, frame, pal, lang);

  watch_for_unmarked_changes();
  // Frames at the display's rate while the text field waits for the keyboard or a job runs.
  if (inline_edit.focus_requested || inline_edit.frames_to_focus > 0 || export_running || autosave_running ||
      pdf_import_job)
    frame.commands.in_motion = true;
  write_brush_prefs_when_due(*this);
  // The canvas drew before this frame's edits: the page they changed starts rendering now,
  // while the frame is drawn and swapped, and is ready for the next.
  if (!reader_mode) start_page_render(current_page);

  // 11. Glyphs join the atlas once anything shown needs them, from the next frame on, in the
  // glyph forms of the interface's language.
  if (ui_fonts.body && gather_interface_glyphs(frame))
    frame.commands.rebuild_fonts = [this] { bake_interface_fonts(); };
}

}  // namespace vx
