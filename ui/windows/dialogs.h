// ui/windows/dialogs.h: the quick guide, what's new, and the unsaved-changes prompt.
#pragma once
#include "ui/app/theme.h"
#include "ui/app/translation.h"

namespace vx {

struct EditorApp;
struct ViewportCommands;

void guide_window(EditorApp& app, const ThemePalette& pal, UiLanguage lang);
void whats_new_window(EditorApp& app, const ThemePalette& pal, UiLanguage lang);
// Shown while an action waits behind it; also drawn in reader mode.
void unsaved_changes_prompt(EditorApp& app, ViewportCommands& commands, const ThemePalette& pal, UiLanguage lang);

}  // namespace vx
