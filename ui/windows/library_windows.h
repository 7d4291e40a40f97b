// ui/windows/library_windows.h: the bookshelf, the layout and balloon browsers, the script
// drawer and the reader. A window records what the user chose and carries it out right after
// it is drawn, so the book never changes while a window is being laid out.
#pragma once
#include "ui/app/theme.h"
#include "ui/app/translation.h"

namespace vx {

struct EditorApp;

void bookshelf_window(EditorApp& app, const ThemePalette& pal, UiLanguage lang);
void layout_browser_window(EditorApp& app, const ThemePalette& pal, UiLanguage lang);
void balloon_browser_window(EditorApp& app, const ThemePalette& pal, UiLanguage lang);
// Into the panel the frame update opened; `book_editable` is false on a protected book.
void script_drawer_ui(EditorApp& app, const ThemePalette& pal, UiLanguage lang, bool book_editable);
// The reader's top bar and page view, into the reader's two panels.
void reader_top_bar_ui(EditorApp& app, const ThemePalette& pal, UiLanguage lang);
void reader_page_view_ui(EditorApp& app, const ThemePalette& pal, UiLanguage lang);

}  // namespace vx
