// ui/app/chrome.h: the editor's chrome around the canvas: top bar, tool rail, page strip,
// status line with the zoom menu, and the recovery banner. Each draws into the panel the
// frame update opened for it.
#pragma once
#include "ui/app/theme.h"
#include "ui/app/translation.h"

namespace vx {

struct EditorApp;
struct ViewportCommands;

void top_bar_ui(EditorApp& app, const ThemePalette& pal, UiLanguage lang);
void recovery_banner_ui(EditorApp& app, const ThemePalette& pal, UiLanguage lang);
void tool_rail_ui(EditorApp& app, const ThemePalette& pal, UiLanguage lang);
void page_strip_ui(EditorApp& app, const ThemePalette& pal, UiLanguage lang);
void status_line_ui(EditorApp& app, ViewportCommands& commands, const ThemePalette& pal, UiLanguage lang);

// The zoom menu's items, drawn into an open menu or popup; shared by the status line and
// the canvas context menu.
void zoom_menu_items(EditorApp& app, UiLanguage lang);

}  // namespace vx
