// core/model/file_read.h: reading a whole file that the user or the settings folder names.
//
// Whatever the program reads goes through here, so that a FIFO, a device or a folder given
// where a file was expected is refused after opening, before a byte is read: a FIFO is
// opened without blocking, and only a regular file within the caller's size limit is read.
#pragma once
#include <cstdint>
#include <filesystem>
#include <string>

#include "core/model/result.h"

namespace vx {

// The error texts, after the system's own ("No such file or directory", "Is a directory").
inline constexpr const char* NOT_A_REGULAR_FILE = "not a regular file";

// The whole file, or the reason it was not read: the system's error text, "Is a directory",
// NOT_A_REGULAR_FILE, or "the file is larger than {max_bytes} bytes".
Result<std::string> read_regular_file(const std::filesystem::path& path, uint64_t max_bytes);

// True when the path names a regular file (links followed) of at most `max_bytes`.
bool is_readable_regular_file(const std::filesystem::path& path, uint64_t max_bytes);

}  // namespace vx
