// Recovery drafts: one per running copy, kept apart from each other by advisory locks, and
// those of earlier runs offered back.
#include "ui/app/drafts.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <system_error>
#include <utility>

#include "core/model/project_file.h"
#include "ui/app/book_loading.h"
#include "ui/app/editor_app.h"
#include "ui/app/prefs.h"
#include "ui/inspector/inspector.h"

namespace vx {

// ---- Names ----

std::string draft_slot_name(int n) {
  return n <= 1 ? std::string("recovery.orrincomic") : "recovery-" + std::to_string(n) + ".orrincomic";
}

std::string kept_draft_name(int n) {
  return n <= 1 ? std::string("recovery-kept.orrincomic") : "recovery-kept-" + std::to_string(n) + ".orrincomic";
}

namespace {

constexpr std::string_view EXT = ".orrincomic";

// "" or "-{digits}" between `stem` and the extension.
bool numbered(std::string_view name, std::string_view stem) {
  if (!name.starts_with(stem) || !name.ends_with(EXT) || name.size() < stem.size() + EXT.size()) return false;
  std::string_view mid = name.substr(stem.size(), name.size() - stem.size() - EXT.size());
  if (mid.empty()) return true;
  if (mid.size() < 2 || mid[0] != '-') return false;
  return std::all_of(mid.begin() + 1, mid.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool is_slot_name(std::string_view name) { return numbered(name, "recovery"); }
bool is_kept_name(std::string_view name) { return numbered(name, "recovery-kept"); }

std::filesystem::path lock_path(const std::filesystem::path& draft) {
  std::filesystem::path lock = draft;
  lock += ".lock";
  return lock;
}

bool same_file(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code ec;
  bool same = std::filesystem::equivalent(a, b, ec);
  return ec ? same_path(a, b) : same;
}

bool is_open_book(const EditorApp& app, const std::filesystem::path& file) {
  return app.current_path && same_file(file, *app.current_path);
}

bool is_offered(const RecoveryDrafts& r, const std::filesystem::path& file) {
  return std::any_of(r.offered.begin(), r.offered.end(), [&](const auto& o) { return same_path(o, file); });
}

// Whether another open file holds the draft's lock: a running copy autosaves there.
bool held_by_a_running_copy(const std::filesystem::path& draft) {
  int fd = ::open(lock_path(draft).c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;  // never locked
  bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
  ::close(fd);  // a shared lock taken for the look goes with it
  return held;
}

// Moves a draft to the first kept name not in use, never over another file. Where it went.
std::optional<std::filesystem::path> keep_apart(const std::filesystem::path& draft) {
  const std::filesystem::path dir = draft.parent_path();
  for (int n = 1; n <= 999; ++n) {
    std::filesystem::path kept = dir / kept_draft_name(n);
    if (::renameat2(AT_FDCWD, draft.c_str(), AT_FDCWD, kept.c_str(), RENAME_NOREPLACE) == 0) return kept;
    if (errno == EEXIST) continue;
    if (errno != EINVAL && errno != ENOSYS) return std::nullopt;
    // A file system without the no-replace rename: a second name, then the first one goes.
    if (::link(draft.c_str(), kept.c_str()) == 0) {
      ::unlink(draft.c_str());
      return kept;
    }
    if (errno != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

void rename_in_lists(RecoveryDrafts& r, const std::filesystem::path& from, const std::filesystem::path& to) {
  std::vector<std::filesystem::path> offered;
  for (auto& o : r.offered) {
    std::filesystem::path p = same_path(o, from) ? to : std::move(o);
    if (std::none_of(offered.begin(), offered.end(), [&](const auto& q) { return same_path(p, q); }))
      offered.push_back(std::move(p));
  }
  r.offered = std::move(offered);
  if (r.restored && same_path(r.restored->file, from)) r.restored->file = to;
}

bool same_bytes(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::ifstream fa(a, std::ios::binary), fb(b, std::ios::binary);
  if (!fa || !fb) return false;
  std::vector<char> ba(1 << 16), bb(1 << 16);
  for (;;) {
    fa.read(ba.data(), static_cast<std::streamsize>(ba.size()));
    fb.read(bb.data(), static_cast<std::streamsize>(bb.size()));
    if (fa.gcount() != fb.gcount() || !std::equal(ba.begin(), ba.begin() + fa.gcount(), bb.begin())) return false;
    if (!fa || !fb) return fa.eof() && fb.eof();
  }
}

// A kept draft with the very bytes of `draft` (a restored draft autosaved again unchanged):
// keeping `draft` apart too would only make a second copy of it.
std::optional<std::filesystem::path> kept_twin(const std::filesystem::path& draft) {
  std::error_code ec;
  const auto size = std::filesystem::file_size(draft, ec);
  if (ec) return std::nullopt;
  for (std::filesystem::directory_iterator it(draft.parent_path(), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!is_kept_name(name)) continue;
    std::error_code size_ec;
    if (std::filesystem::file_size(it->path(), size_ec) == size && !size_ec && same_bytes(it->path(), draft))
      return it->path();
  }
  return std::nullopt;
}

// Deletes a draft unless the banner still offers it or it is `keep` (a file just saved).
void remove_unless_wanted(const EditorApp& app, const std::filesystem::path& draft,
                          const std::filesystem::path& keep) {
  if (draft.empty() || is_offered(app.recovery, draft) || same_file(draft, keep)) return;
  std::error_code ec;
  std::filesystem::remove(draft, ec);
}

}  // namespace

bool is_draft_name(const std::string& name) { return is_slot_name(name) || is_kept_name(name); }

// ---- The slot ----

DraftSlot::~DraftSlot() {
  if (lock_fd_ >= 0) ::close(lock_fd_);
}

DraftSlot::DraftSlot(DraftSlot&& other) noexcept
    : draft_(std::exchange(other.draft_, {})), lock_fd_(std::exchange(other.lock_fd_, -1)) {}

DraftSlot& DraftSlot::operator=(DraftSlot&& other) noexcept {
  if (this != &other) {
    if (lock_fd_ >= 0) ::close(lock_fd_);
    draft_ = std::exchange(other.draft_, {});
    lock_fd_ = std::exchange(other.lock_fd_, -1);
  }
  return *this;
}

bool DraftSlot::still_held() const {
  if (lock_fd_ < 0) return true;
  struct stat held {}, named {};
  return ::fstat(lock_fd_, &held) == 0 && ::stat(lock_path(draft_).c_str(), &named) == 0 &&
         held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

DraftSlot DraftSlot::claim(const std::filesystem::path& dir, const std::optional<std::filesystem::path>& avoid) {
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  DraftSlot slot;
  for (int n = 1; n <= MAX_DRAFT_SLOTS; ++n) {
    std::filesystem::path draft = dir / draft_slot_name(n);
    if (avoid && same_file(draft, *avoid)) continue;
    int fd = ::open(lock_path(draft).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
      // No lock to be had here (a folder that cannot be written): the name all the same, so
      // that the autosave fails as it would have.
      slot.draft_ = draft;
      return slot;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      slot.draft_ = draft;
      slot.lock_fd_ = fd;
      return slot;
    }
    ::close(fd);
  }
  return slot;
}

// ---- Finding and offering ----

std::vector<std::filesystem::path> unheld_drafts(const std::filesystem::path& dir, const DraftSlot& own) {
  struct Found {
    std::filesystem::path path;
    std::filesystem::file_time_type written;
  };
  std::vector<Found> found;
  std::error_code ec;
  for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!is_draft_name(name)) continue;
    std::error_code type_ec;
    if (!it->is_regular_file(type_ec)) continue;
    bool own_slot = !own.empty() && same_path(it->path(), own.draft());
    if (is_slot_name(name) && !own_slot && held_by_a_running_copy(it->path())) continue;
    std::error_code time_ec;
    found.push_back({it->path(), std::filesystem::last_write_time(it->path(), time_ec)});
  }
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    return a.written != b.written ? a.written > b.written : a.path < b.path;
  });
  std::vector<std::filesystem::path> paths;
  for (auto& f : found) paths.push_back(std::move(f.path));
  return paths;
}

void find_recovery_drafts(EditorApp& app, bool offer) {
  RecoveryDrafts& r = app.recovery;
  r.slot = DraftSlot::claim(settings_dir(), app.current_path);
  r.slot_written = false;
  r.offered = offer ? unheld_drafts(settings_dir(), r.slot) : std::vector<std::filesystem::path>{};
  app.recovery_found = !r.offered.empty();
}

// ---- Autosave's target ----

std::optional<std::filesystem::path> prepare_autosave_draft(EditorApp& app) {
  RecoveryDrafts& r = app.recovery;
  if (!r.slot.empty() && !r.slot.still_held()) {
    r.slot = DraftSlot::claim(settings_dir(), app.current_path);
    r.slot_written = false;
  }
  for (int tries = 0; tries < 4; ++tries) {
    if (r.slot.empty()) return std::nullopt;
    const std::filesystem::path draft = r.slot.draft();
    const bool book = is_open_book(app, draft);
    std::error_code ec;
    const bool found = !r.slot_written && std::filesystem::is_regular_file(draft, ec);
    if (!book && !found) return draft;
    if (!book) {
      if (auto twin = kept_twin(draft)) {
        std::filesystem::remove(draft, ec);
        if (!ec) {
          rename_in_lists(r, draft, *twin);
          return draft;
        }
      }
      if (auto kept = keep_apart(draft)) {
        rename_in_lists(r, draft, *kept);
        return draft;
      }
    }
    // The open book's own file, or a found draft that cannot be moved: another number (this
    // one stays locked until the new one is had, so it is not picked again).
    DraftSlot next = DraftSlot::claim(settings_dir(), app.current_path);
    r.slot = std::move(next);
    r.slot_written = false;
  }
  return std::nullopt;
}

bool write_draft_now(EditorApp& app) {
  if (app.autosave_rx && app.autosave_rx->future.valid())
    app.autosave_rx->future.wait_for(std::chrono::seconds(3));
  auto draft = prepare_autosave_draft(app);
  if (!draft) return false;
  app.recovery.slot_written = true;
  try {
    return save_project(app.project, *draft).has_value();
  } catch (...) {
    return false;
  }
}

// ---- The banner's answers ----

void restore_offered_draft(EditorApp& app) {
  RecoveryDrafts& r = app.recovery;
  if (app.pending_book && app.pending_book->draft) {  // read already, held by the prompt
    PendingBook waiting = std::move(*app.pending_book);
    app.pending_book.reset();
    install_restored_draft(app, *waiting.draft, std::move(waiting.project));
    return;
  }
  if (r.offered.empty()) {  // dismissed while the prompt was up
    app.recovery_found = false;
    return;
  }
  std::filesystem::path draft = r.offered.front();
  r.offered.erase(r.offered.begin());
  app.recovery_found = !r.offered.empty();
  start_book_load(app, draft, BookLoadPurpose::Draft);  // the reader's error goes to the status line
}

void install_restored_draft(EditorApp& app, const std::filesystem::path& file, ComicProject book) {
  // Unsaved and without a file of its own: saving it asks for a name.
  app.install_project(std::move(book), std::nullopt);
  app.recovery.restored = RestoredDraft{file, app.project.id};
  app.mark_book_changed();
}

void dismiss_offered_draft(EditorApp& app) {
  RecoveryDrafts& r = app.recovery;
  if (!r.offered.empty()) {
    std::filesystem::path draft = r.offered.front();
    r.offered.erase(r.offered.begin());
    if (!is_open_book(app, draft)) {
      std::error_code ec;
      std::filesystem::remove(draft, ec);  // a draft that cannot go is left
    }
  }
  app.recovery_found = !r.offered.empty();
}

// ---- After saves ----

void remove_drafts_of_saved_book(EditorApp& app, const std::filesystem::path& target) {
  RecoveryDrafts& r = app.recovery;
  if (!r.slot.empty()) remove_unless_wanted(app, r.slot.draft(), target);
  if (r.restored && r.restored->book == app.project.id) {
    remove_unless_wanted(app, r.restored->file, target);
    r.restored.reset();
  }
}

void remove_outdated_draft(EditorApp& app, const std::filesystem::path& draft) {
  if (!is_open_book(app, draft)) remove_unless_wanted(app, draft, {});
}

// ---- The end by a signal ----

void end_by_signal(EditorApp& app, ViewportCommands& commands) {
  write_brush_prefs_when_due(app, true);
  if (app.dirty && !app.tour && !write_draft_now(app))
    std::fprintf(stderr, "Vexlen: the recovery draft could not be written before the end.\n");
  app.pending_action.reset();
  app.pending_open_path.reset();
  app.close_confirmed = true;  // the close request this makes passes without the prompt
  commands.close = true;
}

}  // namespace vx
