// core/model/project_file.h: the project file on disk (".orrincomic"): atomic save, validated
// load, and the built-in page backgrounds that loading attaches.
//
// [SECTION] Project file
// [SECTION] Atomic file replacement
// [SECTION] Built-in backgrounds
#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <sys/types.h>

#include "core/model/project.h"
#include "core/model/result.h"
#include "core/model/shared_text.h"

namespace vx {

// [SECTION] Project file

inline constexpr std::string_view PROJECT_EXTENSION = "orrincomic";
// A file larger than this is refused before a byte of it is read: a book of a million
// strokes is a few hundred megabytes, and parsing takes several times the file's size.
inline constexpr uint64_t MAX_PROJECT_FILE_BYTES = uint64_t{2} << 30;

// Writes the book as pretty JSON through a temporary file beside the target that is renamed
// over it last, so a failed save leaves the old file as it was. Safe to run from two threads
// at once on the same target: the later rename wins.
Status save_project(const ComicProject& project, const std::filesystem::path& path);
// Reads and parses a book and attaches the built-in backgrounds its pages name.
Result<ComicProject> load_project(const std::filesystem::path& path);
// The two halves of load_project, for callers that need the bytes too (the bookshelf hashes
// them): the whole file, bounded by MAX_PROJECT_FILE_BYTES (the error is the reason only),
// and the book parsed from bytes with its backgrounds attached (errors name `shown_as`).
// A file that cannot be a book by its size or its first bytes is refused before it is read.
Result<std::string> read_project_bytes(const std::filesystem::path& path);
// Why a file cannot hold a book, judged without reading it whole: larger than
// MAX_PROJECT_FILE_BYTES, or its first byte after an optional UTF-8 byte-order mark and white
// space begins neither an object nor the array form of a book (NOT_A_BOOK_START and where).
// None when it may be one; a file that cannot be opened is left for the reader to report.
inline constexpr const char* NOT_A_BOOK_START = "not a book file: it does not begin with `{`";
std::optional<std::string> project_file_refusal(const std::filesystem::path& path);
Result<ComicProject> parse_project(std::string_view bytes, const std::filesystem::path& shown_as);
// An existing regular file (links followed) whose extension is "orrincomic" in any ASCII case.
bool is_project_file(const std::filesystem::path& path);

// The path as error texts show it: bytes that are not UTF-8 become U+FFFD.
std::string display_path(const std::filesystem::path& path);

// [SECTION] Atomic file replacement

// The system calls of a save, replaceable so tests can make any step fail. Each behaves like
// the POSIX call of its name (-1 with errno on failure; write may write fewer bytes).
struct FileSteps {
  std::function<ssize_t(int fd, const void* data, size_t size)> write;
  std::function<int(int fd)> fsync;
  std::function<int(const char* from, const char* to)> rename;

  static FileSteps system();
};

// The step of a failed replacement, so callers can word the error their own way. Target: the
// path (or the end of its links) is not a file that a save may replace.
enum class ReplaceStep { Target, CreateFolder, CreateTemp, Write, Sync, Finalize };
struct ReplaceError {
  ReplaceStep step;
  std::string reason;  // the system's text
};

// The file a save replaces: the path itself, or the end of its chain of symbolic links (at
// most MAX_LINKS_FOLLOWED; a relative link is read from its own folder), so that saving
// through a link changes the file it points to and the link stays. Refused with the reason:
// a chain too long ("Too many levels of symbolic links"), "Is a directory", or anything else
// that is not a regular file (NOT_A_REGULAR_FILE). A path that does not exist is itself.
inline constexpr int MAX_LINKS_FOLLOWED = 40;
Result<std::filesystem::path> resolve_save_target(const std::filesystem::path& path);

// The longest file name the file systems we run on take, in bytes.
inline constexpr size_t MAX_FILE_NAME_BYTES = 255;
// "{name}.{random uuid}.tmp" for a save of `target` (its own name, not a link's), the name cut
// at a character boundary so that the whole stays within MAX_FILE_NAME_BYTES.
std::string temp_name_for(const std::filesystem::path& target);
// Leftovers of saves of `target` whose writer is gone: files named as temp_name_for names them
// for this target that no writer holds locked (take_writer_lock) are removed, so leftovers
// never outnumber the running writers and never hold the space a save needs. On a file system
// without locks a leftover goes only once it has not been modified for STALE_TEMP_AGE before
// `now`. Nothing else is touched; failures are ignored.
inline constexpr std::chrono::minutes STALE_TEMP_AGE{10};
void remove_stale_temp_files(const std::filesystem::path& target, std::chrono::system_clock::time_point now);

// ---- Writer locks on temporary files ----
// A writer holds an exclusive advisory lock (flock) on its temporary file from creating it
// until it has been renamed into place; a cleaner removes a leftover only after taking that
// lock itself, so a live writer's file is never removed.
enum class TempLock { Held, Unsupported, Lost };
// Locks `fd`, the file just created at `path`. Lost: a cleaner removed the file between its
// creation and the lock (the writer makes a new one). Unsupported: the file system has no
// locks (the writer goes on unlocked).
TempLock take_writer_lock(int fd, const std::filesystem::path& path);
// Removes the file at `path` when no writer holds it locked. Unsupported when the file system
// cannot tell (the caller decides by age); Held when a writer has it (it stays).
enum class LeftoverCheck { Removed, Held, Unsupported, Gone };
LeftoverCheck remove_if_unlocked(const std::filesystem::path& path);

// Writes through resolve_save_target's file: creates missing folders, removes leftovers of
// earlier saves of it whose writer is gone, writes `bytes` to temp_name_for's name in that
// file's folder under the writer's lock (every byte, short writes resumed), flushes it to
// disk, renames it over the file, closes it and flushes the folder. On failure the temporary file is removed and the file is
// untouched (unless only the last folder flush failed). An existing file keeps its permission
// bits.
std::expected<void, ReplaceError> replace_file_atomically(const std::filesystem::path& target,
                                                          std::string_view bytes,
                                                          const FileSteps& steps = FileSteps::system());

// The same, for a text made while it is written: `produce` hands it to `put` piece by piece
// (put returns false once a write failed) and returns false when it cannot make the text,
// which abandons the file as a failed write would, with the step Write and no reason.
std::expected<void, ReplaceError> replace_file_atomically(
    const std::filesystem::path& target,
    const std::function<bool(const std::function<bool(std::string_view)>& put)>& produce,
    const FileSteps& steps = FileSteps::system());

// save_project with the system calls given.
Status save_project(const ComicProject& project, const std::filesystem::path& path, const FileSteps& steps);

// [SECTION] Built-in backgrounds

// The encoded PNG for "Harbor.{n}": the left (even n) or right (odd n) half of the first
// harbor picture for n 0 and 1, of the second for larger n. None when decoding fails.
std::optional<std::string> harbor_background_png(uint64_t n);

// The left or right half (x from width / 2, at least 1 wide) of a WebP picture, encoded as
// an 8-bit RGB PNG. None when the picture does not decode or the half is empty.
std::optional<std::string> webp_half_as_png(std::string_view webp, bool right_half);

// The picture a background name selects, or none: "SampleComicPage" exactly, or "Harbor."
// and a decimal number that fits 64 bits. Each distinct picture is made once per process and
// shared by every page that names it.
std::optional<SharedText> builtin_background(std::string_view name);
// Gives every page that names a built-in background and has no picture yet its picture.
void attach_builtin_backgrounds(ComicProject& project);

}  // namespace vx
