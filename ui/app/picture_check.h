// ui/app/picture_check.h: the pictures of a book that was just opened, decoded once on a worker
// so that those which cannot be shown are counted and said, once.
//
// A picture that does not decode (or an SVG over the render budget) is left out of its page
// without a word; the check says how many there are and names the first, in the status line.
// It also fills the picture cache, so the pages then drawn find their pictures decoded.
#pragma once
#include <optional>
#include <string>

#include "core/model/uuid.h"
#include "ui/app/worker_channel.h"

namespace vx {

struct EditorApp;
struct ComicProject;
struct ExportRequest;

struct PictureCheckResult {
  Uuid book;
  size_t failed = 0;
  uint32_t first_page = 0;  // 1-based, of the first picture that failed
  std::string first_reason;
};

struct PictureCheck {
  std::optional<Uuid> book;  // the book checked last, or being checked
  std::optional<OneShotReceiver<PictureCheckResult>> rx;
};

// Every picture of the book through the picture cache (placed pictures, built-in backgrounds,
// stored layer pictures), in page order. On the worker's thread.
PictureCheckResult check_book_pictures(const ComicProject& book);
// The same for the pages an export wrote, chosen as the export chose them (page numbers as in the
// book); after the export, so its pictures are found decoded.
PictureCheckResult check_exported_pictures(const ComicProject& book, const ExportRequest& request);

// Once per frame: starts the check of a book not checked yet, and says the result of one that
// finished for the book still open.
void poll_picture_check(EditorApp& app);

}  // namespace vx
