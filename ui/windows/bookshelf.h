// ui/windows/bookshelf.h: what the bookshelf hands the rest of the program.
#pragma once
#include <filesystem>
#include <optional>

#include "core/model/project.h"

namespace vx {

struct EditorApp;

// Replaces the open book with the bookshelf's choice, through the unsaved-changes check: at
// once when there is nothing to lose (the bookshelf closes), otherwise the book waits in
// EditorApp::pending_book behind the prompt's Open action.
void open_book_from_shelf(EditorApp& app, ComicProject book, std::optional<std::filesystem::path> path);

// For the unsaved-changes prompt's Open action: installs the bookshelf book waiting in
// EditorApp::pending_book (and closes the bookshelf), and returns true; false when none waits,
// and the prompt goes on to its file to open or the open dialog. A book waits only while
// EditorApp::pending_action is set: the frame update drops it once the prompt is gone.
bool take_pending_book(EditorApp& app);

}  // namespace vx
