// core/model/bookshelf.h: turning a folder of saved books (the bookshelf, or a backup folder)
// into loaded books. Only reads: nothing on disk is ever changed.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/project.h"

namespace vx {

struct BookshelfEntry {
  std::filesystem::path path;  // the folder joined with the file name
  ComicProject project;        // the shelf's view of the book: shelf_view of it as loaded
  std::string hash;            // SHA-256 of the file's bytes, 64 lower-case hex digits
  bool duplicate_id = false;   // another entry of the same scan holds a book with this id
};

struct BookshelfScan {
  std::vector<BookshelfEntry> entries;  // sorted by path (file names by their bytes)
  // File names set apart, in the same order: unreadable, not a valid book, or byte-identical
  // to an earlier file. The reason is not kept.
  std::vector<std::string> skipped;
};

// What the bookshelf shows of a book and searches in (ids, title, script, page and layer names,
// element texts); its drawing and pictures (strokes, fills, mask strokes, layer pictures,
// placed and reference pictures, backgrounds) are dropped, so that a scan of heavy books holds
// no more than one of them at a time. Read the file again for the whole book.
ComicProject shelf_view(ComicProject book);

// Never fails: a folder that cannot be listed gives the empty scan. Subfolders are not entered.
// Each book is read, hashed and parsed in turn and kept as its shelf_view.
BookshelfScan scan_bookshelf_folder(const std::filesystem::path& folder);

// The project files of a listing, in listing order; entries the listing cannot deliver are
// passed over.
std::vector<std::filesystem::path> list_project_files(std::filesystem::directory_iterator listing);

// SHA-256 of the bytes as 64 lower-case hexadecimal digits.
std::string sha256_hex(std::string_view bytes);

}  // namespace vx
