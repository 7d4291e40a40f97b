// EditorApp's edit guard, undo history, change marking, status line and book installing.
#include "ui/app/editor_app.h"

#include "core/model/project_file.h"

namespace vx {

bool EditorApp::can_edit() {
  if (!project.protected_from_changes) return true;
  set_status(tr(ui_lang, PROTECTED_BOOK_EN, PROTECTED_BOOK_ZH));
  return false;
}

void EditorApp::set_status_string(std::string text) { status = StatusMessage{std::move(text), now()}; }

// ---- Undo history ----

// A snapshot is tentative until the edit it was taken for is known to have changed the
// book: an edit that changes nothing (a refused move, deleting a locked element) must not
// cost the redo history, nor leave an undo step that does nothing.
static void push_snapshot(EditorApp& app, ComicProject snapshot) {
  app.settle_undo();
  TentativeUndo t;
  t.redo_stack = std::move(app.redo_stack);
  app.redo_stack.clear();
  app.undo_stack.push_back(std::move(snapshot));
  if (app.undo_stack.size() > MAX_UNDO_SNAPSHOTS) {
    t.dropped_oldest = std::move(app.undo_stack.front());
    app.undo_stack.erase(app.undo_stack.begin());
  }
  app.tentative_undo = std::move(t);
}

void EditorApp::push_undo() { push_snapshot(*this, project); }

void EditorApp::push_undo_once(ComicProject snapshot) {
  if (drag_undo_pushed) return;
  push_snapshot(*this, std::move(snapshot));
  drag_undo_pushed = true;
}

void EditorApp::settle_undo() {
  if (!tentative_undo) return;
  TentativeUndo t = std::move(*tentative_undo);
  tentative_undo.reset();
  if (undo_stack.empty() || !(project == undo_stack.back())) return;  // a real change
  undo_stack.pop_back();
  if (t.dropped_oldest) undo_stack.insert(undo_stack.begin(), std::move(*t.dropped_oldest));
  redo_stack = std::move(t.redo_stack);
}

// Steps shared by undo and redo once the snapshot is installed. The protection flag is the
// user's switch, not an edit: stepping through history keeps the one the book has now.
static void after_history_step(EditorApp& app, bool protection) {
  app.project.protected_from_changes = protection;
  if (app.current_page >= app.project.pages.size())
    app.current_page = app.project.pages.empty() ? 0 : app.project.pages.size() - 1;
  app.selected_element.reset();
  app.selected_panel.reset();
  app.inline_edit = InlineEdit{};
  app.clear_page_caches();
  app.mark_changed();
  app.book_watch = BookWatch::of(app.project);
  app.watch_marked_pages.clear();
}

void EditorApp::undo() {
  settle_undo();
  if (undo_stack.empty()) return;
  const bool protection = project.protected_from_changes;
  ComicProject snapshot = std::move(undo_stack.back());
  undo_stack.pop_back();
  redo_stack.push_back(std::move(project));
  project = std::move(snapshot);
  after_history_step(*this, protection);
}

void EditorApp::redo() {
  settle_undo();
  if (redo_stack.empty()) return;
  const bool protection = project.protected_from_changes;
  ComicProject snapshot = std::move(redo_stack.back());
  redo_stack.pop_back();
  undo_stack.push_back(std::move(project));
  project = std::move(snapshot);
  after_history_step(*this, protection);
}

// ---- Change marking ----

void EditorApp::mark_page_changed(size_t page_index) {
  mark_book_changed();
  if (page_index >= project.pages.size()) return;
  const Uuid& id = project.pages[page_index].id;
  ++page_revisions[id];
  thumbnail_textures.erase(id);
  page_textures.erase(id);
  watch_marked_pages.insert(id);
}

void EditorApp::mark_changed() { mark_page_changed(current_page); }

void EditorApp::mark_book_changed() {
  dirty = true;
  ++change_counter;
}

void EditorApp::watch_for_unmarked_changes() {
  BookWatch now = BookWatch::of(project);
  if (now == book_watch) {
    watch_marked_pages.clear();
    return;
  }
  for (size_t i : pages_to_redraw(book_watch, now)) {
    const Uuid& id = project.pages[i].id;
    if (watch_marked_pages.contains(id)) continue;  // already given a new revision
    ++page_revisions[id];
    thumbnail_textures.erase(id);
    page_textures.erase(id);
  }
  if (!dirty) mark_book_changed();
  book_watch = std::move(now);
  watch_marked_pages.clear();
}

// ---- Books ----

void EditorApp::install_project(ComicProject book, std::optional<std::filesystem::path> path) {
  project = std::move(book);
  current_page = 0;
  current_layer = 0;
  if (!project.pages.empty() && !project.pages[0].layers.empty())
    current_layer = project.pages[0].layers.size() - 1;
  selected_element.reset();
  selected_panel.reset();
  drag = DragIdle{};  // gestures and edits of the old book end with it
  inline_edit = InlineEdit{};
  undo_stack.clear();
  redo_stack.clear();
  tentative_undo.reset();
  clear_page_caches();
  reference_texture.reset();
  reference_failed.reset();
  current_path = std::move(path);
  dirty = false;
  fit_requested = true;
  book_watch = BookWatch::of(project);
  watch_marked_pages.clear();
}

void EditorApp::open_project(const std::filesystem::path& path) {
  start_book_load(*this, path, BookLoadPurpose::Open);
}

bool EditorApp::may_replace_book(PendingAction action, std::optional<std::filesystem::path> file) {
  pending_book.reset();  // a new request replaces a bookshelf book still waiting
  if (!dirty) return true;
  pending_action = action;
  pending_open_path = std::move(file);
  return false;
}

}  // namespace vx
