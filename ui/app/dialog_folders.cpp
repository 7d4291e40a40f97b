// Where the file dialogs open, and the three asking actions that fill it in.
#include "ui/app/dialog_folders.h"

#include <system_error>

#include "ui/app/editor_app.h"
#include "ui/app/prefs.h"

namespace vx {

namespace {

bool is_folder(const std::filesystem::path& p) {
  std::error_code ec;
  return !p.empty() && std::filesystem::is_directory(p, ec);
}

std::filesystem::path absolute_or_as_is(const std::filesystem::path& p) {
  std::error_code ec;
  std::filesystem::path out = std::filesystem::absolute(p, ec);
  return ec ? p : out;
}

// A book opened from the bookshelf lives in the program's own settings folder, which is no
// place to browse from: such a book counts as one without a folder.
std::optional<std::filesystem::path> browsable_book_path(const std::optional<std::filesystem::path>& path) {
  if (!path) return std::nullopt;
  std::error_code ec;
  if (std::filesystem::equivalent(path->parent_path(), books_dir(), ec)) return std::nullopt;
  return path;
}

}  // namespace

std::string dialog_kind(const FileDialogRequest& request) {
  std::string kind;
  for (const auto& f : request.filters)
    for (const auto& e : f.extensions) kind += e + ",";
  return kind.empty() ? "/" : kind;
}

std::filesystem::path DialogFolders::start_for(const FileDialogRequest& request,
                                               const std::optional<std::filesystem::path>& book_path) const {
  // A book whose folder has gone (moved, unmounted) falls back like a book without one.
  if (book_path) {
    std::filesystem::path folder = absolute_or_as_is(*book_path).parent_path();
    if (is_folder(folder)) return folder;
  }
  auto it = last.find(dialog_kind(request));
  if (it != last.end() && is_folder(it->second)) return it->second;
  return {};
}

void DialogFolders::remember(const FileDialogRequest& request, const std::filesystem::path& chosen,
                             bool chose_folder) {
  std::filesystem::path folder = chose_folder ? chosen : chosen.parent_path();
  if (!folder.empty()) last[dialog_kind(request)] = absolute_or_as_is(folder);
}

std::optional<std::filesystem::path> EditorApp::ask_open_file(FileDialogRequest request) {
  if (!desktop.open_file) return std::nullopt;
  request.start_folder = dialog_folders.start_for(request, browsable_book_path(current_path));
  auto chosen = desktop.open_file(request);
  if (chosen) dialog_folders.remember(request, *chosen, false);
  return chosen;
}

std::optional<std::filesystem::path> EditorApp::ask_save_file(FileDialogRequest request) {
  if (!desktop.save_file) return std::nullopt;
  request.start_folder = dialog_folders.start_for(request, browsable_book_path(current_path));
  auto chosen = desktop.save_file(request);
  if (chosen) dialog_folders.remember(request, *chosen, false);
  return chosen;
}

std::optional<std::filesystem::path> EditorApp::ask_folder() {
  if (!desktop.pick_folder) return std::nullopt;
  FileDialogRequest request;
  request.start_folder = dialog_folders.start_for(request, browsable_book_path(current_path));
  auto chosen = desktop.pick_folder(request);
  if (chosen) dialog_folders.remember(request, *chosen, true);
  return chosen;
}

}  // namespace vx
