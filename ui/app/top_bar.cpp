// The top bar: book title, file commands, windows, reader, language and theme.
#include "ui/app/chrome.h"
#include "ui/app/editor_app.h"

namespace vx {

void top_bar_ui(EditorApp&, const ThemePalette&, UiLanguage) {}

}  // namespace vx
