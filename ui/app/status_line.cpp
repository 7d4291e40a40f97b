// The status line with its zoom menu, and the recovery banner.
#include "ui/app/chrome.h"
#include "ui/app/editor_app.h"

namespace vx {

void status_line_ui(EditorApp&, ViewportCommands&, const ThemePalette&, UiLanguage) {}
void recovery_banner_ui(EditorApp&, const ThemePalette&, UiLanguage) {}
void zoom_menu_items(EditorApp&, UiLanguage) {}

}  // namespace vx
