// The quick guide, what's new, and the unsaved-changes prompt.
#include "ui/windows/dialogs.h"

#include "ui/app/editor_app.h"

namespace vx {

void guide_window(EditorApp&, const ThemePalette&, UiLanguage) {}
void whats_new_window(EditorApp&, const ThemePalette&, UiLanguage) {}
void unsaved_changes_prompt(EditorApp&, ViewportCommands&, const ThemePalette&, UiLanguage) {}

}  // namespace vx
