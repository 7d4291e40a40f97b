// core/export/export_files.h: how export files reach the disk. Nothing is ever written to an
// export's target directly: each file is built under a temporary name beside it and renamed
// over it once complete and flushed, so a failed export leaves an existing file untouched.
#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/result.h"

typedef struct zip zip_t;
typedef struct zip_source zip_source_t;

namespace vx {

// ---- Whole files ----

// Through the project writer's atomic replacement (random temporary name, flush, rename; a
// link is written through to its file).
// Errors name the step: "Could not create temp file: {}", "Could not write {path}: {}", ...
Status write_export_file(const std::filesystem::path& target, std::string_view bytes);
Status write_export_file(const std::filesystem::path& target, std::span<const uint8_t> bytes);

// ---- Files written as they are made ----

// A file written piece by piece to `temp` and renamed over `target` by commit(), so a long
// export holds no more than the piece at hand. The temporary file is made at once (an
// unwritable folder fails before any page is rendered); dropping the file without commit()
// removes it. Errors as write_export_file's.
class StreamedExportFile {
 public:
  static Result<StreamedExportFile> create(const std::filesystem::path& target,
                                           const std::filesystem::path& temp);
  StreamedExportFile(StreamedExportFile&& other) noexcept;
  StreamedExportFile& operator=(StreamedExportFile&&) = delete;
  StreamedExportFile(const StreamedExportFile&) = delete;
  ~StreamedExportFile();

  Status write(std::string_view bytes);
  uint64_t size() const { return size_; }
  // Flushes the file and renames it over the target.
  Status commit();

 private:
  StreamedExportFile() = default;
  int fd_ = -1;
  std::filesystem::path target_, temp_;
  uint64_t size_ = 0;
  bool done_ = false;
};

// Each export's temporary file is locked by its writer (take_writer_lock) until it is in
// place. Before an export, the leftover of a killed one of the same target (unlocked, and the
// ZIP library's "{temp}.XXXXXX" beside it) is removed; a temporary file that a running export
// holds is kept, and the new export is refused with "another export is writing {temp}".

// ---- ZIP archives ----

// The archive's temporary file: the target with its last extension replaced by `suffix`
// ("cbz.tmp": book.cbz -> book.cbz.tmp; book -> book.cbz.tmp).
std::filesystem::path archive_temp_path(const std::filesystem::path& target, std::string_view suffix);

// Every entry is dated 1 January 1980, 00:00:00, with no comment and no encryption.
enum class ZipMethod { Stored, Deflated };  // deflate at level 6

// Makes an entry's bytes when the ZIP library comes to write that entry. Its size is unknown
// when the entry's local header is written, so that header holds a large-size field (readers
// take it; the central directory holds the plain sizes). Entries given whole have none.
using ZipEntryMaker = std::function<Result<std::vector<uint8_t>>()>;

// A ZIP archive written to `temp` and renamed over `target` by commit(). The archive keeps the
// bytes given to add() until commit() (the ZIP library writes every entry when it closes); an
// entry added with add_made() is made only while it is being written and freed right after, so
// an archive of print-size pages holds one made page at a time. Dropping an archive that was
// not committed discards it and removes the temporary file.
class ZipExport {
 public:
  // Creates (or truncates) the temporary file at once, so an unwritable folder fails before
  // any page is rendered. A target that is a link is resolved (resolve_save_target): the
  // archive replaces the file it points to, and `temp`'s name is used in that file's folder,
  // its stem cut to fit the file name limit.
  static Result<ZipExport> create(const std::filesystem::path& target, const std::filesystem::path& temp);
  ZipExport(ZipExport&& other) noexcept;
  ZipExport& operator=(ZipExport&&) = delete;
  ZipExport(const ZipExport&) = delete;
  ~ZipExport();

  Status add(std::string_view name, std::vector<uint8_t> bytes, ZipMethod method);
  Status add(std::string_view name, std::string_view text, ZipMethod method);
  // `make` runs during commit(), in entry order; the first error it returns stops the archive
  // and is what commit() returns, word for word.
  Status add_made(std::string_view name, ZipEntryMaker make, ZipMethod method);
  // Writes the central directory, flushes the file and renames it over the target.
  Status commit();

 private:
  ZipExport() = default;
  Status added(std::string_view name, zip_source_t* src, ZipMethod method);
  zip_t* zip_ = nullptr;
  std::filesystem::path target_, temp_;
  std::vector<std::vector<uint8_t>> entries_;  // alive until the library has written them
  // The first maker's error, where the library's sources can reach it however the archive moves.
  std::unique_ptr<std::optional<std::string>> made_error_ = std::make_unique<std::optional<std::string>>();
  bool done_ = false;
  int lock_fd_ = -1;  // the temporary file as created, locked: a live export's file is kept
};

}  // namespace vx
