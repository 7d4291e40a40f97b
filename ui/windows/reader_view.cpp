// The reader: single pages or two-page spreads, right to left for manga.
#include "ui/windows/library_windows.h"

#include "ui/app/editor_app.h"

namespace vx {

void reader_top_bar_ui(EditorApp&, const ThemePalette&, UiLanguage) {}
void reader_page_view_ui(EditorApp&, const ThemePalette&, UiLanguage) {}

}  // namespace vx
