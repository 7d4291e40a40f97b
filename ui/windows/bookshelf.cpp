// The bookshelf window: books kept on the shelf, backups restored as copies.
#include "ui/windows/library_windows.h"

#include "ui/app/editor_app.h"

namespace vx {

void bookshelf_window(EditorApp&, const ThemePalette&, UiLanguage) {}

}  // namespace vx
