// ui/app/book_loading.h: books read and the Library scanned away from the interface thread.
//
// Reading a heavy book or a folder of them takes seconds to minutes; the window keeps
// answering meanwhile (it can be closed), the status line says what is being read, and the
// result is taken by the frame that finds it ready. A job that finishes within
// BOOK_JOB_GRACE is taken at once, so a light book opens in the frame that asked for it.
#pragma once
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

#include "core/model/bookshelf.h"
#include "core/model/project.h"
#include "core/model/result.h"
#include "ui/app/worker_channel.h"

namespace vx {

struct EditorApp;

inline constexpr std::chrono::milliseconds BOOK_JOB_GRACE{50};

// What becomes of a book once it is read.
enum class BookLoadPurpose : uint8_t {
  Open,       // installed with its path, added to the recent files: "Opened comic book"
  ShelfOpen,  // a shelved book installed with its path; the bookshelf closes
  ShelfPage,  // its first page appended to the open book (one undo step)
  Restore,    // installed as a copy with a new id, " (Restored)" after its title, no path
  Startup,    // the command line's book, read after the window came up: as Open, no message
  Draft,      // the recovery banner's draft: installed unsaved without a file (drafts.h)
};

struct BookLoadJob {
  OneShotReceiver<Result<ComicProject>> rx;
  std::filesystem::path path;
  BookLoadPurpose purpose = BookLoadPurpose::Open;
  uint64_t changes_at_start = 0;  // EditorApp::change_counter when the read began
};

// Which list a Library scan fills.
enum class ShelfScanTarget : uint8_t { Bookshelf, Backup };
struct ShelfScanJob {
  OneShotReceiver<BookshelfScan> rx;
  ShelfScanTarget target = ShelfScanTarget::Bookshelf;
};

// The reader and the scanner the jobs call; tests put in ones that wait.
using BookLoader = std::function<Result<ComicProject>(const std::filesystem::path&)>;
using ShelfScanner = std::function<BookshelfScan(const std::filesystem::path&)>;

// Starts reading `path` for `purpose`; a job still running is dropped (its result goes
// nowhere). Errors go to the status line as the reader words them.
void start_book_load(EditorApp& app, const std::filesystem::path& path, BookLoadPurpose purpose);
// Starts scanning `folder` into the list of `target`; a scan still running is dropped.
void start_shelf_scan(EditorApp& app, const std::filesystem::path& folder, ShelfScanTarget target);
// The book named on the command line (step 9 of start-up). True when it was opened, or is
// still being read after STARTUP_BOOK_GRACE: the window then comes up on the sample and the
// book replaces it once read. False when it could not be read (the reader's text is in the
// status line). The screenshot tour reads it before it starts, however long that takes.
inline constexpr std::chrono::milliseconds STARTUP_BOOK_GRACE{1000};
bool begin_startup_book(EditorApp& app, const std::filesystem::path& path, bool tour);

// The frame's poll: takes finished jobs and carries them out; keeps the working message in
// the status line while one runs.
void poll_book_jobs(EditorApp& app);

}  // namespace vx
