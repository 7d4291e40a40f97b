// ui/app/book_files.h: the names the book file actions give files.
#pragma once
#include <string>
#include <string_view>

namespace vx {

// One character per input character: ASCII letters, digits and "-" stay, all else is "_".
std::string sanitize_file_name(std::string_view text);
// The save dialog's default file-name stem for a book title.
std::string safe_file_stem(std::string_view title);

}  // namespace vx
