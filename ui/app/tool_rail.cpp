// The tool rail: the ten tools, the add commands and the rail's side switch.
#include "ui/app/chrome.h"
#include "ui/app/editor_app.h"

namespace vx {

void tool_rail_ui(EditorApp&, const ThemePalette&, UiLanguage) {}

}  // namespace vx
