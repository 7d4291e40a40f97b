// The export window: format, pages, resolution and options, and the last export's outcome.
#include "ui/windows/work_windows.h"

#include "ui/app/editor_app.h"

namespace vx {

void export_window(EditorApp&, const ThemePalette&, UiLanguage) {}

}  // namespace vx
