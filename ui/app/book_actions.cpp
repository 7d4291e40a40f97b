// EditorApp's book file actions: new, open, save, the bookshelf copy and refresh.
#include "ui/app/book_files.h"
#include "ui/app/editor_app.h"

namespace vx {

std::string sanitize_file_name(std::string_view text) { return std::string(text); }
std::string safe_file_stem(std::string_view title) { return std::string(title); }

void EditorApp::new_blank_comic() {}
void EditorApp::open_dialog() {}
void EditorApp::save() {}
void EditorApp::refresh_bookshelf() {}

}  // namespace vx
