// Autosave of the open book to this copy's recovery draft (drafts.h), on a worker, at most once
// every 15 seconds while there are unsaved changes.
#include <algorithm>
#include <system_error>

#include "core/model/project_file.h"
#include "ui/app/editor_app.h"
#include "ui/app/prefs.h"
#include "ui/app/workers.h"

namespace vx {

void run_autosave_job(const ComicProject& book, const std::filesystem::path& path) {
  // A failed autosave is silent; the previous draft stays as it was (the write is atomic).
  try {
    (void)save_project(book, path);
  } catch (...) {
  }
}

namespace {

// Whole seconds of the monotonic clock since the last start.
bool interval_passed(const EditorApp& app) {
  auto waited = std::chrono::duration_cast<std::chrono::seconds>(app.now() - app.last_autosave);
  return waited.count() >= static_cast<long long>(AUTOSAVE_INTERVAL_SECONDS);
}

void ask_for_frame_in(ViewportCommands& commands, double seconds) {
  seconds = std::max(seconds, 0.0);
  if (!commands.repaint_after || *commands.repaint_after > seconds) commands.repaint_after = seconds;
}

}  // namespace

void poll_autosave(EditorApp& app) {
  if (!app.autosave_rx) {
    app.autosave_running = false;
    return;
  }
  // Saved while the job ran: what it writes predates the saved file. (Seen here, at the
  // start of the next frame, before any edit of that frame.)
  if (!app.dirty && app.autosave_book == app.project.id) app.autosave_outdated = true;
  std::optional<JobDone> done;
  if (app.autosave_rx->try_take(done) == ChannelPoll::Empty) return;
  app.autosave_running = false;
  app.autosave_rx.reset();
  if (app.autosave_outdated) remove_outdated_draft(app, app.recovery.job_draft);
  app.autosave_outdated = false;
  app.autosave_book.reset();
}

void maybe_start_autosave(EditorApp& app, ViewportCommands& commands) {
  // A draft the banner offers is moved out of the way first (prepare_autosave_draft).
  if (app.tour || !app.dirty || app.autosave_running) return;
  if (!interval_passed(app)) {
    // A sleeping loop must still wake for it. A little late rather than early, so that the
    // frame it asks for finds the whole seconds passed.
    double waited = std::chrono::duration<double>(app.now() - app.last_autosave).count();
    ask_for_frame_in(commands, AUTOSAVE_INTERVAL_SECONDS - waited + 0.05);
    return;
  }
  app.last_autosave = app.now();
  auto draft = prepare_autosave_draft(app);
  if (!draft) return;  // nowhere to write without harm: tried again after the interval
  app.recovery.job_draft = *draft;
  app.recovery.slot_written = true;
  app.autosave_running = true;
  ComicProject book = app.project;  // pictures are shared buffers: a cheap copy
  app.autosave_book = book.id;
  app.autosave_outdated = false;
  auto [tx, rx] = one_shot_channel<JobDone>();
  app.autosave_rx = std::move(rx);
  auto failed = start_detached([tx = std::move(tx), book = std::move(book), path = *draft,
                                wake = app.worker_wake.link()]() mutable {
    run_autosave_job(book, path);
    tx.send(JobDone{});
    if (wake) wake->wake();
  });
  if (failed) {  // tried again after the interval, like a failed write
    app.autosave_running = false;
    app.autosave_rx.reset();
    app.autosave_book.reset();
  }
}

}  // namespace vx
