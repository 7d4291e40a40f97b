// The inspector frame and its tabs.
#include "ui/inspector/inspector.h"

#include "ui/app/editor_app.h"

namespace vx {

void inspector_ui(EditorApp&, const ThemePalette&, UiLanguage, bool) {}

}  // namespace vx
