// EditorApp's book file actions: new, open, save, the bookshelf copy and refresh.
#include <system_error>

#include "core/model/project_file.h"
#include "core/model/unicode_text.h"
#include "ui/app/book_files.h"
#include "ui/app/editor_app.h"

namespace vx {

std::filesystem::path recovery_file_path() { return settings_dir() / RECOVERY_FILE_NAME; }

std::string sanitize_file_name(std::string_view text) {
  std::string valid = utf8_lossy(text);  // an invalid byte is one U+FFFD, so one "_"
  std::string out;
  out.reserve(valid.size());
  for (unsigned char c : valid) {
    if ((c & 0xC0) == 0x80) continue;  // the rest of a scalar already written
    bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-';
    out.push_back(keep ? static_cast<char>(c) : '_');
  }
  return out;
}

std::string safe_file_stem(std::string_view title) {
  std::string s = sanitize_file_name(title);
  if (s.size() > MAX_FILE_STEM_BYTES) s.resize(MAX_FILE_STEM_BYTES);  // ASCII: any cut is whole
  if (s.find_first_not_of('_') == std::string::npos) return "Vexlen";
  return s;
}

void EditorApp::new_blank_comic() {
  if (!can_edit()) return;
  install_project(ComicProject::create("Untitled Comic"), std::nullopt);
}

void EditorApp::open_dialog() {
  FileDialogRequest request{{{"Vexlen", {std::string(PROJECT_EXTENSION)}}}, ""};
  auto chosen = ask_open_file(request);
  if (chosen) open_project(*chosen);
}

void EditorApp::save() {
  std::filesystem::path target;
  if (current_path) {
    target = *current_path;
  } else {
    FileDialogRequest request{{{"Vexlen Project", {std::string(PROJECT_EXTENSION)}}},
                              safe_file_stem(project.title) + ".orrincomic"};
    auto chosen = ask_save_file(request);
    if (!chosen) return;
    target = *chosen;
  }
  if (auto saved = save_project(project, target); !saved) {
    set_status_string(saved.error());
    return;
  }
  current_path = target;
  dirty = false;
  prefs.add_recent_file(target);
  save_prefs(prefs);
  (void)save_project(project, books_dir() / (project.id.to_string() + ".orrincomic"));
  // This copy's draft and the one the book was restored from go, unless one is the very file
  // just written, or a draft the banner still offers.
  remove_drafts_of_saved_book(*this, target);
  set_status(tr(ui_lang, "Saved .orrincomic project", "工程已安全保存 (.orrincomic)"));
}

void EditorApp::refresh_bookshelf() { start_shelf_scan(*this, books_dir(), ShelfScanTarget::Bookshelf); }

}  // namespace vx
