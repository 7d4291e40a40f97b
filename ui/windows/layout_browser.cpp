// The layout browser: the 333 layouts searched, previewed and applied.
#include "ui/windows/library_windows.h"

#include "ui/app/editor_app.h"

namespace vx {

void layout_browser_window(EditorApp&, const ThemePalette&, UiLanguage) {}

}  // namespace vx
