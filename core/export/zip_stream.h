// core/export/zip_stream.h: a ZIP archive written entry by entry as the entries are made.
//
// Each entry reaches the file when it is added, so an archive of print-size pages holds one
// encoded page in memory at a time; the central directory follows at commit(). Entries are
// dated 1 January 1980, 00:00:00, with no extra fields, comments or encryption (a reader of an
// EPUB wants its first entry so). Written to a temporary file beside the target and renamed over
// it by commit(), as every export is; dropping an archive that was not committed removes it.
#pragma once
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/export/export_files.h"
#include "core/model/result.h"

namespace vx {

class ZipStream {
 public:
  static Result<ZipStream> create(const std::filesystem::path& target, const std::filesystem::path& temp);

  // Errors: "Could not add {name} to the archive: {why}", or the file's write error.
  Status add(std::string_view name, std::span<const uint8_t> bytes, ZipMethod method);
  Status add(std::string_view name, std::string_view text, ZipMethod method);
  // Writes the central directory, flushes the file and renames it over the target.
  Status commit();

 private:
  struct Entry {
    std::string name;
    uint16_t method;
    uint32_t crc, packed_size, size, offset;
  };
  explicit ZipStream(StreamedExportFile file) : file_(std::move(file)) {}
  StreamedExportFile file_;
  std::vector<Entry> entries_;
};

}  // namespace vx
