// ui/inspector/inspector.h: the inspector on the right: its tabs and their section cards.
#pragma once
#include "ui/app/theme.h"
#include "ui/app/translation.h"

namespace vx {

struct EditorApp;

// Draws into the panel the frame update opened; `book_editable` is false on a protected book.
void inspector_ui(EditorApp& app, const ThemePalette& pal, UiLanguage lang, bool book_editable);

// A brush control held down (a slider being dragged, the colour text being typed) changes the
// brush on many frames in a row; the preferences file is written when it is let go, and
// meanwhile at most once every BRUSH_PREFS_WRITE_SECONDS. Called once per frame after the
// interface is drawn; `at_once` writes what waits whatever is held (the program's end).
inline constexpr double BRUSH_PREFS_WRITE_SECONDS = 2;
void write_brush_prefs_when_due(EditorApp& app, bool at_once = false);

}  // namespace vx
