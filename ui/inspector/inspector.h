// ui/inspector/inspector.h: the inspector on the right: its tabs and their section cards.
#pragma once
#include "ui/app/theme.h"
#include "ui/app/translation.h"

namespace vx {

struct EditorApp;

// Draws into the panel the frame update opened; `book_editable` is false on a protected book.
void inspector_ui(EditorApp& app, const ThemePalette& pal, UiLanguage lang, bool book_editable);

}  // namespace vx
