// core/model/project_file.h: the project file on disk (".orrincomic"): atomic save, validated
// load, and the built-in page backgrounds that loading attaches.
//
// [SECTION] Project file
// [SECTION] Atomic file replacement
// [SECTION] Built-in backgrounds
#pragma once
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
// A file larger than this is refused before anything is allocated for it.
inline constexpr uint64_t MAX_PROJECT_FILE_BYTES = uint64_t{4} << 30;

// Writes the book as pretty JSON through a temporary file beside the target that is renamed
// over it last, so a failed save leaves the old file as it was. Safe to run from two threads
// at once on the same target: the later rename wins.
Status save_project(const ComicProject& project, const std::filesystem::path& path);
// Reads and parses a book and attaches the built-in backgrounds its pages name.
Result<ComicProject> load_project(const std::filesystem::path& path);
// The two halves of load_project, for callers that need the bytes too (the bookshelf hashes
// them): the whole file, bounded by MAX_PROJECT_FILE_BYTES (the error is the reason only),
// and the book parsed from bytes with its backgrounds attached (errors name `shown_as`).
Result<std::string> read_project_bytes(const std::filesystem::path& path);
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

// The step of a failed replacement, so callers can word the error their own way.
enum class ReplaceStep { CreateFolder, CreateTemp, Write, Sync, Finalize };
struct ReplaceError {
  ReplaceStep step;
  std::string reason;  // the system's text
};

// Creates missing folders, writes `bytes` to "{name}.{random uuid}.tmp" in the target's
// folder (every byte, short writes resumed), flushes it to disk, closes it, renames it over
// the target and flushes the folder. On failure the temporary file is removed and the target
// is untouched (unless only the last folder flush failed). An existing target keeps its
// permission bits.
std::expected<void, ReplaceError> replace_file_atomically(const std::filesystem::path& target,
                                                          std::string_view bytes,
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
