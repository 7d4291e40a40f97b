// The PDF page import window: preview, paging, Import Selected and Import All.
#include "ui/windows/work_windows.h"

#include "ui/app/editor_app.h"

namespace vx {

void pdf_import_window(EditorApp&, const ThemePalette&, UiLanguage) {}

}  // namespace vx
