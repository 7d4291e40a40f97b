// The page strip: a thumbnail row per page, with add, duplicate and delete.
#include "ui/app/chrome.h"
#include "ui/app/editor_app.h"

namespace vx {

void page_strip_ui(EditorApp&, const ThemePalette&, UiLanguage) {}

}  // namespace vx
