// ui/app/drafts.h: recovery drafts. Each running copy of the program autosaves the open book
// to a draft of its own; the drafts that earlier runs left behind are offered by the recovery
// banner at the next start without a start-up file.
//
// Files in the settings folder:
// - "recovery.orrincomic", "recovery-2.orrincomic", ...: a running copy's autosave. The copy
//   holds an advisory lock (flock) on "<draft>.lock" beside it while it runs; a copy that
//   cannot take the lock tries the next number.
// - "recovery-kept.orrincomic", "recovery-kept-2.orrincomic", ...: a found draft moved out of
//   the way of this copy's first autosave, which would otherwise have written over it (unless a
//   kept draft holds the very same bytes already: then the found one, a second copy, goes).
// A draft is deleted only when the banner offering it is dismissed or the book it holds is
// saved; it is moved only out of an autosave's way; the open book's own file is never written.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/model/project.h"
#include "core/model/uuid.h"

namespace vx {

struct EditorApp;
struct ViewportCommands;

// The draft a running copy autosaves to, with the lock that keeps the other copies off it.
class DraftSlot {
 public:
  DraftSlot() = default;
  ~DraftSlot();
  DraftSlot(DraftSlot&& other) noexcept;
  DraftSlot& operator=(DraftSlot&& other) noexcept;
  DraftSlot(const DraftSlot&) = delete;
  DraftSlot& operator=(const DraftSlot&) = delete;

  // The first numbered draft in `dir` whose lock this process can take (a lock held through
  // another open file, even in this process, counts as taken) and that is not the file
  // `avoid`. Where no lock file can be made at all, the first such name, unlocked. Empty when
  // every number is taken.
  static DraftSlot claim(const std::filesystem::path& dir, const std::optional<std::filesystem::path>& avoid);

  const std::filesystem::path& draft() const { return draft_; }
  bool empty() const { return draft_.empty(); }
  // False once the lock file at the draft's side is no longer the one locked (the settings
  // folder was emptied or made anew meanwhile): another copy may have taken the name since.
  bool still_held() const;

 private:
  std::filesystem::path draft_;
  int lock_fd_ = -1;
};

struct RestoredDraft {
  std::filesystem::path file;  // where it was restored from
  Uuid book;                   // the id of the book it held
};

// EditorApp::recovery.
struct RecoveryDrafts {
  DraftSlot slot;                // this copy's draft; empty during the tour
  bool slot_written = false;     // this run has written slot.draft(): not a found draft
  std::filesystem::path job_draft;                 // what the running autosave writes
  std::vector<std::filesystem::path> offered;      // newest first; the banner offers the first
  std::optional<RestoredDraft> restored;           // deleted once that book is saved
};

inline constexpr int MAX_DRAFT_SLOTS = 64;
// "recovery.orrincomic" for 1, "recovery-{n}.orrincomic" after.
std::string draft_slot_name(int n);
// "recovery-kept.orrincomic" for 1, "recovery-kept-{n}.orrincomic" after.
std::string kept_draft_name(int n);
// One of the two kinds of name above.
bool is_draft_name(const std::string& name);

// The drafts in `dir` that no running copy holds (`own` is this copy's slot, whose draft, if
// there is one, an earlier run left), newest first.
std::vector<std::filesystem::path> unheld_drafts(const std::filesystem::path& dir, const DraftSlot& own);

// Start-up: claims this copy's slot (the open book's own file is never one) and, when
// `offer`, lists the drafts to offer and sets EditorApp::recovery_found.
void find_recovery_drafts(EditorApp& app, bool offer);

// Where the open book is to be autosaved now: this copy's draft, after moving a draft an
// earlier run left there out of the way (the banner then offers it from its kept name), and
// never the open book's own file (another number is claimed). None when there is nowhere to
// write without harm.
std::optional<std::filesystem::path> prepare_autosave_draft(EditorApp& app);

// Writes the open book into this copy's draft at once, in the usual atomic way, after the
// running autosave (whose copy is older) has landed. False when it could not be written.
bool write_draft_now(EditorApp& app);

// The recovery banner's answers. Restore installs the offered draft as an unsaved book
// without a file (the reader's error in the status line when it cannot be read); Dismiss
// deletes it (unless it is the open book's own file). Either way the banner moves on to the
// next draft, or goes.
// The draft is read on the book worker (BookLoadPurpose::Draft); a draft already read and
// waiting behind the prompt (EditorApp::pending_book) is installed at once.
void restore_offered_draft(EditorApp& app);
// Installs `book`, read from the draft `file`, as Restore does.
void install_restored_draft(EditorApp& app, const std::filesystem::path& file, ComicProject book);
void dismiss_offered_draft(EditorApp& app);

// After the open book was saved to `target`: this copy's draft goes, and so does the draft it
// was restored from, unless one is `target` itself or the banner still offers it.
void remove_drafts_of_saved_book(EditorApp& app, const std::filesystem::path& target);
// A draft written by an autosave that landed after a save: older than the saved file.
void remove_outdated_draft(EditorApp& app, const std::filesystem::path& draft);

// The end asked for by a signal (SIGTERM, SIGHUP, SIGINT): with unsaved changes the book is
// written into the draft first; then the window closes without the unsaved-changes prompt.
void end_by_signal(EditorApp& app, ViewportCommands& commands);

}  // namespace vx
