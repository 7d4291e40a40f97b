// ui/canvas/canvas_menu.h: the canvas's right-click menu: add lettering, open the balloon
// library, paste, and the zoom menu.
#pragma once
#include "ui/app/translation.h"

namespace vx {

struct EditorApp;

// The menu's entries, drawn into the open popup; an entry's click acts and closes the menu.
void canvas_context_menu_ui(EditorApp& app, UiLanguage lang);

}  // namespace vx
