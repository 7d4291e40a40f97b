// Books read and the Library scanned on workers; the frame takes what they send.
#include "ui/app/book_loading.h"

#include <exception>
#include <string>

#include <fmt/format.h>

#include "core/model/project_file.h"
#include "ui/app/drafts.h"
#include "ui/app/editor_app.h"
#include "ui/app/prefs.h"

namespace vx {

namespace {

// The message the status line keeps while a job works; refreshed so it never times out.
constexpr double WORKING_MESSAGE_REFRESH_SECONDS = 3;

// Blocks the calling thread for at most BOOK_JOB_GRACE and leaves the result in the channel for
// poll_book_jobs to take. The valid() test comes first because waiting on a future without shared
// state is undefined.
template <class T>
bool ready_within_grace(OneShotReceiver<T>& rx) {
  return rx.future.valid() && rx.future.wait_for(BOOK_JOB_GRACE) == std::future_status::ready;
}

// The status text itself tells whether the line still belongs to the job: once another message
// stands there, it is left alone and ages as usual.
void keep_working_message(EditorApp& app, const std::string& text) {
  if (!app.status || app.status->text != text) return;  // something newer was said meanwhile
  if (app.now() - app.status->at > std::chrono::duration<double>(WORKING_MESSAGE_REFRESH_SECONDS))
    app.status->at = app.now();
}

// Built anew from the path wherever it is needed, since the result is compared with the status
// line to find out whether this job's message is still showing. A change of wording here therefore
// reaches the setting, refreshing and clearing of the message together.
std::string opening_message(const EditorApp& app, const std::filesystem::path& path) {
  return fmt::format(fmt::runtime(tr(app.ui_lang, "Opening {}…", "正在打开 {}…")),
                     display_path(path.filename()));
}

std::string scanning_message(const EditorApp& app) {
  return std::string(tr(app.ui_lang, "Reading the books of the Library…", "正在读取书架上的作品…"));
}

// A book read for `job`, carried out as its purpose says.
void carry_out_load(EditorApp& app, BookLoadJob& job, Result<ComicProject> loaded) {
  // A failed read changes nothing but the status line; the open book and its path stay.
  if (!loaded) {
    app.set_status_string(loaded.error());
    return;
  }
  switch (job.purpose) {
    case BookLoadPurpose::Open:
    case BookLoadPurpose::Startup:
    case BookLoadPurpose::ShelfOpen:
    case BookLoadPurpose::Restore: {
      ComicProject book = std::move(*loaded);
      std::optional<std::filesystem::path> path = job.path;
      // The copy gets its own id so that it does not share one with the book it was read from, and
      // no path, so it is not tied to that file. "Story" becomes "Story (Restored)".
      if (job.purpose == BookLoadPurpose::Restore) {
        book.id = Uuid::create();
        book.title += " (Restored)";
        path.reset();
      }
      // Open's callers ask before the read begins, so only changes made while it ran are
      // asked about again; the Library asks once the book is read, with the book in hand.
      bool asked = job.purpose == BookLoadPurpose::Open || job.purpose == BookLoadPurpose::Startup;
      // With Open started at change_counter 7, a counter still at 7 installs without a question,
      // while 8 asks. ShelfOpen and Restore ask whatever the counter says.
      bool ask = !asked || app.change_counter != job.changes_at_start;
      // When the answer has to wait, the book already read is parked with its path in
      // pending_book, so it need not be read again, and the open book stays untouched.
      if (ask && !app.may_replace_book(PendingAction::Open)) {
        app.pending_book = PendingBook{std::move(book), std::move(path)};
        return;
      }
      // Both locals are moved from here; the code below uses job.path instead.
      app.install_project(std::move(book), std::move(path));
      if (job.purpose == BookLoadPurpose::Open) {
        app.prefs.add_recent_file(job.path);
        save_prefs(app.prefs);
        app.set_status(tr(app.ui_lang, "Opened comic book", "已打开漫画作品"));
      } else if (job.purpose == BookLoadPurpose::Startup) {
        app.prefs.add_recent_file(job.path);
        save_prefs(app.prefs);
        if (app.status && app.status->text == opening_message(app, job.path)) app.status.reset();
      } else {
        app.show_bookshelf = false;
        if (app.status && app.status->text == opening_message(app, job.path)) app.status.reset();
      }
      return;
    }
    case BookLoadPurpose::Draft: {
      // The prompt was answered before the read began; changes made while it ran are asked
      // about again, the draft waiting in hand.
      if (app.change_counter != job.changes_at_start && !app.may_replace_book(PendingAction::RestoreDraft)) {
        // The draft's own path travels as the third field, because the book has no file of its own
        // and the draft file must still be known when it is installed later.
        app.pending_book = PendingBook{std::move(*loaded), std::nullopt, job.path};
        return;
      }
      if (app.status && app.status->text == opening_message(app, job.path)) app.status.reset();
      install_restored_draft(app, job.path, std::move(*loaded));
      return;
    }
    case BookLoadPurpose::ShelfPage: {
      // Tested when the page arrives, against the book open at that moment, not the one open when
      // the read began.
      if (app.project.protected_from_changes) {
        app.set_status(tr(app.ui_lang, PROTECTED_BOOK_EN, PROTECTED_BOOK_ZH));
        return;
      }
      // Guards pages[0] below; a book without pages adds no undo step and no change mark.
      if (loaded->pages.empty()) return;
      Uuid first = loaded->pages[0].id;
      // Taken before the page is appended, so that undoing returns to the book without it.
      app.push_undo();
      app.project.append_page_from(*loaded, first);
      app.mark_page_changed(app.project.pages.size() - 1);
      app.mark_changed();
      app.show_bookshelf = false;
      app.set_status(tr(app.ui_lang, "Appended page from other book", "已从另一本漫画迁移该页"));
      return;
    }
  }
}

// The list is replaced whole, not merged. Skipped entries are kept for the Backup target alone.
void carry_out_scan(EditorApp& app, ShelfScanTarget target, BookshelfScan scan) {
  if (target == ShelfScanTarget::Bookshelf) {
    app.bookshelf_entries = std::move(scan.entries);
  } else {
    app.backup_entries = std::move(scan.entries);
    app.backup_skipped = std::move(scan.skipped);
  }
  if (app.status && app.status->text == scanning_message(app)) app.status.reset();
}

// The job alone: no grace, no message. Leaves app.book_load empty when no thread was had.
void start_book_load_quietly(EditorApp& app, const std::filesystem::path& path, BookLoadPurpose purpose) {
  auto [tx, rx] = one_shot_channel<Result<ComicProject>>();
  // Assigning over a running job destroys its receiver, which is how the earlier read is dropped.
  // The change counter is noted now for the comparison in carry_out_load.
  app.book_load = BookLoadJob{std::move(rx), path, purpose, app.change_counter};
  BookLoader loader = app.book_loader ? app.book_loader : BookLoader(load_project);
  // The worker owns copies of the path, the loader and the wake link and holds no reference to
  // app, so it can outlast the job that started it.
  auto failed = start_detached([tx = std::move(tx), path, loader, wake = app.worker_wake.link()]() mutable {
    // A placeholder, overwritten by the loader's result or by the catch below.
    Result<ComicProject> loaded = fail("");
    try {
      loaded = loader(path);
    } catch (const std::exception& e) {  // out of memory, above all
      loaded = fail(fmt::format("Could not read {}: {}", display_path(path), e.what()));
    }
    // Sent before the wake, so that the frame it brings about finds the result waiting.
    tx.send(std::move(loaded));
    if (wake) wake->wake();
  });
  // The empty job is how both callers learn that no thread was had.
  if (failed) app.book_load.reset();
}

}  // namespace

void start_book_load(EditorApp& app, const std::filesystem::path& path, BookLoadPurpose purpose) {
  start_book_load_quietly(app, path, purpose);
  if (!app.book_load) {
    app.set_status_string(fmt::format("Could not read {}: no thread could be started", display_path(path)));
    return;
  }
  // A book read within the grace is carried out here, before any opening message is set. The poll
  // also takes a Library scan that happens to be finished.
  if (ready_within_grace(app.book_load->rx)) {
    poll_book_jobs(app);
    return;
  }
  app.set_status_string(opening_message(app, path));
}

bool begin_startup_book(EditorApp& app, const std::filesystem::path& path, bool tour) {
  // As it was read before the window came up: the book replaces the sample outright.
  auto take = [&](Result<ComicProject> loaded) {
    if (!loaded) {
      app.set_status_string(loaded.error());
      return false;
    }
    // Assigned directly, without install_project or the question about unsaved changes, as the
    // sample is all that is replaced.
    app.project = std::move(*loaded);
    app.current_path = path;
    app.prefs.add_recent_file(path);
    if (!tour) save_prefs(app.prefs);  // the tour leaves the user's settings alone
    return true;
  };
  if (tour) return take(app.book_loader ? app.book_loader(path) : load_project(path));
  start_book_load_quietly(app, path, BookLoadPurpose::Startup);
  // Without a thread the book is read here, and start-up waits for it.
  if (!app.book_load) return take(app.book_loader ? app.book_loader(path) : load_project(path));  // no thread
  auto& rx = app.book_load->rx;
  // Taken here and not through poll_book_jobs, so that a failed read can be returned as false.
  // After the grace the job stays in place and a later poll finishes it as Startup.
  if (rx.future.valid() && rx.future.wait_for(STARTUP_BOOK_GRACE) == std::future_status::ready) {
    std::optional<Result<ComicProject>> loaded;
    bool taken = rx.try_take(loaded) == ChannelPoll::Taken;
    // Ends the job before the book is installed; rx refers into it and must not be used from here
    // on.
    app.book_load.reset();
    return take(taken ? std::move(*loaded) : fail(fmt::format("Could not read {}", display_path(path))));
  }
  app.set_status_string(opening_message(app, path));
  return true;
}

// Runs like a book load, but in a slot of its own, so a scan and a read can be under way together.
void start_shelf_scan(EditorApp& app, const std::filesystem::path& folder, ShelfScanTarget target) {
  auto [tx, rx] = one_shot_channel<BookshelfScan>();
  app.shelf_scan = ShelfScanJob{std::move(rx), target};
  ShelfScanner scanner = app.shelf_scanner ? app.shelf_scanner : ShelfScanner(scan_bookshelf_folder);
  auto failed = start_detached([tx = std::move(tx), folder, scanner, wake = app.worker_wake.link()]() mutable {
    BookshelfScan scan;
    try {
      scan = scanner(folder);
    } catch (const std::exception&) {  // out of memory: what was read is dropped
      scan = {};
    }
    // Sent even after an exception: the empty scan ends the job and clears its working message.
    tx.send(std::move(scan));
    if (wake) wake->wake();
  });
  if (failed) {
    app.shelf_scan.reset();
    return;
  }
  if (ready_within_grace(app.shelf_scan->rx)) {
    poll_book_jobs(app);
    return;
  }
  app.set_status_string(scanning_message(app));
}

// Called by the frame and by the two starters when a job beats the grace. Each job is polled
// without waiting.
void poll_book_jobs(EditorApp& app) {
  if (app.book_load) {
    std::optional<Result<ComicProject>> loaded;
    switch (app.book_load->rx.try_take(loaded)) {
      case ChannelPoll::Empty: keep_working_message(app, opening_message(app, app.book_load->path)); break;
      case ChannelPoll::Taken: {
        // Moved out and the slot emptied first, so that carrying out the load sees no running job
        // and could start another without it being cleared afterwards.
        BookLoadJob job = std::move(*app.book_load);
        app.book_load.reset();
        carry_out_load(app, job, std::move(*loaded));
        break;
      }
      case ChannelPoll::Disconnected:
        // The message is made before the reset because the path lives in the job.
        app.set_status_string(fmt::format("Could not read {}", display_path(app.book_load->path)));
        app.book_load.reset();
        break;
    }
  }
  if (app.shelf_scan) {
    std::optional<BookshelfScan> scan;
    switch (app.shelf_scan->rx.try_take(scan)) {
      case ChannelPoll::Empty: keep_working_message(app, scanning_message(app)); break;
      case ChannelPoll::Taken: {
        // Copied out because the reset destroys the job that holds it.
        ShelfScanTarget target = app.shelf_scan->target;
        app.shelf_scan.reset();
        carry_out_scan(app, target, std::move(*scan));
        break;
      }
      case ChannelPoll::Disconnected: app.shelf_scan.reset(); break;
    }
  }
}

}  // namespace vx
