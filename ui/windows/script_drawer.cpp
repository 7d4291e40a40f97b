// The script drawer: beats written, numbered, imported, synced and placed.
#include "ui/windows/library_windows.h"

#include "ui/app/editor_app.h"

namespace vx {

void script_drawer_ui(EditorApp&, const ThemePalette&, UiLanguage, bool) {}

}  // namespace vx
