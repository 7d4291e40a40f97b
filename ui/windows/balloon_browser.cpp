// The balloon browser: the 300 balloon pictures by category and search.
#include "ui/windows/library_windows.h"

#include "ui/app/editor_app.h"

namespace vx {

void balloon_browser_window(EditorApp&, const ThemePalette&, UiLanguage) {}

}  // namespace vx
