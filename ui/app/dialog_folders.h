// ui/app/dialog_folders.h: where the file dialogs open.
//
// A dialog opens in the open book's folder; a book without one (a sample, a new book, a book
// of the bookshelf) opens it in the folder the last dialog for the same kind of file was
// answered in this session.
// The kind is the list of extensions the dialog offers; folder pickers are a kind of their own.
// With neither, the request names no folder and the desktop opens its home folder.
#pragma once
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "ui/app/desktop.h"

namespace vx {

struct DialogFolders {
  std::map<std::string, std::filesystem::path> last;  // by kind, this session only

  // The folder a dialog of this request starts in; empty when nothing is known.
  std::filesystem::path start_for(const FileDialogRequest& request,
                                  const std::optional<std::filesystem::path>& book_path) const;
  // The folder of an answer: a chosen file's parent, a chosen folder itself.
  void remember(const FileDialogRequest& request, const std::filesystem::path& chosen, bool chose_folder);
};

// The key of the request's kind of file: its extensions in order, or "/" for a folder pick.
std::string dialog_kind(const FileDialogRequest& request);

}  // namespace vx
